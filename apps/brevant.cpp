// brevant: the suite's desktop program.
//   brevant            the main menu
//   brevant MODULE     that screen or list (the names in the menu below)
#include <QApplication>

#include <cstdio>
#include <memory>

#include "currency/screen/tpmoned.h"
#include "currency/lists/wselmone.h"
#include "currency/lists/wsmonzrn.h"
#include "daemon/session/session.h"
#include "qt/qtbrowse.h"
#include "qt/qtcalendar.h"
#include "qt/qtform.h"
#include "qt/qtmainmenu.h"
#include "qt/qtoperator.h"
#include "qt/qtsubfile.h"
#include "qt/qttransaction.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvconnect.h"
#include "runtime/forms/qvmainmenu.h"
#include "runtime/forms/qvtransaction.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "screens/accounts/tivas.h"
#include "screens/accounts/tplanct.h"
#include "screens/accounts/wselimpu.h"
#include "screens/accounts/wseliva.h"
#include "screens/accounts/wselrubro.h"
#include "screens/accounts/wsrubzrn.h"
#include "screens/accounts/wwalimpu.h"
#include "screens/catalogue/tcolor.h"
#include "screens/catalogue/tmapa.h"
#include "screens/catalogue/telabor.h"
#include "screens/catalogue/tempaqu.h"
#include "screens/catalogue/tmedida.h"
#include "screens/catalogue/torigen.h"
#include "screens/catalogue/tprodgr.h"
#include "screens/catalogue/ttalles.h"
#include "screens/catalogue/tvarian.h"
#include "screens/catalogue/wselcolr.h"
#include "screens/catalogue/wselelab.h"
#include "screens/catalogue/wselempa.h"
#include "screens/catalogue/wselfami.h"
#include "screens/catalogue/wselgrup.h"
#include "screens/catalogue/wselmedi.h"
#include "screens/catalogue/wselorig.h"
#include "screens/catalogue/wselsfam.h"
#include "screens/catalogue/wseltalle.h"
#include "screens/catalogue/wselvari.h"
#include "screens/catalogue/wselmapa.h"
#include "screens/models/tmarcas.h"
#include "screens/creditors/geography_lists.h"
#include "screens/creditors/tramos.h"
#include "screens/creditors/wselcpre.h"
#include "screens/creditors/wselloc.h"
#include "screens/creditors/wselramo.h"
#include "screens/creditors/wselzona.h"
#include "screens/models/tcarpti.h"
#include "screens/products/wselprod.h"
#include "screens/models/tmodelo.h"
#include "screens/models/wselctipo.h"
#include "screens/models/wselmark.h"
#include "screens/models/wselmode.h"
#include "screens/terms/tkplazo.h"
#include "screens/terms/wselplaz.h"
#include "runtime/support/settings.h"

namespace {

using namespace brevant;

// The modules this program can open, registered under their names and
// listed in the main menu in this order.
struct Module {
  const char* name;
  const char* title;
};
const Module k_modules[] = {
    {"tpmoned", "Monedas"},
    {"wselmone", "Selección de Monedas"},
    {"wsmonzrn", "Monedas del Sistema Externo"},
    {"tmarcas", "Marcas"},
    {"wselmark", "Selección de Marcas"},
    {"wselmode", "Selección de Modelos"},
    {"wselctipo", "Selección de Tipo de Carpeta"},
    {"wselgrup", "Seleccionar Grupos"},
    {"wselorig", "Selección de Orígenes"},
    {"wseltalle", "Selección de Talles"},
    {"wselvari", "Selección de Variantes"},
    {"wselcolr", "Selección de Colores"},
    {"wselfami", "Seleccionar Familias"},
    {"wselsfam", "Seleccionar SubFamilia"},
    {"wselmedi", "Selección de Medidas"},
    {"wselelab", "Selección de Elaboración"},
    {"wselempa", "Selección de Empaque"},
    {"tkplazo", "Perfiles de Vencimientos"},
    {"wselplaz", "Selección de Perfiles"},
    {"tplanct", "Plan de cuentas"},
    {"wselrubro", "Selección de un Rubro"},
    {"wseliva", "Selección de Ivas"},
    {"wsrubzrn", "Seleccionar Rubro ZRN"},
    {"wselmapa", "Selección de Mapas"},
    {"wselprod", "Selección de Productos"},
    {"tramos", "Ramos"},
    {"wselramo", "Selección de Ramos"},
    {"wselzona", "Selección de Zonas"},
    {"wselloc", "Selección de Localidades"},
    {"wselcpre", "Selección de Listas de Proveedor"},
    {"wseldpto", "Selección de Departamentos"},
    {"wselpais", "Selección de Países"},
    {"wselcust", "Selección de Estados de Cuenta"},
};

// Lists keyed by a number, opened from the menu with nothing chosen.
struct NumberList {
  const char* name;
  void (*run)(long&);
};
const NumberList k_number_lists[] = {
    {"wselmone", wselmone}, {"wsmonzrn", wsmonzrn}, {"wselgrup", wselgrup}, {"wselorig", wselorig},
    {"wseltalle", wseltalle}, {"wselvari", wselvari}, {"wselcolr", wselcolr}, {"wselfami", wselfami},
    {"wselmedi", wselmedi}, {"wselelab", wselelab}, {"wselempa", wselempa},
    {"wselrubro", wselrubro}, {"wseliva", wseliva}, {"wselmapa", wselmapa},
    {"wselramo", wselramo}, {"wselloc", wselloc}, {"wselcpre", wselcpre}, {"wseldpto", wseldpto},
    {"wselpais", wselpais}, {"wselcust", wselcust},
};

void register_modules() {
  register_tpmoned();
  for (const NumberList& list : k_number_lists)
    qv_register_screen(list.name, [run = list.run](const QVValue&) {
      long code = 0;
      run(code);
    });
  qv_register_screen("wselsfam", [](const QVValue&) {
    long family = 0, subfamily = 0;
    wselsfam(family, subfamily);
  });
  register_tmarcas();
  register_tmodelo();
  register_tprodgr();
  register_torigen();
  register_ttalles();
  register_tvarian();
  register_tcolor();
  register_tmedida();
  register_telabor();
  register_tempaqu();
  register_tkplazo();
  register_tplanct();
  register_tivas();
  register_tmapa();
  register_tramos();
  qv_register_screen("wselzona", [](const QVValue&) {
    std::string code;
    wselzona(code);
  });
  qv_register_screen("wselprod", [](const QVValue&) {
    Decimal code(0);
    wselprod(code, "   ");
  });
  qv_register_screen("wsrubzrn", [](const QVValue&) {
    Decimal code;
    wsrubzrn(code);
  });
  // The lists the screens of one folder open in another's.
  set_chart_of_accounts_links({[](long& currency) { wselmone(currency); },
                               [](std::string& type) { wselctipo(type); },
                               [](long& account, std::string& name) { wwalimpu(account, name); }});
  set_tivas_imputation_prompt([](Decimal& code) { wselimpu(code); });
  set_tcarpti_imputation_list([](Decimal& code) { wselimpu(code); });
  qv_register_screen("wselplaz", [](const QVValue&) {
    int code = 0;
    wselplaz(code);
  });
  qv_register_screen("wselmark", [](const QVValue&) {
    std::string code(10, ' ');
    wselmark(code);
  });
  qv_register_screen("wselmode", [](const QVValue&) {
    std::string code(15, ' ');
    wselmode(code);
  });
  qv_register_screen("wselctipo", [](const QVValue&) {
    std::string type(4, ' ');
    wselctipo(type);
  });
}

std::vector<QVMenuRow> menu_rows() {
  std::vector<QVMenuRow> rows = {{"_MAIN", "MN", "BREVANT", "Brevant"}};
  for (const Module& m : k_modules) rows.push_back({"BREVANT", "", m.name, m.title});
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
