/*
 * Keeps a process-wide list of modules, searched by name without regard to case. One mutex guards
 * the list in all three functions.
 */
#include "kit/RxModule.h"
#include <mutex>
#include <vector>

namespace {

struct Registry {
  std::mutex lock;
  std::vector<OdRxModulePtr> modules;
};

Registry& registry() {
  // Built on first use, so a module can register itself during static initialisation.
  static Registry r;
  return r;
}

}  // namespace

void odrxRegisterModule(const OdRxModulePtr& module) {
  if (!module) throw OdError(eInvalidInput, "no module to register");
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  OdString name = module->moduleName();
  for (auto& m : r.modules)
    if (m->moduleName().iCompare(name) == 0) { m = module; return; }
  r.modules.push_back(module);
}

void odrxUnregisterModule(const OdString& name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  for (auto it = r.modules.begin(); it != r.modules.end(); ++it)
    if ((*it)->moduleName().iCompare(name) == 0) { r.modules.erase(it); return; }
}

OdRxModulePtr odrxLoadModule(const OdString& name, bool silent) {
  {
    // The pointer is copied while the lock is held, so the caller's reference keeps the module
    // alive if it is unregistered later.
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    for (const auto& m : r.modules)
      if (m->moduleName().iCompare(name) == 0) return m;
  }
  if (silent) return OdRxModulePtr();
  throw OdError(eKeyNotFound, "no module " + name.toUtf8());
}
