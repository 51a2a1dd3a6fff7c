// The tree view's nodes and events, and the image list.
#include "library/treeview.h"

#include <gtest/gtest.h>

namespace brevant::xkernel {
namespace {

// Depth first: 1, its child 2, 3 under 2, a second child 4 of 1, and 5.
void sample(treeview& t) {
  // The first argument is the parent's index: "tres" names 2 because "dos" was added second. Each
  // node has its own tag letter, so a copy can be traced to its node.
  t.add(0, "", "uno", "", Value("u"));
  t.add(1, "", "dos", "", Value("d"));
  t.add(2, "", "tres", "", Value("t"));
  t.add(1, "", "cuatro", "", Value("c"));
  t.add(0, "", "cinco", "", Value("x"));
}

// Each node's text and its parent's text, in index order.
std::vector<std::string> shape(const treeview& t) {
  std::vector<std::string> out;
  for (int i = 1; i <= t.count(); ++i) {
    // A top-level node gives 0, which must not reach getnodetext, since that would report an
    // error. A child reads "dos<uno", a top-level node "uno<".
    int p = t.nparent(i);
    out.push_back(t.getnodetext(i) + "<" + (p ? t.getnodetext(p) : std::string()));
  }
  return out;
}

TEST(TreeView, NodesByIndexWithParentsChildrenAndExtra) {
  treeview t;
  EXPECT_EQ(t.add(0, "k", "raiz", ""), 1);
  EXPECT_EQ(t.add(1, "", "hijo", "", Value("c1")), 2);
  EXPECT_EQ(t.nparent(2), 1);
  EXPECT_EQ(t.nparent(1), 0);
  EXPECT_EQ(t.extra(2), Value("c1"));
  // Index 0 is accepted by extra, unlike by the other getters.
  EXPECT_EQ(t.extra(0), Value(""));
  EXPECT_EQ(t.children(1), 1);
  EXPECT_EQ(t.firstchild(1), 2);
  std::vector<std::string> errors;
  // Installed only now, so the list collects errors from the following calls alone.
  t.on_error = [&](const std::string& e) { errors.push_back(e); };
  EXPECT_EQ(t.getnodetext(9), "");
  ASSERT_EQ(errors.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the message open.
  EXPECT_EQ(errors[0].rfind("qor.treeview.getnodetext -> ", 0), 0u);
  t.remove(1);  // with its subtree
  EXPECT_EQ(t.count(), 0);
}

TEST(TreeView, GotoOpensEveryAncestorAndAsksForTheNodeInView) {
  treeview t;
  sample(t);
  std::vector<int> asked;
  t.bring_into_view = [&](int node) { asked.push_back(node); };
  std::vector<std::string> errors;
  t.on_error = [&](const std::string& e) { errors.push_back(e); };
  t.goto_(3);  // tres, under dos, under uno
  EXPECT_TRUE(t.nodes()[0].expanded);
  EXPECT_TRUE(t.nodes()[1].expanded);
  EXPECT_FALSE(t.nodes()[2].expanded);  // the node itself stays as it was
  EXPECT_FALSE(t.nodes()[4].expanded);  // nor any other
  EXPECT_EQ(t.in_view, 3);
  t.goto_(5);  // a top-level node: nothing to open
  EXPECT_FALSE(t.nodes()[4].expanded);
  EXPECT_EQ(asked, (std::vector<int>{3, 5}));
  // The tree has five nodes, so 6 is refused: one error, and no further request to scroll.
  t.goto_(6);
  EXPECT_EQ(asked.size(), 2u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("qor.treeview.goto -> ", 0), 0u);
}

TEST(TreeView, ReplicateCopiesASubtreeWithOrWithoutItsRoot) {
  treeview t;
  sample(t);
  int copy = t.replicate(1, 5, "S");
  // The five nodes keep their indexes and the root's copy is appended as 6.
  EXPECT_EQ(copy, 6);
  // "cuatro" precedes "tres" among the copies because both children of "uno" are copied before the
  // subtree of "dos" is taken up.
  EXPECT_EQ(shape(t), (std::vector<std::string>{"uno<", "dos<uno", "tres<dos", "cuatro<uno", "cinco<", "uno<cinco",
                                                "dos<uno", "cuatro<uno", "tres<dos"}));
  // The texts alone can't show which "uno" or "dos" is the parent, as each now exists twice; the
  // indexes can.
  EXPECT_EQ(t.nparent(7), 6);
  EXPECT_EQ(t.nparent(9), 7);
  EXPECT_EQ(t.extra(9), Value("t"));
  treeview u;
  sample(u);
  // Without the root the result is the destination itself, and "dos" and "cuatro" become its
  // children.
  EXPECT_EQ(u.replicate(1, 5, "N"), 5);
  EXPECT_EQ(u.children(5), 2);
  EXPECT_EQ(u.getnodetext(u.firstchild(5)), "dos");
  EXPECT_EQ(u.replications, 1);
  u.clear();
  EXPECT_EQ(u.replications, 0);
}

TEST(TreeView, AutocheckCarriesClearedMarksUpAndEveryMarkDown) {
  treeview t;
  sample(t);
  t.set_checkboxes(1);
  EXPECT_TRUE(t.checkboxes);
  t.autocheck = 1;
  int checks = 0;
  t.nodecheck = [&] { ++checks; };
  // The mark reaches the grandchild 3 as well; node 5 lies outside the subtree.
  t.Nodecheck(1, true);
  for (int i : {1, 2, 3, 4}) EXPECT_TRUE(t.ischecked(i)) << i;
  EXPECT_FALSE(t.ischecked(5));
  // Clearing 3 climbs through 2 to 1, but the sibling branch 4 keeps its mark.
  t.Nodecheck(3, false);
  EXPECT_FALSE(t.ischecked(3));
  EXPECT_FALSE(t.ischecked(2));
  EXPECT_FALSE(t.ischecked(1));
  EXPECT_TRUE(t.ischecked(4));
  t.Nodecheck(2, true);  // setting never marks an ancestor
  EXPECT_TRUE(t.ischecked(3));
  EXPECT_FALSE(t.ischecked(1));
  // The handler runs once for each report, however many marks that report changes.
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(t.lastclicked(), 2);
  // Only the value 1 turns the check boxes on.
  for (int v : {0, 2}) {
    t.set_checkboxes(v);
    EXPECT_FALSE(t.checkboxes) << v;
  }
}

TEST(TreeView, ClicksRaiseTheirEventsAndDropsNeedADestination) {
  treeview t;
  sample(t);
  std::vector<std::string> events;
  t.nodeclick = [&] { events.push_back("click " + std::to_string(t.selected)); };
  t.noderightclick = [&] { events.push_back("right " + std::to_string(t.selected)); };
  t.drop = [&] { events.push_back("drop " + std::to_string(t.dropnode) + " " + t.dropdata); };
  // The press comes first, since its button decides which event the click raises.
  t.MouseDown(2, 3);
  t.Nodeclick(3);
  // A key press sets the button back to 1, so the next click is an ordinary one and not "right 2".
  t.KeyDown();
  t.Nodeclick(2);
  t.OLEDragDrop(4, "ignored");  // not a drop target yet
  t.setdragdrop(Value(true), Value(true));
  // A drop beside the nodes still raises the event, with dropnode 0.
  t.OLEDragDrop(0, "beside");
  t.OLEDragDrop(4, "on");
  EXPECT_EQ(events, (std::vector<std::string>{"right 3", "click 2", "drop 0 beside", "drop 4 on"}));
  t.MouseDown(1, 3);
  // The dragged text is the tag of the pressed node 3, not its caption "tres".
  EXPECT_EQ(t.OLEStartDrag(), "t");
  t.MouseDown(1, 0);
  EXPECT_EQ(t.OLEStartDrag(), "");
}

TEST(ImageList, KeysOverlaysAndTheFallbackOfMissingImages) {
  // The list is shared by the whole program, so each image test starts with a new one.
  iniciarIconos();
  qvimagelist()->add("carpeta");
  qvimagelist()->add("candado");
  qvimagelist()->add("none");
  qvimagelist()->add("tmp", "", "temporal");
  ArrayRef keys;
  long tope = 0;
  getIconos(keys, tope);
  // Four images and the extra row make 5, while tope counts only the three without a tag.
  EXPECT_EQ(keys->rows, 5);
  EXPECT_EQ(tope, 3);
  getIconos(keys, tope, Value(true));
  EXPECT_EQ(tope, 4);
  // Trailing blanks are ignored in the lookup.
  EXPECT_EQ(existeIcono("carpeta   "), 1);
  EXPECT_EQ(existeIcono("otro"), 0);
  // The blanks around both names are removed before they are joined, so the key is
  // "carpeta.candado".
  overlay(" carpeta", "candado ");
  EXPECT_TRUE(qvimagelist()->existsimage("carpeta.candado"));
  treeview t;
  t.add(0, "", "a", "candado.carpeta");  // composed on demand
  // Without a dot there is nothing to compose, so the node shows "none".
  t.add(0, "", "b", "desconocida");
  EXPECT_EQ(t.getnodeimage(1), "candado.carpeta");
  EXPECT_EQ(qvimagelist()->getimage("candado.carpeta")->background, "candado");
  EXPECT_EQ(t.getnodeimage(2), "none");
  EXPECT_DOUBLE_EQ(convertPixelsToTwips(96, 0), 1440);
  // 10 pixels at the default 96 per inch: 10 / 96 * 1440 = 150.
  EXPECT_DOUBLE_EQ(convertPixelsToTwips(10, 1), 150);
}

// The runtime's list view shows the program's image list: an item's icon
// names an image by its key or by its position, overlays included; a new
// image list made by the icon set-up is the one the list views see.
TEST(ImageList, IsTheListViewsSmallIcons) {
  iniciarIconos();
  qvimagelist()->add("carpeta");
  qvimagelist()->add("candado");
  overlay("carpeta", "candado");
  CQvListBox list("lista");
  list.AddData(std::string("1"), "uno", std::string("candado"));
  // The number is a position: image 1 is "carpeta", the first one added.
  list.AddData(std::string("2"), "dos", Decimal(1));
  list.AddData(std::string("3"), "tres", std::string("carpeta.candado"));
  // No image has this key, so the item's icon key is expected to be empty.
  list.AddData(std::string("4"), "cuatro", std::string("nube"));
  list.showicons_assign(1);
  ASSERT_EQ(list.smallicons(), qvimagelist());
  std::vector<std::string> keys;
  for (int i = 1; i <= list.listcount(); ++i) keys.push_back(list.icon_key(i));
  EXPECT_EQ(keys, (std::vector<std::string>{"candado", "carpeta", "carpeta.candado", ""}));
  // Replaces the list while the list view is in use; the view must follow to the new, still empty
  // one.
  iniciarIconos();
  EXPECT_EQ(list.smallicons(), qvimagelist());
  EXPECT_EQ(list.icon_key(1), "");
  qvimagelist()->add("candado");
  EXPECT_EQ(list.icon_key(1), "candado");
  // Item 2 still asks for position 1, which is now "candado" instead of "carpeta".
  EXPECT_EQ(list.icon_key(2), "candado");
}

}  // namespace
}  // namespace brevant::xkernel
