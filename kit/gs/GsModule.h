// Display modules by name ("WinGDI.txv", "WinBitmap.txv"): each creates devices of its kind.
#pragma once
#include "kit/gs/GsDevice.h"
#include <functional>

class OdGsModule;
using OdGsModulePtr = OdSmartPtr<OdGsModule>;

class OdGsModule : public OdRxObject {
public:
  using Factory = std::function<OdGsDevicePtr()>;
  explicit OdGsModule(Factory f) : m_factory(std::move(f)) {}
  const char* isA() const override { return "OdGsModule"; }
  OdGsDevicePtr createDevice() const { return m_factory ? m_factory() : OdGsDevicePtr(); }

private:
  Factory m_factory;
};

// Registers (or replaces) a module under a name; names compare without case.
void odgsRegisterModule(const OdString& name, OdGsModule::Factory factory);
// The module of that name; null when none is registered (silent) or OdError(eFileNotFound) when not silent.
OdGsModulePtr odgsLoadModule(const OdString& name, bool silent = true);
