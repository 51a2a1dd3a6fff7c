// Letter-format markers and the editor's entry.
#include "library/letterfmt.h"

#include <utility>

#include "library/passthrough.h"
#include "library/text.h"
#include "runtime/support/operator.h"

namespace brevant::xkernel {

namespace {

// Builds the markers that stand for items in a format, and hands a format's file name and its item
// rows to the installed editor. That editor is one function shared by the whole program:
// set_letter_format_editor swaps it and returns the previous one, and xEditFmt calls it. A browsed
// row becomes a marker through selitem, which passes its code and length to item_marker.
LetterFormatEditor& editor() {
  static LetterFormatEditor e;
  return e;
}

}  // namespace

std::string item_marker(const Value& code, const Value& length, bool always) {
  long len = static_cast<long>(length.number().to_integer());
  std::string text = code.is_text() ? rtrim_blanks(code.text()) : plain_text(code);
  std::string inside;
  if (len >= 4) {
    // The two brackets take the other two places: length 10 leaves 8, so NOMBRE gets two blanks,
    // and length 6 leaves 4, so DIRECCION becomes DIRE.
    size_t width = static_cast<size_t>(len - 2);
    inside = left_chars(text, width);
    inside += std::string(width - char_count(inside), ' ');
  } else {
    inside = trim_blanks(text);
  }
  return always ? "[" + inside + "]" : "(" + inside + ")";
}

std::optional<std::string> selitem(const ResultCursor& items, std::optional<size_t> row, char answer) {
  if (!row || *row >= items.row_count() || items.columns().size() < 4) return std::nullopt;
  const auto& r = items.row(*row);
  return item_marker(r[0], r[3], answer == 'S' || answer == 's');
}

std::string format_file(const std::string& format) { return trim_blanks(format) + ".fmt"; }

LetterFormatEditor set_letter_format_editor(LetterFormatEditor e) { return std::exchange(editor(), std::move(e)); }

bool xEditFmt(const std::string& format, const std::string& item_table) {
  std::optional<ResultCursor> items = select_table(item_table, "codigo");
  if (!items) {
    op().message_box("No se pudo traer la información", "xEditFmt", Icon::Stop, Buttons::Ok, Answer::Ok);
    return false;
  }
  // With no editor installed nothing opens and the answer is still true.
  if (editor()) editor()(format_file(format), *items);
  return true;
}

}  // namespace brevant::xkernel
