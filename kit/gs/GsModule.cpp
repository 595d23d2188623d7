/*
 * Keeps one process-wide table of display modules, from which odgsLoadModule hands out shared
 * ones. Registering and loading both work under the table's lock and look names up in upper case.
 */
#include "kit/gs/GsModule.h"
#include "kit/gs/GsRasterDevice.h"
#include <map>
#include <mutex>

namespace {
struct Registry {
  std::mutex lock;
  std::map<std::wstring, OdGsModulePtr> modules;
  Registry() {
    // The name must be in upper case here, because this line does not go through key().
    modules[L"WINBITMAP.TXV"] = odMake<OdGsModule>([] { return OdGsDevicePtr(odMake<OdGsRasterDevice>()); });
  }
};
Registry& registry() { static Registry r; return r; }
std::wstring key(const OdString& n) { OdString k = n; k.makeUpper(); return k.str(); }
}  // namespace

void odgsRegisterModule(const OdString& name, OdGsModule::Factory factory) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  r.modules[key(name)] = odMake<OdGsModule>(std::move(factory));
}

OdGsModulePtr odgsLoadModule(const OdString& name, bool silent) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.modules.find(key(name));
  if (it != r.modules.end()) return it->second;
  if (!silent) throw OdError(eFileNotFound, "display module not found: " + name.toUtf8());
  return OdGsModulePtr();
}
