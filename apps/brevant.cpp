// brevant: the suite's desktop program.
//   brevant                      the main menu
//   brevant MODULE               that screen or list (any registered module's name)
//   brevant --statements MODULE  the statements the pattern makes for it
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "daemon/session/session.h"
#include "library/export.h"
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
#include "runtime/forms/periphery/qvoffice.h"
#include "runtime/forms/panels/qverrorhook.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"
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
    "uso: brevant [MÓDULO [CLAVE]]\n"
    "     brevant --statements MÓDULO\n"
    "  sin MÓDULO el menú principal; con él, esa pantalla o lista (tpmoned, tmarcas, wselmode, ...),\n"
    "  abierta en CLAVE cuando se da una (brevant tprecpa 1001)\n"
    "  --statements MÓDULO imprime las sentencias que el patrón arma para esa pantalla o lista, una\n"
    "  por línea: id, papel y texto SQL separados por tabuladores, el texto como está escrito (el\n"
    "  dialecto del servidor instalado, antes de que la capa de datos lo reescriba para la base\n"
    "  conectada)\n"
    "La ventana necesita una pantalla: un servidor X (DISPLAY), un compositor Wayland\n"
    "(WAYLAND_DISPLAY) o la plataforma de Qt que nombra QT_QPA_PLATFORM (QT_QPA_PLATFORM=offscreen\n"
    "la abre sin pantalla, sin mostrarla); --statements no necesita pantalla ni base de datos.\n"
    "Códigos de salida:\n"
    "  0  terminó\n"
    "  1  no hay pantalla para la ventana; con --statements, el patrón no arma ninguna sentencia\n"
    "     para ese módulo\n"
    "  2  argumentos o ajustes que no pueden usarse: un módulo que no existe, una clave que su\n"
    "     columna no toma\n"
    "  3  este es el puesto registrado del demonio\n"
    "  5  una falla del servidor, o una base de datos que no puede leerse\n"
    "  8  la conexión se rechazó por un ajuste que hay que corregir\n"
    "  9  el archivo de ajustes no es seguro, o el archivo SQLite podría reemplazarlo otro usuario\n";

// Answers how many it printed. A check's role carries the blanks its
// message puts around the table's name; they go.
size_t print_statements(const std::vector<std::pair<std::string, const StatementDef*>>& statements) {
  for (const auto& [role, def] : statements)
    std::printf("%s\t%s\t%s\n", def->id, role.substr(0, role.find_last_not_of(' ') + 1).c_str(), def->sql);
  return statements.size();
}

// A screen's statements come from its definition; a list's from the panel
// it builds, taken where it would be shown and never opened, so that
// nothing reads the database.
int list_statements(const std::string& name) {
  register_suite_modules();
  const QVModule* module = qv_find_module(name);
  if (!module || !(module->screen || module->run)) {
    std::fprintf(stderr, "brevant: no existe el módulo %s\n", qv_visible(name).c_str());
    return 2;
  }
  size_t printed = 0;
  if (module->screen) {
    printed = print_statements(module->screen()->definition().statements());
  } else {
    bool shown = false;  // only the module's own form; what it opens later is not
    set_modal_runner([&](QVForm& form) {
      if (std::exchange(shown, true)) return;
      if (auto* screen = dynamic_cast<QVTransaction*>(&form)) {
        printed = print_statements(screen->definition().statements());
      } else if (auto* panel = dynamic_cast<QVWorkPanel*>(&form)) {
        if (const StatementDef* query = panel->definition().query) printed = print_statements({{"query", query}});
      }
    });
    module->run(Decimal());
    set_modal_runner(nullptr);
  }
  if (printed == 0) {
    std::fprintf(stderr,
                 "brevant: el patrón no arma ninguna sentencia para %s (un diálogo propio, o una lista sin "
                 "consulta)\n",
                 name.c_str());
    return 1;
  }
  return 0;
}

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
  if (argc >= 2 && std::strcmp(argv[1], "--statements") == 0) {
    if (argc != 3) {
      std::fputs(k_usage, stderr);
      return 2;
    }
    return list_statements(argv[2]);
  }
  if (argc > 3) {
    std::fputs(k_usage, stderr);
    return 2;
  }
  if (int code = brevant::settings_check("brevant")) return code;
  if (!has_display()) {
    std::fprintf(stderr,
                 "brevant: no hay pantalla donde abrir su ventana (no están dados DISPLAY, WAYLAND_DISPLAY ni "
                 "QT_QPA_PLATFORM; QT_QPA_PLATFORM=offscreen la abre sin pantalla, sin mostrarla)\n");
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
  // A data error hook that a program sets may name an open form's handler.
  qv_forms_take_error_hook();
  qv_install_grid_export();
  xkernel::install_table_file_reader();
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
      std::fprintf(stderr, "brevant: no existe el módulo %s\n", qv_visible(argv[1]).c_str());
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
