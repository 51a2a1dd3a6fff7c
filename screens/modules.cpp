// The suite's modules, folder by folder.
#include "screens/modules.h"

#include <string>

#include "currency/lists/wselmone.h"
#include "currency/screen/modules.h"
#include "pricing/screen/modules.h"
#include "screens/accounts/modules.h"
#include "screens/accounts/tivas.h"
#include "screens/accounts/tplanct.h"
#include "screens/accounts/wselimpu.h"
#include "screens/accounts/wwalimpu.h"
#include "screens/catalogue/modules.h"
#include "screens/creditors/modules.h"
#include "screens/models/modules.h"
#include "screens/models/tcarpti.h"
#include "screens/models/wselctipo.h"
#include "screens/policies/modules.h"
#include "screens/products/modules.h"
#include "screens/terms/modules.h"

namespace brevant {

// The modules are registered first, then the links between folders are set. A new folder needs its
// call here, at the place its entries should take in the menu.
void register_suite_modules() {
  register_currency_modules();
  register_models_modules();
  register_catalogue_modules();
  register_terms_modules();
  register_policies_modules();
  register_accounts_modules();
  register_products_modules();
  register_creditors_modules();
  register_pricing_modules();
  // The links are matched by position: currency, folder type, imputation. Each takes its arguments
  // by reference, so the list writes its choice straight into the calling screen's variable.
  set_chart_of_accounts_links({[](long& currency) { wselmone(currency); },
                               [](std::string& type) { wselctipo(type); },
                               [](long& account, std::string& name) { wwalimpu(account, name); }});
  set_tivas_imputation_prompt([](Decimal& code) { wselimpu(code); });
  // Opens the same list as the tivas prompt, but each screen has its own setter, so both calls are
  // needed.
  set_tcarpti_imputation_list([](Decimal& code) { wselimpu(code); });
}

}  // namespace brevant
