// brevant: the suite's desktop program.
//   brevant            the main menu
//   brevant MODULE     that screen or list (any registered module's name)
#include <QApplication>

#include <cstdio>
#include <memory>

#include "currency/lists/wselmone.h"
#include "currency/screen/modules.h"
#include "daemon/session/session.h"
#include "pricing/screen/modules.h"
#include "qt/qtbrowse.h"
#include "qt/qtcalendar.h"
#include "qt/qtform.h"
#include "qt/qtlibdialogs.h"
#include "qt/qtmainmenu.h"
#include "qt/qtoperator.h"
#include "qt/qtsubfile.h"
#include "qt/qttransaction.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvconnect.h"
#include "runtime/forms/qvmainmenu.h"
#include "runtime/forms/qvmodules.h"
#include "runtime/forms/qvtransaction.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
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
#include "screens/products/modules.h"
#include "screens/terms/modules.h"
#include "runtime/support/settings.h"

namespace {

using namespace brevant;

// Every folder registers its own screens and lists; the main menu offers
// them in that order. Then the lists that screens of one folder open from
// another's are wired in.
void register_modules() {
  register_currency_modules();
  register_models_modules();
  register_catalogue_modules();
  register_terms_modules();
  register_accounts_modules();
  register_products_modules();
  register_creditors_modules();
  register_pricing_modules();
  set_chart_of_accounts_links({[](long& currency) { wselmone(currency); },
                               [](std::string& type) { wselctipo(type); },
                               [](long& account, std::string& name) { wwalimpu(account, name); }});
  set_tivas_imputation_prompt([](Decimal& code) { wselimpu(code); });
  set_tcarpti_imputation_list([](Decimal& code) { wselimpu(code); });
}

std::vector<QVMenuRow> menu_rows() {
  std::vector<QVMenuRow> rows = {{"_MAIN", "MN", "BREVANT", "Brevant"}};
  for (const QVModule& m : qv_modules()) rows.push_back({"BREVANT", "", m.name, m.title});
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: brevant [MODULE]\n");
    return 2;
  }
  if (!brevant::settings_usable("brevant")) return 2;
  QApplication app(argc, argv);
  set_operator(std::make_shared<QtOperator>());
  qvtoreadevents = true;
  qvreadevents = false;
  set_qv_msgl("spa");
  qvconnected = false;
  qv_csc01();
  set_company_name_source([](std::string& name) { pgetnemp(name); });
  set_user_panel_source([](QVUserPanel& p) {
    puspusu(p.user, p.user_name, p.workstation, p.branch, p.branch_name, p.company);
  });
  install_qt_popups();
  install_qt_browse();
  // The general library's dialogs (export, mail logon, letter formats, progress).
  install_qt_library_dialogs();
  qv_install_shutdown();
  register_modules();

  QtMainWindow window;
  // Transaction screens get their whole binding (tooltips, capitals as
  // typed, tab frames, grid levels); lists their grids.
  install_qt_modal_runner(window, [](QtFormView& view, QVForm& form) {
    if (auto* screen = dynamic_cast<QVTransaction*>(&form))
      attach_transaction(view, *screen);
    else
      attach_grids(view);
  });
  window.show();
  int rc = 0;
  if (argc == 2) {
    if (!qv_run_screen(argv[1], QVValue(Decimal()))) {
      std::fprintf(stderr, "brevant: no module %s\n", argv[1]);
      rc = 2;
    }
  } else {
    QVMainForm menu;
    menu.Load(menu_rows());
    QtMainMenu view(menu);
    view.show();
    rc = app.exec();
  }
  QVDestroyAll();
  qv_csend();
  return rc;
}
