// Public variables of the e-invoice library, decpki and xBye.
#include "einvoice/xbye.h"

#include <vector>

#include "einvoice/sdtcatalog.h"

namespace brevant::einvoice {

std::string PublicVariables::key(std::string_view name) { return sdt_lower(name); }

bool PublicVariables::release(std::string_view name) { return vars_.erase(key(name)) > 0; }

std::size_t PublicVariables::release_underscored() {
  // Taken out first and destroyed afterwards, so that an object whose
  // release touches the variables finds them in order.
  std::vector<Entry> gone;
  for (auto it = vars_.begin(); it != vars_.end();) {
    if (!it->first.empty() && it->first.front() == '_') {
      gone.push_back(std::move(it->second));
      it = vars_.erase(it);
    } else {
      ++it;
    }
  }
  return gone.size();
}

PublicVariables& publics() {
  static PublicVariables vars;
  return vars;
}

void decpki() {}

int xBye() {
  publics().release_underscored();
  return 0;
}

}  // namespace brevant::einvoice
