// The tree view and the program's image list, without a toolkit: nodes
// addressed by their index (1 for the first node added; the nodes after a
// removed subtree move up), subtree copies, check marks carried down and up,
// the drag-and-drop data, and the events the owner gives behaviour to. A
// toolkit binding draws the nodes and reports the user's clicks, keys,
// checks, expansions and drops through the handlers below.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/array.h"
#include "library/stack.h"
#include "library/value.h"
#include "runtime/forms/model/qvlistbox.h"

namespace brevant::xkernel {

// Small icons by key. An image with a non-empty tag is temporary (a
// composition made on demand); getIconos can leave those out.
class imagelist : public QVSmallIcons {
 public:
  ~imagelist() override;
  // As the runtime's list view takes it.
  int icon_count() const override { return static_cast<int>(count()); }
  std::string icon_key(int n) const override;
  bool has_icon(const std::string& key) const override { return existsimage(key); }

  struct Image {
    std::string key;
    std::string tag;
    std::string file;        // where a lasting image comes from
    std::string background;  // a composition: foreground drawn over background
    std::string foreground;
  };
  void add(const std::string& key, const std::string& file = "", const std::string& tag = "");
  bool existsimage(const std::string& key) const;
  const Image* getimage(const std::string& key) const;
  // Adds `key` as `foreground` drawn over `background`; false when either is
  // missing.
  bool overlay(const std::string& background, const std::string& foreground, const std::string& key);
  const std::vector<Image>& listimages() const { return images_; }
  size_t count() const { return images_.size(); }
  // Told of every image added, so a binding can make its picture.
  std::function<void(const Image&)> on_added;

 private:
  std::vector<Image> images_;
};

// The global image list; null until iniciarIconos, which also gives it to
// the runtime's list views as the program's small icons.
imagelist* qvimagelist();
void iniciarIconos();
// Its keys of lasting images (every image with `incltemp`) in rows 1 to
// `tope` of a new one-column array of count+1 rows.
void getIconos(ArrayRef& keys, long& tope, const Value& incltemp = Value());
const imagelist::Image* getIcono(const std::string& key);
int existeIcono(const std::string& key);
void overlay(const std::string& background, const std::string& foreground);
// Pixels to twips at the screen's pixels per inch on the axis (0 across,
// any other down).
double convertPixelsToTwips(double pixels, int axis);
// The screen's pixels per inch; a binding installs the real one (96 until).
void set_pixels_per_inch(std::function<double(int axis)> dpi);

class treeview {
 public:
  struct Node {
    int id = 0;  // stable while the node lives
    int parent = 0;  // id of the parent, 0 top level
    std::string text;
    Value tag;
    std::string image;
    bool bold = false;
    bool expanded = false;
    bool checked = false;
  };

  treeview() { Init(); }

  int selected = 0;
  int replications = 0;
  int lastclick = 0;  // index of the node under the mouse at the last press, 0 none
  int lastbutton = 1;
  bool dndsource = false;
  bool dnddest = false;
  int autocheck = 0;
  int expanded = 0;
  int dropnode = 0;
  std::string dropdata;
  int scrolldir = 0;
  int timer_interval = 0;  // the scrolling timer; 0 stopped
  int drop_highlight = 0;
  bool checkboxes = false;

  // Events for the owner.
  std::function<void()> nodeclick, noderightclick, nodedblclick, nodecheck, open, drop;
  // Failures of the operations (a node index outside the tree): the text
  // "qor.treeview.<operation> -> <message>"; a binding shows it in a box.
  std::function<void(const std::string&)> on_error;
  // Told when the nodes change, so a binding redraws.
  std::function<void()> on_changed;
  // Scrolls the tree one line (-1 up, 1 down); the binding's.
  std::function<void(int)> scroll;
  // Scrolls the tree until the node of an index is in view; the binding's.
  std::function<void(int)> bring_into_view;
  // The node the program last asked to see (goto_), 0 none.
  int in_view = 0;

  void Init();
  void clear();
  int add(int padre, const std::string& clave, const std::string& texto, const std::string& icono,
          const Value& extra = Value(), const Value& bold = Value());
  int replicate(int origen, int destino, const std::string& raiz);
  void expand(int node);
  // The operation `goto` (a word C++ keeps): the node's ancestors open and
  // the tree scrolled until the node is in view.
  void goto_(int node);
  void collapse(int node);
  void remove(int node);
  void setextra(int node, const Value& value);
  Value extra(int node) const;
  void setnodetext(int node, const std::string& text);
  std::string getnodetext(int node) const;
  int nparent(int node) const;
  int children(int node) const;
  int firstchild(int node) const;
  bool ischecked(int node) const;
  std::string getnodeimage(int node) const;
  void check(int node, bool checked, const Value& down = Value(), const Value& up = Value());
  void setdragdrop(const Value& source, const Value& destination);
  int lastclicked() const { return lastclick; }
  void set_checkboxes(int value) { checkboxes = value == 1; changed(); }
  int count() const { return static_cast<int>(nodes_.size()); }
  int listcount() const { return count(); }

  // The nodes in index order (index = position + 1).
  const std::vector<Node>& nodes() const { return nodes_; }
  int index_of_id(int id) const;

  // What the binding reports.
  void Collapse(int node);
  void Expand(int node);
  void Nodeclick(int node);
  void KeyDown() { lastbutton = 1; }
  void MouseDown(int button, int node_under_mouse);
  void DblClick();
  void Nodecheck(int node, bool checked);
  std::string OLEStartDrag() const;
  void OLEDragOver(int node_under_pointer);
  void OLEDragDrop(int node_under_pointer, const std::string& data);
  void OLECompleteDrag();
  void Timer();

 private:
  bool valid(int node, const char* operation) const;
  std::vector<int> child_indexes(int node) const;
  void changed() {
    if (on_changed) on_changed();
  }
  std::vector<Node> nodes_;
  int next_id_ = 1;
  stack pila1_, pila2_;
};

}  // namespace brevant::xkernel
