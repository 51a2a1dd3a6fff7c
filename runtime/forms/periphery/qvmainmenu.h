// The generic main menu: the entries of a menu table shown as a tree, each
// entry running a screen registered under its member name (a C++ callback,
// never a program looked up on disk by a name from data); and the shutdown
// handler that ends the event loop and closes every open form.
#pragma once

#include <string>
#include <vector>

#include "runtime/forms/model/qvform.h"

namespace brevant {

// One row of the menu table.
struct QVMenuRow {
  std::string qv_gr_name;  // the parent entry's member name; "_MAIN" for the root row
  std::string qv_gr_type;  // "MN" for a sub-menu
  std::string qv_gr_mmbr;  // the screen it runs, or the sub-menu's name
  std::string qv_title;
};

// Reads a menu table kept as text: one row a line, the four fields
// separated by tabs (group, type, member, title); blank lines and lines
// starting with "#" are passed over. False when the file cannot be read.
bool qv_read_menu_table(const std::string& file, std::vector<QVMenuRow>& rows);

// A node of the tree, in the order the tree holds them.
struct QVMenuNode {
  std::string key;  // the member name
  std::string text;
  int image = 8;
  int expanded_image = 8;
  int submenu = 0;     // -1 for a sub-menu
  std::string parent;  // empty for a top-level node
  int depth = 1;
};

class QVMainForm : public QVForm {
 public:
  QVMainForm();
  std::string title;        // the tree's title, from the root row
  std::string first_group;  // the root row's member name
  std::vector<QVMenuNode> nodes;

  // Reads "<menu file>.DBM" and fills the tree; false when it cannot be read.
  bool Init(const std::string& main_program, const std::string& menu_file);
  // Fills the tree from rows already read.
  void Load(const std::vector<QVMenuRow>& rows);
  void AddItem1(const std::string& parent, const std::vector<QVMenuRow>& rows, int depth);
  // The tree's choice: runs the screen registered under the member name.
  void OptionSelected(const std::string& member);
  // A key from the tree; Esc closes the menu.
  void KeyPressed(int key);
  void ReleaseAll() override;

  // The images of an entry by its member name.
  static void images_of(const std::string& member, int& image, int& expanded);
};

// True: the development pad counts as present for the shutdown handler.
extern bool qvgointerpreter;
// The position of the pad "QVUTILS" on the application menu bar, 0 when it
// is not there; 1 when qvgointerpreter is set.
int UseInterpreter();

// Installs the shutdown handler; the next QVDestroyAll runs it.
void qv_install_shutdown();
bool qv_shutdown_installed();
// The shutdown handler: runs once per installation. Ends the event loop,
// closes every open form except toolbars (QueryUnload, then a release when
// the form is still open) and discards the key bindings.
void QVDestroyAll();

}  // namespace brevant
