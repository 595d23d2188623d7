/*
 * Keeps services in a map by exact, case-sensitive name, with one mutex held during each lookup or
 * change. The pointer is copied out under that lock, so callers use the service itself after the
 * lock is released.
 */
#include "kit/OdServiceDictionary.h"

OdRxObjectPtr OdRxServiceDictionary::putAt(const OdString& name, const OdRxObjectPtr& service) {
  std::lock_guard<std::mutex> g(m_lock);
  // A new name gets an empty slot here, so old is null.
  OdRxObjectPtr& slot = m_services[name.str()];
  OdRxObjectPtr old = slot;
  slot = service;
  return old;
}

OdRxObjectPtr OdRxServiceDictionary::remove(const OdString& name) {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_services.find(name.str());
  if (it == m_services.end()) return OdRxObjectPtr();
  OdRxObjectPtr old = it->second;
  m_services.erase(it);
  return old;
}

OdRxObjectPtr OdRxServiceDictionary::getAt(const OdString& name) const {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_services.find(name.str());
  return it == m_services.end() ? OdRxObjectPtr() : it->second;
}

OdRxServiceDictionary& odrxServiceDictionary() {
  static OdRxServiceDictionary dictionary;
  return dictionary;
}
