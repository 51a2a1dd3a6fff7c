// The list-view field: items in report view (the item's text in column 1,
// further columns beside it), each carrying its value in its tag, one or
// more selected, sorted by a column, dragged out and dropped on. Asked to
// show icons, it takes the program's image list of small icons, and each
// item shows the image its icon names: a key of that list, or a position
// in it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/forms/model/qvactivex.h"

namespace brevant {

// The program's image list of small icons as the runtime's controls take
// it. The general library's icon set-up installs its list; none until then.
class QVSmallIcons {
 public:
  virtual ~QVSmallIcons() = default;
  virtual int icon_count() const = 0;
  // The key of image n (from 1); empty outside the list.
  virtual std::string icon_key(int n) const = 0;
  virtual bool has_icon(const std::string& key) const = 0;
};
QVSmallIcons* qv_small_icons();
void qv_set_small_icons(QVSmallIcons* icons);

class CQvListBox : public CQVActiveX {
 public:
  struct Item {
    QVValue tag;
    std::string text;
    // The image: a key of the image list (text) or its position (number);
    // the empty text for none.
    QVValue icon = std::string();
    std::vector<std::string> subitems;  // columns 2, 3, ...
    bool selected = false;
  };
  struct Column {
    std::string text;
    int width = 0;
    int alignment = 0;  // 0 left, 1 right, 2 centre
  };

  explicit CQvListBox(std::string name);

  std::string fontname = "MS Sans Serif";
  int fontsize = 9;
  bool fontbold = false;
  bool qv_val_desc = false;  // texts show the code, a hyphen and the description
  QVValue qv_selected = std::string();
  int dropitem = 0;
  std::string dropdata;
  bool dndsource = false;
  bool dnddest = false;
  int drop_highlight = 0;  // the item under the pointer while dragging over

  // Told after the user changed the selection; and when data was dropped.
  std::function<void()> SelChange, drop;

  const std::vector<Item>& items() const { return items_; }
  const std::vector<Column>& columns() const { return columns_; }
  int listcount() const { return static_cast<int>(items_.size()); }

  // 1 takes the image list of small icons when there is one; any other
  // value shows no icons.
  int showicons() const { return showicons_; }
  void showicons_assign(int value);
  int hideheaders() const { return hideheaders_; }
  void hideheaders_assign(int value);
  // The image list the items' icons come from; null while none is shown.
  const QVSmallIcons* smallicons() const { return icons_taken_ ? qv_small_icons() : nullptr; }
  // The key of the image item `index` shows: its key when the image list
  // has it, the key at its position; empty without icons or such an image.
  std::string icon_key(int index) const;

  // Adds an item at `index` (0, or beyond the end: at the end); its index.
  int AddData(const QVValue& value, const std::string& text, const QVValue& icon = std::string(), int index = 0);
  Item& Add(const QVValue& value, const std::string& text, const QVValue& icon = std::string(), int index = 0);
  int AddItem1(const QVValue& value, const std::string& text, const QVValue& icon = std::string(), int index = 0) {
    return AddData(value, text, icon, index);
  }
  // The first item whose tag is of the value's type and equal to it
  // (trailing blanks of texts aside); 0 none.
  int find(const QVValue& value) const;
  void RemoveData(const QVValue& value);
  void Clear();
  // Selects the item holding the value; false when none does.
  bool SetValue(const QVValue& value) override;
  QVValue SetValidValue(const QVValue& value, const std::string& message);
  // The selected item's tag; the empty text when none is selected.
  QVValue GetValue() override;
  std::string GetText(int index) const;
  // Column `column` of the item as text, or its tag without a column; 0
  // outside the list.
  QVValue GetNValue(int index, int column = 0) const;
  void PictureQV(int index, const QVValue& picture);
  std::string ValAndDesc(const QVValue& code, const std::string& description) const;
  std::string ValAndDescToText(const QVValue& value, const std::string& text) const;
  void subItem(int index, int column, const std::string& text);
  void addColumn(int index, const std::string& text, int width, int alignment);
  bool selected(int index) const;
  void select(int index);
  void newValue(const QVValue& value, const QVValue& replacement);
  std::string GetSelText() const { return GetText(current_); }
  int getSelectedItem() const { return current_; }
  // Sorts the items by a column, ascending.
  void sort(int column);
  void columnclick(int column) { sort(column); }

  void LoadOld() override;
  void InteractiveChange() override;
  // The user picks item `index` (0 none): the selection, then the change.
  void pick(int index);

  void setDragDrop(const QVValue& source, const QVValue& target);
  // The tags of the selected items as text, each followed by a line feed.
  std::string OLEStartDrag() const;
  void OLEDragOver(int item_under_pointer);
  void OLEDragDrop(int item_under_pointer, const std::string& data);

 private:
  bool in_range(int index) const { return index >= 1 && index <= listcount(); }
  std::vector<Item> items_;
  std::vector<Column> columns_;
  int current_ = 0;
  int showicons_ = 0;
  int hideheaders_ = 0;
  bool icons_taken_ = false;
};

}  // namespace brevant
