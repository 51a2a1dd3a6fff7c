// Letter-format markers and the editor's entry.
#include "library/letterfmt.h"

#include <gtest/gtest.h>

#include "testing/common/scripted_operator.h"

namespace brevant::xkernel {
namespace {

// Runs selitem over a table of codes, lengths and answers, and xEditFmt with an item table that
// cannot be read. The first test builds a one-row cursor for each case and needs no editor. The
// second installs an editor that only counts its calls, and a scripted operator that records the
// error box.
TEST(LetterFormat, MarkersAreAsWideAsThePrintedItem) {
  struct Case {
    Value code;
    int length;
    char answer;
    const char* marker;
  } cases[] = {{Value("NOMBRE"), 10, 'B', "(NOMBRE  )"},  {Value(7), 2, 'S', "[7]"},
               {Value("DIRECCION"), 6, 's', "[DIRE]"},    {Value("  12 "), 3, 'x', "(12)"},
               {Value("CP"), 4, 'S', "[CP]"},             {Value(123), 8, 'S', "[123   ]"}};
  for (const Case& c : cases) {
    // selitem reads the first and fourth columns, so the two between them are only fillers.
    ResultCursor items({{"codigo", 'C', 10, 0}, {"nombre", 'C', 10, 0}, {"x", 'C', 1, 0}, {"largo", 'N', 3, 0}});
    items.append({c.code, Value("n"), Value(""), Value(c.length)});
    EXPECT_EQ(selitem(items, 0, c.answer), std::optional<std::string>(c.marker)) << c.marker;
    EXPECT_EQ(selitem(items, std::nullopt, c.answer), std::nullopt);  // Esc in the browse
  }
  EXPECT_EQ(format_file("  carta "), "carta.fmt");
}

TEST(LetterFormat, AnItemTableThatCannotBeReadIsReportedAndNothingIsEdited) {
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  int opened = 0;
  auto old = set_letter_format_editor([&](const std::string&, const ResultCursor&) { ++opened; });
  EXPECT_FALSE(xEditFmt("carta", "items; drop table produc"));
  // The lambda refers to the local counter, so the earlier editor is put back before that counter
  // goes out of scope.
  set_letter_format_editor(old);
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(op->boxes().size(), 1u);
  EXPECT_EQ(op->boxes()[0].text, "No se pudo traer la información");
  EXPECT_EQ(op->boxes()[0].title, "xEditFmt");
  EXPECT_EQ(op->boxes()[0].icon, Icon::Stop);
}

}  // namespace
}  // namespace brevant::xkernel
