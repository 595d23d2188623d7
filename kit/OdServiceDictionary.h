// The kit's service dictionary: process-wide services registered by name ("OdCrypt", ...).
#pragma once
#include <map>
#include <mutex>

#include "kit/OdString.h"
#include "kit/SmartPtr.h"

class OdRxServiceDictionary {
public:
  // Registers a service under a name; returns the service it replaces (null when none).
  OdRxObjectPtr putAt(const OdString& name, const OdRxObjectPtr& service);
  // Removes a service; returns it (null when the name was not registered).
  OdRxObjectPtr remove(const OdString& name);
  // The service of that name, or null.
  OdRxObjectPtr getAt(const OdString& name) const;
  bool has(const OdString& name) const { return !getAt(name).isNull(); }

private:
  mutable std::mutex m_lock;
  std::map<std::wstring, OdRxObjectPtr> m_services;
};

// The one dictionary of the process.
OdRxServiceDictionary& odrxServiceDictionary();
