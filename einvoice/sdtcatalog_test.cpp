// Type descriptions: what a faulty description reports, and that it adds
// nothing.
#include "einvoice/sdtcatalog.h"

#include <gtest/gtest.h>

namespace brevant::einvoice {
namespace {

// Feeds short descriptions to sdt_add_description and checks the shared catalogue before and
// after. The faulty ones must report something and leave both the classes and the row count as
// they were. The sound one is then followed from its text to the columns of its rows. Added types
// stay for the rest of the process, so each test uses names of its own starting with cat_.
struct FaultCase {
  const char* what;
  const char* text;
  const char* class_left_out;
};

TEST(SdtDescription, FaultyDescriptionsAreReportedAndAddNothing) {
  const FaultCase cases[] = {
      {"unknown child class", "class cat_A A - cat-a\n  b object cat_Missing B\n", "cat_A"},
      {"unknown item class", "class cat_B B - cat-b\n  xs list cat_Missing X\n", "cat_B"},
      {"class given twice", "class cat_C C - cat-c1\nclass CAT_c C - cat-c2\n", "cat_C"},
      {"id of a built-in class", "class cat_D D - 5cf62a17-178d-4e88-b2c0-9cf605d79da8\n", "cat_D"},
      {"unknown namespace", "class cat_E E nowhere cat-e\n", "cat_E"},
      {"unknown member kind", "class cat_F F - cat-f\n  x integer X\n", "cat_F"},
      {"member given twice", "class cat_G G - cat-g\n  x text X\n  X number Y\n", "cat_G"},
      {"member outside a class", "  x text X\nclass cat_H H - cat-h\n", "cat_H"},
      {"object without element", "class cat_I I - cat-i\n  x object cat_I\n", "cat_I"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t rows_before = _sdtdata().size();
    EXPECT_FALSE(sdt_add_description(c.text).empty());
    // The class line is sound in some cases, such as cat_H after a stray member, and still must
    // not be added.
    EXPECT_EQ(sdt_find_class(c.class_left_out), nullptr);
    EXPECT_EQ(_sdtdata().size(), rows_before);
  }
}

TEST(SdtDescription, RowsCarryTheColumnsTheRuntimeReads) {
  ASSERT_TRUE(sdt_add_description("namespace n urn:n\n"
                                  "class cat_Item Item - cat-item\n"
                                  "  code text Code\n"
                                  "class cat_Holder Holder n cat-holder   # a comment\n"
                                  "  Amount number Amount always\n"
                                  "  items list cat_Item Item Items\n"
                                  "  tags list text Tag\n"
                                  "  hidden text Hidden norow\n"
                                  "  quiet text -\n"
                                  "  row ghost Ghost\n")
                  .empty());
  // Asked for in capitals, found although declared as cat_Holder.
  const ClassDef* holder = sdt_find_class("CAT_HOLDER");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->xmlnspace, "urn:n");
  // amount, items, tags, hidden and quiet; ghost is a row without a member.
  ASSERT_EQ(holder->members.size(), 5u);
  EXPECT_EQ(holder->members[0].name, "amount");

  std::vector<SdtRow> rows;
  // The table also holds the rows of other types, so those of this class are picked by its type
  // id.
  for (const SdtRow& r : _sdtdata())
    if (r.padre == "cat-holder") rows.push_back(r);
  ASSERT_EQ(rows.size(), 5u);  // no row for the norow member
  EXPECT_EQ(rows[0].type, "N");
  EXPECT_EQ(rows[0].write_empty, 1);
  EXPECT_EQ(rows[1].collection, 1);
  EXPECT_EQ(rows[1].type, "sdt:cat_Item");
  EXPECT_EQ(rows[1].item_name, "Item");
  EXPECT_EQ(rows[1].xml_name, "Items");
  // A list of plain text has no item class, so its type is that of a text member.
  EXPECT_EQ(rows[2].type, "C");
  EXPECT_EQ(rows[2].xml_name, "Tag");
  EXPECT_EQ(rows[3].member, "quiet");
  // "-" leaves the row in place with an empty element name, unlike norow, which drops the row.
  EXPECT_EQ(rows[3].xml_name, "");
  EXPECT_EQ(rows[4].member, "ghost");
}

}  // namespace
}  // namespace brevant::einvoice
