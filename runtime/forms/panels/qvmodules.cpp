// The registry of the suite's modules.
#include "runtime/forms/panels/qvmodules.h"

namespace brevant {
namespace {

std::vector<QVModule>& modules() {
  static std::vector<QVModule> all;
  return all;
}

}  // namespace

void qv_register_module(QVModule module) {
  qv_register_screen(module.name, module.run);
  for (QVModule& m : modules()) {
    if (qv_upper(m.name) == qv_upper(module.name)) {
      m = std::move(module);
      return;
    }
  }
  modules().push_back(std::move(module));
}

const std::vector<QVModule>& qv_modules() { return modules(); }

const QVModule* qv_find_module(const std::string& name) {
  for (const QVModule& m : modules())
    if (qv_upper(m.name) == qv_upper(name)) return &m;
  return nullptr;
}

bool qv_pick(const std::string& name, QVValue& value, const std::string& filter) {
  const QVModule* m = qv_find_module(name);
  if (!m) return false;
  if (!filter.empty() && m->pick_filtered) {
    m->pick_filtered(value, filter);
    return true;
  }
  if (!m->pick) return false;
  m->pick(value);
  return true;
}

}  // namespace brevant
