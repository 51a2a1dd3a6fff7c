// sdtCollection: the slots of a repeated element, numbered from 1, with holes.
#include <utility>

#include "runtime/support/xmlwriter.h"
#include "einvoice/xsdt.h"

namespace brevant::einvoice {

// Keeps the items of a repeated element in numbered slots and writes them out in order. add raises
// the count and puts the item in the new last slot; Item and object read slots, and write_items
// turns those up to the count into elements. The count may run past the stored slots, and what
// lies there reads as a hole.
sdtCollection::sdtCollection() = default;
sdtCollection::~sdtCollection() = default;

// Slots beyond the stored ones are holes; the vector grows only as far as
// slots are used, while `_tope` keeps the capacity the collection reports.
void sdtCollection::put(long index, Slot slot) {
  if (index < 1) return;
  // New slots start as holes: a put at 5 after two items leaves 3 and 4 empty.
  if (static_cast<std::size_t>(index) > arr_.size()) arr_.resize(static_cast<std::size_t>(index));
  arr_[static_cast<std::size_t>(index) - 1] = std::move(slot);
}

// Only ever raises the count; the capacity follows in steps of k_step.
void sdtCollection::raise_count(long n) {
  if (n <= count_) return;
  count_ = n;
  while (count_ > tope_) tope_ += k_step;
}

void sdtCollection::add(std::unique_ptr<xsdt> item) {
  if (!item) return;
  // The item takes the collection's element name in place of its own, as write_element is called
  // without one.
  item->_xmlname = _xmlname;
  raise_count(count_ + 1);
  put(count_, std::move(item));
}

void sdtCollection::add(SdtValue value) {
  raise_count(count_ + 1);
  std::visit(
      [&](auto&& v) {
        using T = std::decay_t<decltype(v)>;
        // write_items has no branch for a bool, so it is stored as text.
        if constexpr (std::is_same_v<T, bool>)
          put(count_, std::string(v ? "true" : "false"));
        else
          put(count_, v);
      },
      value);
}

void sdtCollection::clear() {
  arr_.clear();
  count_ = 0;
}

// 0 means the last item. With three items, remove(2) leaves a hole and a count of 3; remove(3)
// then lowers the count to 2.
void sdtCollection::remove(long index) {
  if (index == 0) index = count_;
  if (index < 1 || index > count_) return;
  put(index, std::monostate{});
  if (index == count_) --count_;
}

// A bad index gives a shared hole and no error, so callers need no range check.
const sdtCollection::Slot& sdtCollection::Item(long index) const {
  static const Slot hole;
  if (index < 1 || static_cast<std::size_t>(index) > arr_.size()) return hole;
  return arr_[static_cast<std::size_t>(index) - 1];
}

xsdt* sdtCollection::object(long index) const {
  const Slot& s = Item(index);
  if (auto p = std::get_if<std::unique_ptr<xsdt>>(&s)) return p->get();
  return nullptr;
}

void sdtCollection::write_items(QVXMLWriter& w) const {
  // A hole matches none of the branches and writes nothing.
  for (long k = 1; k <= count_; ++k) {
    const Slot& s = Item(k);
    if (auto obj = std::get_if<std::unique_ptr<xsdt>>(&s)) {
      (*obj)->write_element(w);
    } else if (auto t = std::get_if<std::string>(&s)) {
      w.writeelement(_xmlname, *t);
    } else if (auto n = std::get_if<Decimal>(&s)) {
      w.writeelement(_xmlname, sdt_text_form(*n));
    } else if (auto d = std::get_if<Date>(&s)) {
      w.writeelement(_xmlname, sdt_text_form(*d));
    } else if (auto dt = std::get_if<DateTime>(&s)) {
      w.writeelement(_xmlname, sdt_text_form(*dt));
    }
  }
}

std::string sdtCollection::toString() const {
  QVXMLWriter w;
  w.opentostring();
  write_items(w);
  w.close();
  // The code is kept for later callers; after an error the text is dropped and an empty one
  // returned.
  error_ = w.outputerror();
  return error_ == 0 ? w.resultingstring() : std::string();
}

}  // namespace brevant::einvoice
