// The grid's row store: rows appended and deleted, the visiting order of a
// sort and the pointer through it, fields found by name, tables by alias.
#include "runtime/forms/model/qvworktable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace brevant;

namespace {

// A table of a code, an amount, a date and a mark, with rows (code,
// amount) in that order.
QVWorkTable table_of(const std::vector<std::pair<std::string, int>>& rows) {
  QVWorkTable t({{"codigo", 'C', 4}, {"importe", 'N', 12, 2}, {"fecha", 'D', 8}, {"marca", 'L', 1}});
  for (const auto& [code, amount] : rows) {
    t.append();
    t.set("codigo", code);
    t.set("importe", Decimal(amount));
  }
  return t;
}

// The codes of the live rows in visiting order.
std::string codes(const QVWorkTable& t) {
  std::string out;
  for (int p = 1; p <= t.live_count(); ++p) out += std::get<std::string>(t.cell(p, 0)) + ",";
  return out;
}

TEST(WorkTable, AnAppendedRowIsBlankAndCurrent) {
  QVWorkTable t = table_of({{"A", 1}});
  t.append();
  EXPECT_EQ(t.reccount(), 2);
  EXPECT_EQ(t.recno(), 2);
  EXPECT_EQ(std::get<std::string>(t.get("codigo")), "    ");  // padded to its width
  EXPECT_EQ(std::get<Decimal>(t.get("importe")), Decimal(0));
  EXPECT_EQ(std::get<Date>(t.get("fecha")), Date());
  EXPECT_FALSE(std::get<bool>(t.get("marca")));
}

TEST(WorkTable, ADeletedRowIsHiddenButStillCounted) {
  QVWorkTable t = table_of({{"A", 1}, {"B", 2}, {"C", 3}});
  t.go_position(2);
  t.delete_current();
  EXPECT_TRUE(t.eof());
  EXPECT_EQ(t.reccount(), 3);
  EXPECT_EQ(t.live_count(), 2);
  EXPECT_TRUE(t.deleted(2));
  EXPECT_FALSE(t.deleted(3));
  EXPECT_EQ(codes(t), "A,C,");
  t.go_recno(2);  // a deleted row: the end
  EXPECT_TRUE(t.eof());
  t.go_recno(3);
  EXPECT_EQ(t.position(), 2);
  t.zap();
  EXPECT_EQ(t.reccount(), 0);
  EXPECT_TRUE(t.eof());
}

TEST(WorkTable, OrderOfTheLiveRows) {
  const std::string long_a = std::string(100, 'x') + "b", long_b = std::string(100, 'x') + "a";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> rows;
    std::string field;
    bool descending;
    std::string expected;
  };
  const Case cases[] = {
      {"by amount", {{"A", 3}, {"B", 1}, {"C", 2}}, "importe", false, "B,C,A,"},
      {"descending", {{"A", 3}, {"B", 1}, {"C", 2}}, "IMPORTE", true, "A,C,B,"},
      {"ties keep append order", {{"A", 1}, {"B", 0}, {"C", 1}}, "importe", true, "A,C,B,"},
      {"no field: append order", {{"B", 2}, {"A", 1}}, "", false, "B,A,"},
  };
  for (const Case& c : cases) {
    QVWorkTable t = table_of(c.rows);
    t.set_order(c.field, c.descending);
    EXPECT_EQ(codes(t), c.expected) << c.name;
  }
  // Texts sort on their first 100 characters only.
  QVWorkTable t({{"texto", 'M'}});
  for (const std::string& s : {long_a, long_b}) {
    t.append();
    t.set(0, s);
  }
  t.set_order("texto", false);
  EXPECT_EQ(std::get<std::string>(t.cell(1, 0)), long_a);
}

TEST(WorkTable, TheOrderFollowsWritesAndThePointerKeepsItsRow) {
  QVWorkTable t = table_of({{"A", 3}, {"B", 1}});
  t.go_recno(1);
  t.set_order("importe", false);
  EXPECT_EQ(t.recno(), 1);  // the row it stood on, now second
  EXPECT_EQ(t.position(), 2);
  t.append();  // a new row takes its place once its sort field is written
  t.set("codigo", std::string("C"));
  t.set("importe", Decimal(2));
  EXPECT_EQ(codes(t), "B,C,A,");
  EXPECT_EQ(t.position(), 2);
  t.set_order("", false);
  EXPECT_EQ(codes(t), "A,B,C,");
  EXPECT_EQ(t.recno(), 3);
}

TEST(WorkTable, FieldsByNameAndThePointerWithinItsRows) {
  QVWorkTable t = table_of({{"A", 1}, {"B", 2}});
  EXPECT_EQ(t.field_index(" Importe "), 1);
  EXPECT_EQ(t.field_index("nada"), -1);
  t.go_top();
  t.set("nada", std::string("X"));  // no such field: nothing written
  EXPECT_EQ(codes(t), "A,B,");
  EXPECT_TRUE(std::get<std::string>(t.get("nada")).empty());
  t.skip(-5);
  EXPECT_EQ(t.position(), 1);
  t.skip(5);
  EXPECT_TRUE(t.eof());
  EXPECT_EQ(t.recno(), 3);
  t.go_position(3);
  EXPECT_TRUE(t.eof());
  t.go_bottom();
  EXPECT_EQ(std::get<std::string>(t.get(0)), "B");
}

TEST(WorkTable, AnAliasAdoptsTheTableWhileItIsOpen) {
  const std::string alias = qv_work_table_name();
  ASSERT_EQ(alias.size(), 8u);
  EXPECT_NE(alias, qv_work_table_name());
  auto first = qv_open_work_table(alias, {{"a", 'C', 1}});
  std::string lower = alias;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  auto same = qv_open_work_table(lower, {{"b", 'C', 1}});  // the alias in any case
  EXPECT_EQ(first, same);
  EXPECT_EQ(same->field_index("a"), 0);
  first.reset();
  same.reset();
  auto fresh = qv_open_work_table(alias, {{"b", 'C', 1}});
  EXPECT_EQ(fresh->field_index("b"), 0);
  // Another window's alias of the same name is another table.
  int window = 0;
  auto other = qv_open_work_table(alias, {{"c", 'C', 1}}, &window);
  EXPECT_NE(other, fresh);
  EXPECT_EQ(other, qv_open_work_table(alias, {{"d", 'C', 1}}, &window));
}


// An alias finds the open table of the window that opened or adopted it
// last; the current table is the open one opened or adopted last; a table
// closed since is found by neither.
TEST(WorkTable, TheTableOpenUnderAnAliasAndTheCurrentOne) {
  const std::string alias = qv_work_table_name();
  int first_window = 0, second_window = 0;
  auto first = qv_open_work_table(alias, {{"a", 'C', 1}}, &first_window);
  auto second = qv_open_work_table(alias, {{"a", 'C', 1}}, &second_window);
  auto other = qv_open_work_table(qv_work_table_name(), {{"a", 'C', 1}});
  EXPECT_EQ(qv_find_work_table(" " + alias + " "), second);
  EXPECT_EQ(qv_current_work_table(), other);
  qv_open_work_table(alias, {}, &first_window);  // the first window's adopted again
  EXPECT_EQ(qv_find_work_table(alias), first);
  EXPECT_EQ(qv_current_work_table(), first);
  first.reset();
  EXPECT_EQ(qv_find_work_table(alias), second);
  EXPECT_EQ(qv_current_work_table(), other);  // the one used last before it
  second.reset();
  EXPECT_EQ(qv_find_work_table(alias), nullptr);
  EXPECT_EQ(qv_find_work_table(""), nullptr);
}

}  // namespace
