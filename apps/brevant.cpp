// brevant: the suite's desktop program.
//   brevant            the main menu
//   brevant MODULE     that screen or list (any registered module's name)
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "daemon/session/session.h"
#include "qt/library/qtbrowse.h"
#include "qt/periphery/qtcalendar.h"
#include "qt/library/qtchart.h"
#include "qt/binding/qtform.h"
#include "qt/library/qtlibdialogs.h"
#include "qt/periphery/qtmainmenu.h"
#include "qt/binding/qtoperator.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvconnect.h"
#include "runtime/forms/periphery/qvmainmenu.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"
#include "screens/modules.h"

namespace {

using namespace brevant;

std::vector<QVMenuRow> menu_rows() {
  std::vector<QVMenuRow> rows = {{"_MAIN", "MN", "BREVANT", "Brevant"}};
  for (const QVModule& m : qv_modules())
    if (m.in_menu) rows.push_back({"BREVANT", "", m.name, m.title});
  return rows;
}

const char* const k_usage =
    "usage: brevant [MODULE [KEY]]\n"
    "  without MODULE the main menu; with it that screen or list (tpmoned, tmarcas, wselmode, ...),\n"
    "  opened on KEY when one is given (brevant tprecpa 1001)\n"
    "It needs a display: an X server (DISPLAY) or a Wayland compositor (WAYLAND_DISPLAY).\n";

// Qt ends the program without a word it can catch when no display is
// there; say so first. A platform named in QT_QPA_PLATFORM is Qt's to judge.
bool has_display() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(k_usage, stdout);
    return 0;
  }
  if (argc > 3) {
    std::fputs(k_usage, stderr);
    return 2;
  }
  if (int code = brevant::settings_check("brevant")) return code;
  if (!has_display()) {
    std::fprintf(stderr, "brevant: no display to open its window on (DISPLAY and WAYLAND_DISPLAY are not set)\n");
    return 1;
  }
  QApplication app(argc, argv);
  set_operator(std::make_shared<QtOperator>());
  qvtoreadevents = true;
  qvreadevents = false;
  set_qv_msgl("spa");
  qvconnected = false;
  qv_csc01();
  if (const std::string refused = daemon_workstation_refusal(); !refused.empty()) {
    qv_errmw(refused);
    qv_csend();
    return 3;
  }
  set_company_name_source([](std::string& name) { pgetnemp(name); });
  set_user_panel_source([](QVUserPanel& p) {
    puspusu(p.user, p.user_name, p.workstation, p.branch, p.branch_name, p.company);
  });
  install_qt_popups();
  install_qt_browse();
  // The general library's dialogs (export, mail logon, letter formats,
  // progress) and its chart field on the forms.
  install_qt_library_dialogs();
  bind_qt_chart_fields();
  qv_install_shutdown();
  register_suite_modules();

  QtMainWindow window;
  // Transaction screens get their whole binding (tooltips, capitals as
  // typed, tab frames, grid levels); lists their grids.
  install_qt_modal_runner(window, [](QtFormView& view, QVForm& form) {
    if (auto* screen = dynamic_cast<QVTransaction*>(&form))
      attach_transaction(view, *screen);
    else
      attach_grids(view);
  });
  // The window shows itself with the first screen and goes with the last.
  int rc = 0;
  if (argc == 2 || argc == 3) {
    // "brevant tprdold 1001": the module opened on a caller's key, taken
    // only as its key column takes it.
    QVValue key = Decimal();
    const QVModule* module = qv_find_module(argv[1]);
    std::string refused = module && argc == 3 ? qv_module_key(*module, argv[2], key) : std::string();
    if (!module || !module->run) {
      std::fprintf(stderr, "brevant: no module %s\n", argv[1]);
      rc = 2;
    } else if (!refused.empty()) {
      qv_errmw(refused);
      rc = 2;
    } else {
      module->run(key);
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
