// The list-view field: items by value, the selection and its change, the
// icons it takes from the program's image list, sorting and drag and drop.
#include "runtime/forms/model/qvlistbox.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/forms/model/qvapp.h"
#include "testing/forms/formdriver.h"

namespace brevant {
namespace {

// Exercises a list field end to end on a small form: items are added with a value and a
// description, looked up, selected, given icons, sorted and dragged. Positions count from 1
// throughout, and 0 stands for no item. The fixture builds a fresh form and list for each test,
// while the application object and the registered image list are shared by the whole process and
// are therefore reset around it. Within a test the steps build on each other, so a changed item or
// order shifts the positions expected further down.
QVValue text(const char* s) { return std::string(s); }

// Three small icons by key.
class Icons : public QVSmallIcons {
 public:
  int icon_count() const override { return static_cast<int>(keys.size()); }
  std::string icon_key(int n) const override {
    // Positions outside 1 to 3 give an empty key; position 2 reads keys[1], "nota".
    return n >= 1 && n <= icon_count() ? keys[static_cast<size_t>(n - 1)] : std::string();
  }
  bool has_icon(const std::string& key) const override {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }
  std::vector<std::string> keys{"caja", "nota", "sobre"};
};

class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    qv_set_small_icons(nullptr);
  }
  // The icon test registers the address of a local object, so the pointer is cleared here before
  // another test can meet it.
  void TearDown() override { qv_set_small_icons(nullptr); }
  QVForm form{"CTLISTA", "Lista"};
  FormDriver driver{form};
  CQvListBox& list = form.Add<CQvListBox>("lista");
};

TEST_F(ListBoxTest, ItemsAreFoundByTheirValueOfTheSameType) {
  EXPECT_EQ(list.AddData(text("1"), "Uno"), 1);
  EXPECT_EQ(list.AddData(Decimal(1), "Número"), 2);
  EXPECT_EQ(list.AddData(text("A"), "Alta", std::string(), 1), 1);  // before the first
  EXPECT_EQ(list.AddData(text("Z"), "Zeta", std::string(), 9), 4);  // beyond the end: appended
  EXPECT_EQ(list.listcount(), 4);
  struct Case {
    QVValue value;
    int index;
  } cases[] = {{text("1"), 2}, {Decimal(1), 3}, {text("A  "), 1}, {text("Z"), 4}, {Decimal(2), 0}, {text("a"), 0}};
  for (const Case& c : cases) EXPECT_EQ(list.find(c.value), c.index) << qv_text(c.value);
  EXPECT_EQ(list.GetText(3), "Número");
  EXPECT_EQ(list.GetText(5), "");
  EXPECT_EQ(list.GetNValue(3), QVValue(Decimal(1)));
  EXPECT_EQ(list.GetNValue(9), QVValue(Decimal(0)));
  list.subItem(3, 2, "segunda columna");
  // Column 1 of an item is its description; without a column, GetNValue gives the item's value.
  EXPECT_EQ(list.GetNValue(3, 1), text("Número"));
  EXPECT_EQ(list.GetNValue(3, 2), text("segunda columna"));
  list.RemoveData(text("1"));
  EXPECT_EQ(list.listcount(), 3);
  // Removing the text item at 2 moves the numeric one from 3 to 2.
  EXPECT_EQ(list.find(Decimal(1)), 2);
  // Set before the add, because the joined text "7-Siete" is what GetText then returns for the new
  // item; ValAndDescToText takes the value and dash off again.
  list.qv_val_desc = true;
  list.AddData(Decimal(7), "Siete");
  EXPECT_EQ(list.GetText(4), "7-Siete");
  EXPECT_EQ(list.ValAndDescToText(Decimal(7), list.GetText(4)), "Siete");
}

TEST_F(ListBoxTest, TheSelectionIsTheValueAndAChangeMarksTheFormChanged) {
  EXPECT_EQ(list.GetValue(), text(""));
  EXPECT_EQ(list.SetValidValue(text("X"), "Campo Lista fuera de rango"), text("X"));  // an empty list takes any
  EXPECT_TRUE(driver.boxes().empty());
  list.AddData(text("A"), "Alta");
  list.AddData(text("B"), "Baja");
  list.LoadObj(2);
  EXPECT_EQ(list.qv_oldvalue(), text("A"));  // nothing selected: the first item
  form.qv_is_updated = false;
  int changes = 0;
  list.SelChange = [&] { ++changes; };
  list.pick(1);  // the value it had
  EXPECT_FALSE(list.qv_ctrl_modif);
  list.pick(2);
  EXPECT_EQ(list.GetValue(), text("B"));
  EXPECT_TRUE(list.qv_ctrl_modif);
  EXPECT_FALSE(list.qv_field_saved);
  EXPECT_TRUE(form.qv_is_updated);
  // Both picks raise SelChange, though only the second changed the value and set the modified
  // marks.
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(list.SetValue(text("A")));
  EXPECT_FALSE(list.SetValue(text("Q")));
  // A refused value leaves "A" selected and returned. Unlike SetValue, which only answers false,
  // this call also shows its message.
  EXPECT_EQ(list.SetValidValue(text("Q"), "Campo Lista fuera de rango"), text("A"));
  EXPECT_EQ(driver.boxes(), std::vector<std::string>{"Campo Lista fuera de rango"});
}

TEST_F(ListBoxTest, ItemsShowTheImagesTheirKeysOrPositionsNameInTheImageList) {
  list.AddData(text("1"), "caja", text("caja"));
  list.AddData(text("2"), "nota con blancos", text("nota  "));
  list.AddData(text("3"), "segunda", Decimal(2));
  list.AddData(text("4"), "fuera", Decimal(4));
  list.AddData(text("5"), "falta", text("falta"));
  list.AddData(text("6"), "ninguna");
  auto shown = [&] {
    std::vector<std::string> keys;
    for (int i = 1; i <= list.listcount(); ++i) keys.push_back(list.icon_key(i));
    return keys;
  };
  const std::vector<std::string> none(6, "");
  // No image list yet: asking for icons takes nothing, and a list made
  // afterwards is not seen until icons are asked for again.
  list.showicons_assign(1);
  EXPECT_EQ(list.smallicons(), nullptr);
  Icons icons;
  qv_set_small_icons(&icons);
  EXPECT_EQ(shown(), none);
  list.showicons_assign(1);
  EXPECT_EQ(list.smallicons(), &icons);
  // "nota" with trailing blanks still matches its key, and the number 2 names the second icon.
  // Position 4 lies past the three icons, "falta" is no key of theirs, and the last item names
  // none, so these three stay empty.
  EXPECT_EQ(shown(), (std::vector<std::string>{"caja", "nota", "nota", "", "", ""}));
  list.PictureQV(4, Decimal(3));
  list.PictureQV(6, text("caja"));
  // New pictures show at once while icons are on: position 3 is "sobre".
  EXPECT_EQ(shown(), (std::vector<std::string>{"caja", "nota", "nota", "sobre", "", "caja"}));
  list.showicons_assign(0);
  EXPECT_EQ(shown(), none);
}

TEST_F(ListBoxTest, SortingKeepsTheCurrentItemAndDraggingOffersTheSelectedTags) {
  list.addColumn(1, "Nombre", 120, 1);
  list.addColumn(2, "Saldo", 60, 1);
  EXPECT_EQ(list.columns()[0].alignment, 0);  // the first column keeps to the left
  EXPECT_EQ(list.columns()[1].alignment, 1);
  list.AddData(text("C"), "Caja");
  list.AddData(Decimal(12), "Banco");
  list.AddData(text("A"), "Ahorro");
  list.subItem(1, 2, "3");
  list.subItem(2, 2, "1");
  list.subItem(3, 2, "2");
  list.pick(1);
  list.sort(1);
  EXPECT_EQ(list.GetText(1), "Ahorro");
  // Sorting by the first column gives Ahorro, Banco, Caja, so the picked Caja moves from 1 to 3
  // with its value unchanged.
  EXPECT_EQ(list.getSelectedItem(), 3);
  EXPECT_EQ(list.GetValue(), text("C"));
  list.columnclick(2);
  // The second column now orders the rows 1, 2, 3: Banco, Ahorro, Caja.
  EXPECT_EQ(list.GetText(1), "Banco");
  EXPECT_EQ(list.GetValue(), text("C"));
  list.select(1);
  // Banco joins the picked Caja in the selection. The drag text lists values rather than
  // descriptions, in list order, each ended by a newline.
  EXPECT_EQ(list.OLEStartDrag(), "12\nC\n");

  int drops = 0;
  list.drop = [&] { ++drops; };
  list.OLEDragDrop(2, "x");  // not a drop target
  EXPECT_EQ(drops, 0);
  list.setDragDrop(text("S"), text("S"));
  EXPECT_TRUE(list.dndsource);
  list.OLEDragOver(2);
  EXPECT_EQ(list.drop_highlight, 2);
  list.OLEDragDrop(0, "A\n");  // beside every item
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(list.dropitem, 0);
  EXPECT_EQ(list.dropdata, "A\n");
  list.OLEDragDrop(3, "B\n");
  EXPECT_EQ(list.dropitem, 3);
  list.setDragDrop(text(""), text(""));
  EXPECT_FALSE(list.dnddest);
}

}  // namespace
}  // namespace brevant
