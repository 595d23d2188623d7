// Kit modules: optional parts of the kit (importers, devices) registered by name at start-up and looked
// up by name when needed.
#pragma once
#include "kit/OdString.h"
#include "kit/SmartPtr.h"

class OdRxModule : public OdRxObject {
public:
  const char* isA() const override { return "OdRxModule"; }
  virtual OdString moduleName() const = 0;
  // A new instance of what the module provides (for an import module: an OdDbImporter).
  virtual OdRxObjectPtr create() = 0;
};
using OdRxModulePtr = OdSmartPtr<OdRxModule>;

// Registers a module under its name (compared without case); a second registration replaces the first.
void odrxRegisterModule(const OdRxModulePtr& module);
void odrxUnregisterModule(const OdString& name);
// The module of that name. When none is registered: null when silent, else OdError(eKeyNotFound).
OdRxModulePtr odrxLoadModule(const OdString& name, bool silent = true);
