// The schema object runtime over small types of its own: writing rules,
// reading rules, collections, emptiness, copying and name rules.
#include "einvoice/xsdt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "einvoice/xbye.h"
#include "runtime/support/xmlwriter.h"
#include "testing/common/unique_name.h"

namespace brevant::einvoice {
namespace {

// Rows of the description that the tests lean on: "always" marks a member written even when empty,
// "norow" a member without a metadata row, "row" a metadata row without a member, and "-" a row
// without an element name. A list names its item element first and then, if it differs, the
// wrapper: wrapped gives Entries around each Entry. Changing a line here changes expected texts
// and the row count in NameRules.
const char* const k_test_types = R"(
namespace t urn:test
class tst_Root Root t tst-root
  version    text   version
  nro        number Nro
  nrointerno text   NroInterno
  name       text   Name
  leaf       object tst_Leaf Leaf
  items      list   tst_Leaf Item
  wrapped    list   tst_Leaf Entry Entries
  signature  text   SIGNATURE
  quiet      text   -
  hidden     text   Hidden norow
  row ghost Ghost
class tst_Leaf Leaf - tst-leaf
  code text   Code
  qty  number Qty always
  note text   Note always
  ver  text   Version
  sv   text   SignatureValue
class tst_Flags Flags - tst-flags
  amount number Amount always
  label  text   Label always
  inner  object tst_Leaf Inner
class tst_Bare Bare - tst-bare
  entries list tst_Leaf Entry norow
class tst_Plain Plain - tst-plain
  day   text Day
  stamp text Stamp
  ok    text Ok
  tags  list text Tag
)";

// The declaration ends in CR LF, while everything after it is expected on one line with no
// indentation.
const std::string k_decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

class Runtime : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A function-local static is initialised once per process, so the description is not added a
    // second time when gtest repeats the suite.
    static const bool added = [] {
      auto faults = sdt_add_description(k_test_types);
      // front() on an empty vector is undefined, hence the second test of empty() while the
      // failure message is built.
      EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front());
      xBye();  // the next object reloads the metadata with these rows
      return true;
    }();
    (void)added;
  }
  static std::unique_ptr<xsdt> make(const char* cls) {
    auto o = xsdt::create(cls);
    // ASSERT_TRUE returns without a value and so can't be used in a function that returns a
    // pointer. An unknown class is reported here, and the caller still receives nullptr.
    EXPECT_TRUE(o) << cls;
    return o;
  }
  // Only code is filled, so such an item is written as Code followed by Qty 0: the flagged number
  // shows, the flagged but blank Note does not.
  static std::unique_ptr<xsdt> leaf(const char* code) {
    auto l = make("tst_Leaf");
    l->set("code", code);
    return l;
  }
  std::string write_file(const std::string& text) {
    // gtest builds a new fixture for each test, so files_ starts at 0 each time; the counter
    // separates the files within one test and the suffix is there to separate the rest.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("einvoice_rt_" + brevant::testing::unique_suffix() + "_" + std::to_string(++files_) + ".xml"))
                           .string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test reads it. Binary mode keeps the CR LF of the declaration as it is.
    std::ofstream(path, std::ios::binary) << text;
    paths_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const auto& p : paths_) std::remove(p.c_str());
  }
  int files_ = 0;
  std::vector<std::string> paths_;
};

TEST_F(Runtime, EmptyRootGivesDeclarationAndRootElementOnly) {
  // A version member gives its attribute even while blank, as in version="", and a type described
  // with "-" for its namespace still gets xmlns="".
  struct Case {
    const char* cls;
    std::string xml;
  } cases[] = {
      {"tst_Root", k_decl + "<Root version=\"\" xmlns=\"urn:test\"></Root>"},
      // No member version: no attribute; the namespace attribute always.
      {"tst_Bare", k_decl + "<Bare xmlns=\"\"></Bare>"},
      // Members flagged to be written when empty show at the first level.
      {"tst_Leaf", k_decl + "<Leaf xmlns=\"\"><Qty>0</Qty><Note></Note></Leaf>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    EXPECT_EQ(make(c.cls)->toXml(), c.xml);
  }
}

TEST_F(Runtime, WhichValuesAreWritten) {
  struct Case {
    const char* what;
    std::function<void(xsdt&)> fill;
    std::string inner;  // what stands inside <Root ...> ... </Root>
  } cases[] = {
      {"number 0 left out", [](xsdt& r) { r.set("nro", 0); }, ""},
      {"number written", [](xsdt& r) { r.set("nro", SdtValue(Decimal::from_text("12.50"))); }, "<Nro>12.5</Nro>"},
      {"blank text left out", [](xsdt& r) { r.set("name", "   "); }, ""},
      {"text kept as it is, escaped", [](xsdt& r) { r.set("name", " a <b> & c "); },
       "<Name> a &lt;b&gt; &amp; c </Name>"},
      {"empty nested object left out although a member is flagged", [](xsdt&) {}, ""},
      {"nested object: flagged number yes, flagged blank text no",
       [](xsdt& r) { r.child("leaf")->set("code", "A"); },
       "<Leaf><Code>A</Code><Qty>0</Qty></Leaf>"},
      {"Version and SIGNATURE rows never written, SignatureValue is",
       [](xsdt& r) {
         // Both names are compared whole: SIGNATURE is held back while SignatureValue, which
         // begins with the same letters, is written. Filling sv also makes the leaf non-empty,
         // which is why its flagged Qty appears.
         r.set("signature", "sig");
         r.child("leaf")->set("ver", "9");
         r.child("leaf")->set("sv", "val");
       },
       "<Leaf><Qty>0</Qty><SignatureValue>val</SignatureValue></Leaf>"},
      {"rows without element and members without row are not written",
       [](xsdt& r) {
         // The two members fail for opposite reasons: quiet has a row but no element name, hidden
         // has no row that could name its element.
         r.set("quiet", "q");
         r.set("hidden", "h");
       },
       ""},
      {"items stand directly in the parent under the list's name",
       [](xsdt& r) {
         auto l = leaf("1");
         // A name set by the caller beforehand does not survive add(), which puts the collection's
         // Item in its place.
         l->_xmlname = "Whatever";
         r.list("items")->add(std::move(l));
         r.list("items")->add(leaf("2"));
       },
       "<Item><Code>1</Code><Qty>0</Qty></Item><Item><Code>2</Code><Qty>0</Qty></Item>"},
      {"a list with another element name is wrapped",
       [](xsdt& r) { r.list("wrapped")->add(leaf("w")); },
       "<Entries><Entry><Code>w</Code><Qty>0</Qty></Entry></Entries>"},
      {"an empty list leaves out its wrapper", [](xsdt& r) { r.list("wrapped")->add(leaf("x")); r.list("wrapped")->remove(); },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a new object with only version filled, so anything between the root
    // tags comes from the case's own fill.
    auto root = make("tst_Root");
    root->set("version", "1.0");
    c.fill(*root);
    EXPECT_EQ(root->toXml(), k_decl + "<Root version=\"1.0\" xmlns=\"urn:test\">" + c.inner + "</Root>");
  }
}

// A member XML can't carry fails the whole document, wherever it stands:
// the builder gives no text and the writer's error code as its own, and a
// later good document is written again.
TEST_F(Runtime, AMemberXmlCantCarryFailsTheDocument) {
  // The characters 0x01, 0x0b and 0x1b lie outside the range XML 1.0 allows, even as character
  // references, and the byte 0xff can't occur in UTF-8. Each case puts one of them at a different
  // depth of the object tree.
  struct Case {
    const char* what;
    std::function<void(xsdt&)> fill;
  } cases[] = {
      {"a text member", [](xsdt& r) { r.set("name", "Cliente\x01S.A."); }},
      {"the version attribute", [](xsdt& r) { r.set("version", "1\x1b"); }},
      {"a nested object's member", [](xsdt& r) { r.child("leaf")->set("code", "A\x0b"); }},
      {"an item of a list", [](xsdt& r) { r.list("wrapped")->add(leaf("\x7f\xff")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = make("tst_Root");
    c.fill(*root);
    EXPECT_EQ(root->toXml(), "");
    EXPECT_EQ(root->errorcode(), QVXMLWriter::k_text);
    // toString fails in the version case too, because it writes the version attribute just as
    // toXml does.
    EXPECT_EQ(root->toString(), "");
    EXPECT_EQ(root->errorcode(), QVXMLWriter::k_text);
    // Clear drops the refused text wherever it stood, nested objects and lists included, so the
    // next toXml succeeds and sets the error code back to 0.
    root->Clear();
    EXPECT_EQ(root->toXml(), k_decl + "<Root version=\"\" xmlns=\"urn:test\"></Root>");
    EXPECT_EQ(root->errorcode(), 0);
  }
  auto root = make("tst_Root");
  root->list("wrapped")->add(leaf("\x02"));
  // A collection written on its own keeps its own error code; here the root is never written at
  // all.
  EXPECT_EQ(root->list("wrapped")->toString(), "");
  EXPECT_EQ(root->list("wrapped")->errorcode(), QVXMLWriter::k_text);
}

// toXml writes flagged members of the outermost object even when blank, so Label keeps its two
// spaces. toString follows the rule for nested objects: a flagged number is written as 0, a blank
// text is dropped. Inner is empty and left out by both, although tst_Leaf has flagged members.
TEST_F(Runtime, FlagsAtTheFirstLevelAndInsideDiffer) {
  auto flags = make("tst_Flags");
  flags->set("label", "  ");
  EXPECT_EQ(flags->toXml(), k_decl + "<Flags xmlns=\"\"><Amount>0</Amount><Label>  </Label></Flags>");
  EXPECT_EQ(flags->toString(), "<Flags><Amount>0</Amount></Flags>");
}

TEST_F(Runtime, ItemTakesTheListsElementName) {
  auto root = make("tst_Root");
  auto l = leaf("a");
  EXPECT_EQ(l->_xmlname, "Leaf");
  // Ownership moves into the collection here, so the renamed object can only be reached through
  // object(1) afterwards; slots count from 1.
  root->list("wrapped")->add(std::move(l));
  EXPECT_EQ(root->list("wrapped")->object(1)->_xmlname, "Entry");
}

TEST_F(Runtime, ReadingMatchesLocalNamesWithCase) {
  struct Case {
    const char* what;
    const char* body;
    long nro;
    const char* nrointerno;
    const char* name;
  } cases[] = {
      {"prefixed element fills by local name", "<p:Nro xmlns:p=\"urn:other\">7</p:Nro>", 7, "", "keep"},
      {"a longer name is another element", "<NroInterno>8</NroInterno>", 3, "8", "keep"},
      {"case counts", "<nro>9</nro><NAME>x</NAME>", 3, "", "keep"},
      {"empty element leaves values", "<Nro></Nro><Name/>", 3, "", "keep"},
      {"blank element leaves values", "<Nro>  </Nro><Name>   </Name>", 3, "", "keep"},
      {"text taken whole", "<Name>  x  y </Name>", 3, "", "  x  y "},
      {"leading number", "<Nro>12abc</Nro>", 12, "", "keep"},
      {"no leading number gives 0", "<Nro>abc</Nro>", 0, "", "keep"},
      {"unknown children ignored", "<Other><Nro>5</Nro></Other>", 3, "", "keep"},
      {"rows without element are not read, nor members without row", "<Hidden>h</Hidden><quiet>q</quiet>", 3, "",
       "keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = make("tst_Root");
    // The values 3 and "keep" are set before reading, which tells an element that was ignored (3
    // stays) from one read as zero (Nro with "abc" gives 0).
    root->set("nro", 3);
    root->set("name", "keep");
    ASSERT_TRUE(root->FromXml(write_file(std::string("<Root xmlns=\"urn:test\">") + c.body + "</Root>")));
    EXPECT_EQ(root->number("nro"), Decimal(c.nro));
    EXPECT_EQ(root->text("nrointerno"), c.nrointerno);
    EXPECT_EQ(root->text("name"), c.name);
    EXPECT_EQ(root->text("hidden"), "");
    EXPECT_EQ(root->text("quiet"), "");
  }
  auto root = make("tst_Root");
  // The root element carries no namespace here, unlike in the cases above, and its children are
  // read all the same.
  ASSERT_TRUE(root->FromXml(write_file("<Root><Nro>-12.375</Nro></Root>")));
  EXPECT_EQ(root->number("nro"), Decimal::from_text("-12.375"));
}

TEST_F(Runtime, ReadingAppendsAndKeepsWhatTheDocumentLacks) {
  auto root = make("tst_Root");
  root->set("version", "1.0");
  root->set("name", "n");
  root->list("items")->add(leaf("i1"));
  root->list("wrapped")->add(leaf("w1"));
  root->list("wrapped")->add(leaf("w2"));
  // nro is still 0 in this object, so the file has no Nro element; that is what lets the 4 set on
  // the reading side survive below.
  std::string path = write_file(root->toXml());

  auto back = make("tst_Root");
  back->set("nro", 4);
  ASSERT_TRUE(back->FromXml(path));
  EXPECT_EQ(back->text("version"), "1.0");
  EXPECT_EQ(back->number("nro"), Decimal(4));
  ASSERT_EQ(back->list("items")->count(), 1);
  EXPECT_EQ(back->list("items")->object(1)->text("code"), "i1");
  // The wrapped items come back one by one, not as one item of the wrapper.
  ASSERT_EQ(back->list("wrapped")->count(), 2);
  EXPECT_EQ(back->list("wrapped")->object(2)->text("code"), "w2");
  EXPECT_EQ(back->list("wrapped")->object(2)->_xmlname, "Entry");

  // Reading a second time does not empty the lists first: items goes from 1 to 2 and wrapped from
  // 2 to 4. Call Clear before reading into a used object when the old items must go.
  ASSERT_TRUE(back->FromXml(path));
  EXPECT_EQ(back->list("items")->count(), 2);
  EXPECT_EQ(back->list("wrapped")->count(), 4);
}

TEST_F(Runtime, FilesThatDoNotLoad) {
  auto root = make("tst_Root");
  root->set("name", "keep");
  EXPECT_FALSE(root->FromXml("/nonexistent/einvoice/none.xml"));
  EXPECT_FALSE(root->FromXml(""));
  // The result only tells whether something exists at the path, so this broken file gives true, as
  // does the directory in the next line. FromXmlText has no path to check and reports the failed
  // load itself.
  EXPECT_TRUE(root->FromXml(write_file("<Root><Name>x</Name>")));  // not well formed
  EXPECT_TRUE(root->FromXml(std::filesystem::temp_directory_path().string()));
  EXPECT_FALSE(root->FromXmlText("<Root><Name>x"));
  // None of the failed loads may leave a partial result: the x inside the broken documents must
  // not replace the earlier value.
  EXPECT_EQ(root->text("name"), "keep");
}

TEST_F(Runtime, ReaderExpandsNoEntitiesAndLoadsNothing) {
  std::string secret = write_file("SECRET");
  auto root = make("tst_Root");
  // Neither the internal entity e nor the external entity f adds anything to the text, while the
  // predefined &amp; is still resolved: a, nothing, nothing, b, & gives "ab&".
  ASSERT_TRUE(root->FromXml(write_file("<!DOCTYPE Root [<!ENTITY e \"boom\"><!ENTITY f SYSTEM \"file://" + secret +
                                       "\">]><Root><Name>a&e;&f;b&amp;</Name></Root>")));
  EXPECT_EQ(root->text("name"), "ab&");
}

TEST_F(Runtime, OversizedTextIsNotRead) {
  std::string xml = "<Root><Name>x</Name>";
  // Each comment is 1 MiB plus 7 characters of markup. Starting from 20 characters, the loop adds
  // 64 of them: 63 leave the text just under the limit of 67108864 bytes, the 64th takes it past.
  std::string comment = "<!--" + std::string(1024 * 1024, 'c') + "-->";
  while (xml.size() <= k_sdt_max_xml_bytes) xml += comment;
  // The closing tag makes the document well formed, so its size is the reason left for the false
  // result.
  xml += "</Root>";
  auto root = make("tst_Root");
  EXPECT_FALSE(root->FromXmlText(xml));
  EXPECT_EQ(root->text("name"), "");
}

TEST_F(Runtime, CollectionRemovalAndGrowth) {
  struct Case {
    const char* what;
    int adds;
    // The removals run in order on the same collection. For {2, 3} slot 2 becomes a hole, then
    // removing slot 3 lowers the count from 3 to 2 and stops there, although slot 2 is empty as
    // well.
    std::vector<long> removes;  // 0: remove()
    long count;
    std::vector<long> holes;
    const char* codes;  // items written, in order
  } cases[] = {
      {"remove() drops the last", 3, {0}, 2, {3}, "12"},
      {"remove(2) leaves a counted hole", 3, {2}, 3, {2}, "13"},
      {"remove(count) shortens by one only", 3, {2, 3}, 2, {2, 3}, "1"},
      {"out of range is nothing", 3, {5, -1}, 3, {}, "123"},
      {"empty stays empty", 0, {0}, 0, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sdtCollection coll;
    coll._xmlname = "Item";
    for (int i = 1; i <= c.adds; ++i) coll.add(leaf(std::to_string(i).c_str()));
    for (long r : c.removes) r == 0 ? coll.remove() : coll.remove(r);
    EXPECT_EQ(coll.count(), c.count);
    // Item may be asked for a slot beyond the count, such as 3 when only 2 are in use, and answers
    // with a hole.
    for (long h : c.holes) EXPECT_TRUE(std::holds_alternative<std::monostate>(coll.Item(h))) << h;
    std::string expected;
    // Each character of codes stands for one item, so "13" expects the elements of items 1 and 3
    // with nothing in between for the hole.
    for (const char* p = c.codes; *p; ++p) expected += std::string("<Item><Code>") + *p + "</Code><Qty>0</Qty></Item>";
    EXPECT_EQ(coll.toString(), expected);
    EXPECT_EQ(coll.esNulo(), c.count == 0);
  }

  sdtCollection big;
  // Capacity grows in steps of 1000 and only when a slot is needed: the 1000th value still fits,
  // the 1001st raises it to 2000, and clear() does not give it back.
  for (int i = 0; i < 1000; ++i) big.add(SdtValue(std::string("x")));
  EXPECT_EQ(big._tope(), 1000);
  big.add(SdtValue(std::string("y")));
  EXPECT_EQ(big._tope(), 2000);
  EXPECT_EQ(big.count(), 1001);
  EXPECT_EQ(std::get<std::string>(big.Item(1001)), "y");
  big.clear();
  EXPECT_EQ(big.count(), 0);
  EXPECT_EQ(big._tope(), 2000);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(big.Item(1)));
}

TEST_F(Runtime, CollectionOfHolesIsStillNotEmpty) {
  sdtCollection coll;
  coll.add(leaf("a"));
  coll.add(leaf("b"));
  coll.remove(1);
  EXPECT_EQ(coll.count(), 2);
  EXPECT_FALSE(coll.esNulo());
  // Slot 2 is the last one in use, so the count drops to 1, but that remaining slot is the hole
  // made before. Emptiness goes by the count, not by content, so the collection is not empty and
  // yet writes nothing.
  coll.remove(2);
  EXPECT_EQ(coll.count(), 1);
  EXPECT_FALSE(coll.esNulo());
  EXPECT_EQ(coll.toString(), "");
}

TEST_F(Runtime, Emptiness) {
  // set() replaces the held value together with its kind, so the text member name can come to hold
  // a logical value; logical values do not count as content. Version and signature do count,
  // although neither is written as a child element.
  struct Case {
    const char* what;
    std::function<void(xsdt&)> fill;
    bool empty;
  } cases[] = {
      {"new", [](xsdt&) {}, true},
      {"only version", [](xsdt& r) { r.set("version", "1"); }, false},
      {"only the signature", [](xsdt& r) { r.set("signature", "s"); }, false},
      {"blank text", [](xsdt& r) { r.set("name", "  "); }, true},
      {"a number", [](xsdt& r) { r.set("nro", 1); }, false},
      {"a logical value", [](xsdt& r) { r.set("name", SdtValue(true)); }, true},
      {"an empty nested object", [](xsdt& r) { r.child("leaf")->set("note", " "); }, true},
      {"a filled nested object", [](xsdt& r) { r.child("leaf")->set("code", "c"); }, false},
      {"a list of one hole", [](xsdt& r) { r.list("items")->add(leaf("a")); r.list("items")->add(leaf("b")); r.list("items")->remove(1); }, false},
      {"member without row", [](xsdt& r) { r.set("hidden", "h"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = make("tst_Root");
    c.fill(*root);
    EXPECT_EQ(root->esNulo(), c.empty);
  }
}

TEST_F(Runtime, TypeWithoutRowsStandsForItsFirstList) {
  auto bare = make("tst_Bare");
  // The only member of tst_Bare is marked norow, so the type has no rows at all. Emptiness and
  // output then come from its first list, whose items stand directly inside the element.
  EXPECT_EQ(bare->_lastrec(), 0u);
  EXPECT_TRUE(bare->esNulo());
  EXPECT_EQ(bare->toString(), "<Bare></Bare>");
  bare->list("entries")->add(leaf("e"));
  EXPECT_FALSE(bare->esNulo());
  EXPECT_EQ(bare->toString(), "<Bare><Entry><Code>e</Code><Qty>0</Qty></Entry></Bare>");
}

TEST_F(Runtime, DatesAndLogicalValues) {
  auto p = make("tst_Plain");
  // The members are described as text, but the kind follows the value assigned, so day becomes a
  // date from here on.
  p->set("day", SdtValue(Date(2013, 5, 20)));
  p->set("stamp", SdtValue(DateTime(Date(2013, 5, 20), 14, 30, 15)));
  p->set("ok", SdtValue(true));
  EXPECT_EQ(p->kind("day"), SdtKind::date);
  // Dates are written with slashes and times without seconds, so 14:30:15 comes out as 14:30. The
  // logical value is not written at all.
  EXPECT_EQ(p->toString(), "<Plain><Day>2013/05/20</Day><Stamp>2013/05/20 14:30</Stamp></Plain>");
  p->set("day", SdtValue(Date()));
  // An empty date still gives its element, with nothing inside, unlike a blank text, which is left
  // out.
  EXPECT_EQ(p->toString(), "<Plain><Day></Day><Stamp>2013/05/20 14:30</Stamp></Plain>");

  struct Case {
    const char* text;
    Date day;
  } cases[] = {
      {"2013-05-20", Date(2013, 5, 20)},
      {"2013/5/2", Date(2013, 5, 2)},
      {"20/05/2013", Date()},
      {"2013-02-30", Date()},
      {"2013-05-20x", Date()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto q = make("tst_Plain");
    // The reader parses by the kind a member already holds, so a date has to be put in first. The
    // year 2000 value also shows that text which is no date replaces the old value with an empty
    // date instead of keeping it.
    q->set("day", SdtValue(Date(2000, 1, 1)));
    q->set("stamp", SdtValue(DateTime()));
    ASSERT_TRUE(q->FromXmlText(std::string("<Plain><Day>") + c.text + "</Day><Stamp>" + c.text + " 08:05</Stamp></Plain>"));
    EXPECT_EQ(std::get<Date>(*q->value("day")), c.day);
    DateTime stamp = std::get<DateTime>(*q->value("stamp"));
    EXPECT_EQ(stamp.date, c.day);
    // Hour and minute are packed into one number, 8 * 100 + 5 = 805, and checked only where the
    // date part was readable.
    if (!c.day.empty()) {
      EXPECT_EQ(stamp.hour * 100 + stamp.minute, 805);
    }
  }
}

TEST_F(Runtime, ClearEmptiesEveryMemberWithARow) {
  auto root = make("tst_Root");
  root->set("version", "1");
  root->set("nro", 5);
  root->set("quiet", "q");
  root->set("hidden", "h");
  root->child("leaf")->set("code", "c");
  root->list("items")->add(leaf("a"));
  root->Clear();
  // hidden still holds "h" at this point; a member without a row does not count towards emptiness
  // either.
  EXPECT_TRUE(root->esNulo());
  EXPECT_EQ(root->text("version"), "");
  EXPECT_EQ(root->text("quiet"), "");  // a row, though not written
  EXPECT_EQ(root->text("hidden"), "h");  // no row: Clear does not know it
  EXPECT_EQ(root->child("leaf")->text("code"), "");
  EXPECT_EQ(root->list("items")->count(), 0);
}

TEST_F(Runtime, CopyToAppendsAndCloneCopies) {
  auto src = make("tst_Root");
  src->set("name", "n");
  src->child("leaf")->set("code", "c");
  src->list("items")->add(leaf("a"));
  src->list("items")->add(leaf("b"));
  src->list("items")->add(leaf("c"));
  // The source now holds a, a hole and c, with a count of 3. The copies below treat that hole
  // differently.
  src->list("items")->remove(2);

  auto copy = src->clone();
  EXPECT_EQ(copy->class_name(), "tst_Root");
  EXPECT_EQ(copy->toString(), src->toString());
  // clone keeps the hole and therefore the slot numbers, and its items are objects of their own,
  // not shared with the source.
  EXPECT_EQ(copy->list("items")->count(), 3);
  EXPECT_NE(copy->list("items")->object(1), src->list("items")->object(1));

  auto target = make("tst_Root");
  target->list("items")->add(leaf("t"));
  src->CopyTo(*target);
  // CopyTo passes over holes: t stays in slot 1, then a and c follow in slots 2 and 3. An item's
  // slot number can thus differ between source and target.
  ASSERT_EQ(target->list("items")->count(), 3);
  EXPECT_EQ(target->list("items")->object(1)->text("code"), "t");
  EXPECT_EQ(target->list("items")->object(3)->text("code"), "c");
  EXPECT_EQ(target->text("name"), "n");

  auto plain = make("tst_Plain");
  plain->list("tags")->add(SdtValue(std::string("x")));
  auto plain_target = make("tst_Plain");
  plain_target->list("tags")->add(SdtValue(std::string("kept")));
  plain->CopyTo(*plain_target);
  ASSERT_EQ(plain_target->list("tags")->count(), 2);
  EXPECT_EQ(std::get<std::string>(plain_target->list("tags")->Item(1)), "kept");
  EXPECT_EQ(std::get<std::string>(plain_target->list("tags")->Item(2)), "x");

  auto fresh = src->New();
  EXPECT_TRUE(fresh->esNulo());
  EXPECT_EQ(fresh->class_name(), "tst_Root");
}

TEST_F(Runtime, NameRules) {
  auto root = make("TST_ROOT");
  EXPECT_EQ(root->class_name(), "tst_Root");
  // Class names must match in full, apart from case; neither a shorter nor a longer name finds
  // tst_Root, and the same goes for the member name "nr" below.
  EXPECT_EQ(xsdt::create("tst_Roo"), nullptr);
  EXPECT_EQ(xsdt::create("tst_RootX"), nullptr);
  EXPECT_TRUE(root->set("NRO", 5));
  EXPECT_EQ(root->number("nro"), Decimal(5));
  EXPECT_FALSE(root->set("nr", 1));
  EXPECT_FALSE(root->set("leaf", "text"));  // objects are filled in place
  // A row alone does not make a member: ghost exists in the metadata only, so it counts among the
  // rows but can't be read or set.
  EXPECT_EQ(root->kind("ghost"), SdtKind::absent);
  EXPECT_EQ(root->kind("Leaf"), SdtKind::object);
  EXPECT_EQ(root->kind("items"), SdtKind::collection);
  // The row for a member the class lacks is fetched but passed over.
  EXPECT_EQ(root->_lastrec(), 10u);
}

TEST_F(Runtime, PlainValuesInListsAreWrittenAsElements) {
  auto p = make("tst_Plain");
  p->list("tags")->add(SdtValue(std::string("a&b")));
  // The list is described as text, yet a slot takes the value's own kind, so a number may stand
  // beside a text and is written in its text form.
  p->list("tags")->add(SdtValue(Decimal(3)));
  EXPECT_EQ(p->toString(), "<Plain><Tag>a&amp;b</Tag><Tag>3</Tag></Plain>");
}

}  // namespace
}  // namespace brevant::einvoice
