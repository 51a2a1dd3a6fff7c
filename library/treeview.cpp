// The tree view's nodes and events, and the image list.
#include "library/treeview.h"

#include <algorithm>

#include "library/text.h"

namespace brevant::xkernel {

namespace {

// Keeps the tree as a flat vector of nodes that callers address by index from 1, while parent
// links hold ids, which stay right when a removal shifts the indexes. Operations check their index
// with valid, which reports a bad one through on_error, and changes to what is drawn mostly end in
// changed(). The binding's reports first store their data in members such as selected or
// lastbutton, then call the owner's handlers, which take no arguments. One shared image list, made
// by iniciarIconos, serves the icon functions and is consulted by add for each node's image.
std::unique_ptr<imagelist>& the_list() {
  static std::unique_ptr<imagelist> l;
  return l;
}

// The reference lets set_pixels_per_inch replace the function in place; until then both axes
// answer 96.
std::function<double(int)>& dpi() {
  static std::function<double(int)> d = [](int) { return 96.0; };
  return d;
}

}  // namespace

void imagelist::add(const std::string& key, const std::string& file, const std::string& tag) {
  // Image's fields run key, tag, file, so the last two arguments change places. A repeated key is
  // stored again, but lookups find the first.
  images_.push_back({key, tag, file, "", ""});
  if (on_added) on_added(images_.back());
}

bool imagelist::existsimage(const std::string& key) const { return getimage(key) != nullptr; }

// The pointer leads into the vector, so a later add or overlay may invalidate it.
const imagelist::Image* imagelist::getimage(const std::string& key) const {
  for (const Image& i : images_)
    if (i.key == key) return &i;
  return nullptr;
}

bool imagelist::overlay(const std::string& background, const std::string& foreground, const std::string& key) {
  // Keys are looked up without surrounding blanks.
  std::string back = trim_blanks(background), front = trim_blanks(foreground);
  if (!existsimage(back) || !existsimage(front)) return false;
  // A composition that exists already counts as success and is not added twice.
  if (existsimage(key)) return true;
  // The non-empty tag marks the entry as temporary for getIconos.
  images_.push_back({key, "overlay", "", back, front});
  if (on_added) on_added(images_.back());
  return true;
}

imagelist::~imagelist() {
  // Withdraws the list from the runtime only while it is the registered one, so that no pointer to
  // a destroyed list stays behind.
  if (qv_small_icons() == this) qv_set_small_icons(nullptr);
}

std::string imagelist::icon_key(int n) const {
  return n >= 1 && n <= icon_count() ? images_[static_cast<size_t>(n - 1)].key : std::string();
}

imagelist* qvimagelist() { return the_list().get(); }
void iniciarIconos() {
  // The old list is destroyed in this assignment and clears its registration, so the new one must
  // be registered afterwards.
  the_list() = std::make_unique<imagelist>();
  qv_set_small_icons(the_list().get());
}

void getIconos(ArrayRef& keys, long& tope, const Value& incltemp) {
  const imagelist* list = qvimagelist();
  long n = list ? static_cast<long>(list->count()) : 0;
  // The extra row gives the array one row even when the list is empty or not yet made.
  keys = xarray(n + 1, 1);
  tope = 0;
  if (!list) return;
  for (const auto& image : list->listimages()) {
    if (!image.tag.empty() && incltemp.empty()) continue;
    keys->set(++tope, 1, Value(image.key));
  }
}

const imagelist::Image* getIcono(const std::string& key) {
  return qvimagelist() ? qvimagelist()->getimage(key) : nullptr;
}

int existeIcono(const std::string& key) {
  // Only trailing blanks are dropped here; getIcono looks the key up exactly as given.
  return qvimagelist() && qvimagelist()->existsimage(rtrim_blanks(key)) ? 1 : 0;
}

void overlay(const std::string& background, const std::string& foreground) {
  if (imagelist* l = qvimagelist()) l->overlay(background, foreground, trim_blanks(background) + "." + trim_blanks(foreground));
}

double convertPixelsToTwips(double pixels, int axis) {
  double ppi = dpi()(axis);
  // A twip is 1/1440 inch: 10 pixels at 96 per inch give 150. A density of zero or less gives 0
  // instead of a division by zero.
  return ppi > 0 ? pixels / ppi * 1440.0 : 0;
}

// The function must be callable, since calling an empty std::function throws.
void set_pixels_per_inch(std::function<double(int)> d) { dpi() = std::move(d); }

// ---- treeview ----

void treeview::Init() {
  // Resets state and nodes without calling changed(), and leaves the handlers and next_id_ alone,
  // so ids are not reused.
  selected = 0;
  replications = 0;
  lastclick = 0;
  lastbutton = 1;
  dndsource = dnddest = false;
  autocheck = 0;
  timer_interval = 0;
  nodes_.clear();
}

// Index 0 is refused too, so operations that accept it as "top level" test for it first.
bool treeview::valid(int node, const char* operation) const {
  if (node >= 1 && node <= count()) return true;
  if (on_error) on_error(std::string("qor.treeview.") + operation + " -> El índice está fuera de los límites");
  return false;
}

// Ids start at 1, so the parent id 0 of a top-level node finds nothing and gives 0.
int treeview::index_of_id(int id) const {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].id == id) return static_cast<int>(i) + 1;
  return 0;
}

// Gives the direct children in index order, or the top-level nodes for 0. The index is not checked
// here; callers pass a valid one.
std::vector<int> treeview::child_indexes(int node) const {
  std::vector<int> out;
  int id = node == 0 ? 0 : nodes_[static_cast<size_t>(node - 1)].id;
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].parent == id) out.push_back(static_cast<int>(i) + 1);
  return out;
}

// Unlike Init, keeps the autocheck and drag-and-drop settings and tells the binding.
void treeview::clear() {
  selected = 0;
  replications = 0;
  nodes_.clear();
  changed();
}

int treeview::add(int padre, const std::string&, const std::string& texto, const std::string& icono, const Value& extra,
                  const Value& bold) {
  // Returning 0 on a bad parent cannot be mistaken for a new node, whose index is at least 1.
  if (padre != 0 && !valid(padre, "add")) return 0;
  std::string image = icono;
  // The list refuses a key it lacks: "a.b" is composed from a and b, any
  // other key shows "none".
  if (imagelist* list = qvimagelist(); list && !image.empty() && !list->existsimage(image)) {
    // Split at the first dot, so "a.b.c" asks for "a" and "b.c". A successful composition stays in
    // the shared list under the whole key.
    size_t dot = image.find('.');
    bool composed = dot != std::string::npos && list->overlay(image.substr(0, dot), image.substr(dot + 1), image);
    if (!composed) image = "none";
  }
  Node n;
  n.id = next_id_++;
  n.parent = padre == 0 ? 0 : nodes_[static_cast<size_t>(padre - 1)].id;
  n.text = texto;
  n.tag = extra;
  n.image = image;
  n.bold = !bold.empty();
  // The last child of its parent: after the parent's subtree, so the index
  // order stays the order of adding within each parent.
  nodes_.push_back(std::move(n));
  changed();
  return count();
}

// Copies a subtree with two stacks kept in step: pila1_ holds ids still to be copied from, pila2_
// the ids of the nodes that receive their children. Ids are stacked, not indexes, and each is
// turned back into an index when needed.
int treeview::replicate(int origen, int destino, const std::string& raiz) {
  if (!valid(origen, "replicate") || (destino != 0 && !valid(destino, "replicate"))) return 0;
  ++replications;
  pila1_.empty();
  pila2_.empty();
  int source_id = nodes_[static_cast<size_t>(origen - 1)].id;
  pila1_.push(Value(source_id));
  int result = destino;
  auto copy_under = [&](int from_id, int to_index) {
    const Node& src = nodes_[static_cast<size_t>(index_of_id(from_id) - 1)];
    // Copied into locals because add may move the vector, which would leave `src` and references
    // into it dangling.
    std::string text = src.text, image = src.image;
    Value tag = src.tag;
    return add(to_index, "", text, image, tag);
  };
  // With "S" the root is copied too and its new index is the result; otherwise its children go
  // directly under the destino node.
  if (raiz == "S" || raiz == "s") result = copy_under(source_id, destino);
  pila2_.push(Value(nodes_[static_cast<size_t>(result - 1)].id));
  while (!pila1_.isempty()) {
    int from = static_cast<int>(pila1_.pop().number().to_integer());
    int to_id = static_cast<int>(pila2_.pop().number().to_integer());
    // The child list is complete before the first copy is appended, so the loop does not meet its
    // own copies. Appending leaves the listed indexes valid.
    for (int child : child_indexes(index_of_id(from))) {
      int child_id = nodes_[static_cast<size_t>(child - 1)].id;
      pila1_.push(Value(child_id));
      int copy = copy_under(child_id, index_of_id(to_id));
      pila2_.push(Value(nodes_[static_cast<size_t>(copy - 1)].id));
    }
  }
  return result;
}

void treeview::expand(int node) {
  if (!valid(node, "expand")) return;
  nodes_[static_cast<size_t>(node - 1)].expanded = true;
  changed();
}

void treeview::goto_(int node) {
  if (!valid(node, "goto")) return;
  // Starts at the parent, so the node's own expanded flag stays as it was.
  for (int up = nparent(node); up != 0; up = nparent(up)) nodes_[static_cast<size_t>(up - 1)].expanded = true;
  in_view = node;
  // The binding hears of the opened ancestors before it is asked to scroll to the node.
  changed();
  if (bring_into_view) bring_into_view(node);
}

void treeview::collapse(int node) {
  if (!valid(node, "collapse")) return;
  nodes_[static_cast<size_t>(node - 1)].expanded = false;
  changed();
}

void treeview::remove(int node) {
  if (!valid(node, "remove")) return;
  std::vector<int> gone{nodes_[static_cast<size_t>(node - 1)].id};
  // `gone` grows while it is walked, which collects the subtree level by level. Ids are gathered
  // first and erased together because erasing shifts indexes.
  for (size_t k = 0; k < gone.size(); ++k)
    for (const Node& n : nodes_)
      if (n.parent == gone[k]) gone.push_back(n.id);
  std::erase_if(nodes_, [&](const Node& n) { return std::find(gone.begin(), gone.end(), n.id) != gone.end(); });
  if (selected > count()) selected = 0;
  changed();
}

void treeview::setextra(int node, const Value& value) {
  if (valid(node, "setextra")) nodes_[static_cast<size_t>(node - 1)].tag = value;
}

Value treeview::extra(int node) const {
  // Index 0 gives an empty text without an error, while a bad index is reported and gives a
  // default Value.
  if (node == 0) return Value("");
  return valid(node, "extra") ? nodes_[static_cast<size_t>(node - 1)].tag : Value();
}

void treeview::setnodetext(int node, const std::string& text) {
  if (!valid(node, "setnodetext")) return;
  nodes_[static_cast<size_t>(node - 1)].text = text;
  changed();
}

std::string treeview::getnodetext(int node) const {
  return valid(node, "getnodetext") ? nodes_[static_cast<size_t>(node - 1)].text : "";
}

int treeview::nparent(int node) const {
  // 0 means a top-level node or a bad index; only the latter is reported.
  return valid(node, "nparent") ? index_of_id(nodes_[static_cast<size_t>(node - 1)].parent) : 0;
}

int treeview::children(int node) const {
  return valid(node, "children") ? static_cast<int>(child_indexes(node).size()) : 0;
}

int treeview::firstchild(int node) const {
  if (!valid(node, "firstchild")) return 0;
  auto c = child_indexes(node);
  return c.empty() ? 0 : c.front();
}

bool treeview::ischecked(int node) const {
  return valid(node, "ischecked") && nodes_[static_cast<size_t>(node - 1)].checked;
}

std::string treeview::getnodeimage(int node) const {
  return valid(node, "getnodeimage") ? nodes_[static_cast<size_t>(node - 1)].image : "";
}

void treeview::check(int node, bool checked, const Value& down, const Value& up) {
  if (!valid(node, "check")) return;
  nodes_[static_cast<size_t>(node - 1)].checked = checked;
  if (!down.empty())
    for (int child : child_indexes(node)) check(child, checked, down, Value());
  // Only a cleared mark travels upward; setting one leaves the ancestors alone.
  if (!up.empty() && !checked)
    for (int p = nparent(node); p != 0; p = nparent(p)) nodes_[static_cast<size_t>(p - 1)].checked = false;
  changed();
}

void treeview::setdragdrop(const Value& source, const Value& destination) {
  dndsource = !source.empty();
  dnddest = !destination.empty();
}

void treeview::Collapse(int node) {
  if (node == selected && node != 0 && nodeclick) nodeclick();
}

void treeview::Expand(int node) {
  // Stored in the tree's own `expanded`, not the node's flag, before the handler that may read it.
  expanded = node;
  if (open) open();
}

void treeview::Nodeclick(int node) {
  drop_highlight = node;
  selected = node;
  // lastbutton comes from the preceding MouseDown or KeyDown, so those must be reported before the
  // click.
  if (lastbutton == 1 && nodeclick) nodeclick();
  if (lastbutton == 2 && noderightclick) noderightclick();
}

void treeview::MouseDown(int button, int node_under_mouse) {
  lastclick = node_under_mouse;
  lastbutton = button;
}

void treeview::DblClick() {
  if (nodedblclick) nodedblclick();
}

void treeview::Nodecheck(int node, bool checked) {
  lastclick = node;
  // With autocheck 1 the mark goes down and a cleared one also up; nodecheck runs after the marks
  // are set.
  if (autocheck == 1) check(node, checked, Value(true), Value(true));
  else if (valid(node, "Nodecheck")) nodes_[static_cast<size_t>(node - 1)].checked = checked;
  if (nodecheck) nodecheck();
}

std::string treeview::OLEStartDrag() const {
  // The range is tested here without valid, so a press beside the nodes (lastclick 0) gives "" and
  // no error.
  if (!dndsource || lastclick < 1 || lastclick > count()) return "";
  return plain_text(nodes_[static_cast<size_t>(lastclick - 1)].tag);
}

void treeview::OLEDragOver(int node_under_pointer) {
  if (dnddest) drop_highlight = node_under_pointer != 0 ? node_under_pointer : selected;
}

void treeview::OLEDragDrop(int node_under_pointer, const std::string& data) {
  if (!dnddest) return;
  drop_highlight = node_under_pointer != 0 ? node_under_pointer : selected;
  // Stays 0 for a drop beside the nodes, although the highlight falls back to the selected node,
  // so the handler can tell the two apart.
  dropnode = node_under_pointer;
  timer_interval = 0;
  dropdata = data;
  if (drop) drop();
}

void treeview::OLECompleteDrag() {
  drop_highlight = selected;
  timer_interval = 0;
}

void treeview::Timer() {
  // Any scrolldir other than -1 scrolls down.
  if (timer_interval > 0 && scroll) scroll(scrolldir == -1 ? -1 : 1);
}

}  // namespace brevant::xkernel
