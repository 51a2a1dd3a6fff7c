// The main menu's tree from the menu table, its choices, and the shutdown
// handler.
#include "runtime/forms/periphery/qvmainmenu.h"

#include <fstream>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvcontrol.h"
#include "runtime/forms/model/qvvalue.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

// Turns a tab-separated menu table into a flat list of tree nodes, runs the screen a chosen node
// names, and shuts the application down. Init reads the rows and Load resets the tree, then fills
// it through AddItem1, which follows group names recursively from "_MAIN". Closing the menu ends
// in QVDestroyAll, which acts only while the flag set by qv_install_shutdown is on. Menu names are
// compared trimmed and without regard to case.
bool qvgointerpreter = false;

namespace {

bool shutdown_installed = false;

std::vector<std::string> split_tabs(const std::string& line) {
  // Starts with one empty field, so a line without tabs yields one field and empty fields keep
  // their place: "a", tab, tab, "b" gives three. Carriage returns are dropped, so files with CR LF
  // line ends read the same.
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t') out.emplace_back();
    else if (c != '\r') out.back() += c;
  }
  return out;
}

bool same(const std::string& a, const std::string& b) { return qv_upper(qv_trim(a)) == qv_upper(qv_trim(b)); }

}  // namespace

bool qv_read_menu_table(const std::string& file, std::vector<QVMenuRow>& rows) {
  std::ifstream in(file);
  if (!in) return false;
  // Cleared only once the file is open, so a failed read leaves the caller's rows as they were.
  rows.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (qv_trim(line).empty() || line[0] == '#') continue;
    std::vector<std::string> f = split_tabs(line);
    // Short lines are padded with empty fields and anything past the fourth is dropped, which
    // makes the four indexes below valid.
    f.resize(4);
    rows.push_back({qv_trim(f[0]), qv_trim(f[1]), qv_trim(f[2]), qv_trim(f[3])});
  }
  return true;
}

QVMainForm::QVMainForm() : QVForm("QVMainForm") {
  Width = 300;
  Height = 334;
}

bool QVMainForm::Init(const std::string& /*main_program*/, const std::string& menu_file) {
  std::vector<QVMenuRow> rows;
  if (!qv_read_menu_table(menu_file + ".DBM", rows)) return false;
  Load(rows);
  return true;
}

void QVMainForm::Load(const std::vector<QVMenuRow>& rows) {
  nodes.clear();
  title.clear();
  first_group.clear();
  AddItem1("_MAIN", rows, 1);
  QVApplication::get().menubar.remove_pads();
}

void QVMainForm::images_of(const std::string& member, int& image, int& expanded) {
  std::string m = qv_upper(qv_trim(member));
  char first = m.empty() ? ' ' : m[0];
  // The first letter decides: "MENU1" gets 6 closed and 5 expanded. An empty name is treated as a
  // blank and falls to the default.
  switch (first) {
    case 'M': image = 6; expanded = 5; return;
    case 'W': image = 3; expanded = 3; return;
    case 'T': image = 0; expanded = 0; return;
    case 'R': image = 1; expanded = 1; return;
    case 'P': image = 2; expanded = 2; return;
    case 'H': image = 4; expanded = 4; return;
    default: break;
  }
  // QV_EXPOW, INDICES, QVLRED and every other name: 8; QV_INTEW: 7.
  image = expanded = m == "QV_INTEW" ? 7 : 8;
}

// A node is pushed before its children, so parents come first in the list. The rows _MAIN/ROOT,
// ROOT/SALES, SALES/S1 give SALES at depth 2 with no parent, then S1 at depth 3 under SALES; ROOT
// itself supplies only title and first_group.
void QVMainForm::AddItem1(const std::string& parent, const std::vector<QVMenuRow>& rows, int depth) {
  // The depth stops a table whose groups loop from filling the tree forever.
  if (depth > 32) return;
  for (const QVMenuRow& r : rows) {
    if (!same(r.qv_gr_name, parent)) continue;
    QVMenuNode n;
    n.key = qv_trim(r.qv_gr_mmbr);
    n.text = r.qv_title;
    std::string lang = qv_upper(qv_trim(qv_msgl()));
    if (same(r.qv_gr_type, "MN") && same(r.qv_title, "MENU MANAGER")) {
      if (lang == "SPA" || lang == "POR") n.text = "Menu Principal";
      else if (lang == "ITA") n.text = "Menu principale";
    }
    images_of(r.qv_gr_mmbr, n.image, n.expanded_image);
    n.submenu = same(r.qv_gr_type, "MN") ? -1 : 0;
    n.depth = depth;
    if (same(r.qv_gr_name, "_MAIN")) {
      title = n.text;
      first_group = n.key;
    } else {
      if (!same(r.qv_gr_name, first_group)) n.parent = qv_trim(r.qv_gr_name);
      nodes.push_back(n);
    }
    bool has_children = false;
    for (const QVMenuRow& c : rows) has_children = has_children || same(c.qv_gr_name, r.qv_gr_mmbr);
    // A blank member is not followed, because it would match every row whose group is blank.
    if (has_children && !qv_trim(r.qv_gr_mmbr).empty()) AddItem1(r.qv_gr_mmbr, rows, depth + 1);
  }
}

void QVMainForm::OptionSelected(const std::string& member) {
  std::string m = qv_trim(member);
  if (!qv_run_screen(m, QVValue(std::string()))) {
    op().message_box("El programa " + m + " no está disponible.", Caption, Icon::Exclamation, Buttons::Ok,
                     Answer::Ok);
    return;
  }
  if (same(m, "QV_UPGRW") || same(m, "QV_CREAW")) ReleaseAll();
}

void QVMainForm::KeyPressed(int key) {
  if (key == qvkey::k_esc) ReleaseAll();
}

void QVMainForm::ReleaseAll() {
  // A menu already released stops here and does not start the shutdown again.
  if (released) return;
  QVForm::ReleaseAll();
  QVDestroyAll();
}

int UseInterpreter() {
  if (qvgointerpreter) return 1;
  const auto& pads = QVApplication::get().menubar.pads;
  for (size_t i = 0; i < pads.size(); ++i)
    if (same(pads[i].name, "QVUTILS")) return static_cast<int>(i) + 1;
  return 0;
}

void qv_install_shutdown() { shutdown_installed = true; }
bool qv_shutdown_installed() { return shutdown_installed; }

void QVDestroyAll() {
  if (!shutdown_installed) return;
  // Turned off before any form is closed: a form whose ReleaseAll calls back into this function
  // then returns at the test above.
  shutdown_installed = false;
  QVApplication& app = QVApplication::get();
  app.event_loop_ended = true;
  // Must be asked before remove_pads, since the answer may come from the pads on the bar. When the
  // pad is present, the forms stay open and no quit is requested.
  bool pad = UseInterpreter() != 0;
  app.menubar.remove_pads();
  if (!pad) {
    app.quit_requested = true;
    // Walks a copy, because closing a form may change app.forms during the loop.
    std::vector<QVForm*> open = app.forms;
    for (QVForm* f : open) {
      std::string name = qv_upper(f->Name);
      if (name.find("QVTOOLBAR") != std::string::npos || name.find("QVFRMTOOLBAR") != std::string::npos) continue;
      if (f->released) continue;
      f->QueryUnload();
      if (!f->released) app.release(*f);
      if (app.process_events) app.process_events();
    }
  }
  app.key_bindings.clear();
}

}  // namespace brevant
