// Element text scans over small documents, and the ISO date-time text.
#include "library/elements.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brevant::xkernel {
namespace {

TEST(Elements, GettokenTable) {
  const std::string nested = "<r><a><a>x</a></a><a>y</a></r>";
  // The outer start tag carries attributes and the inner one does not, so the inner is not counted
  // as nested: element 1 ends at the first "</a>", and element 2 is the later "<a>z</a>", not the
  // inner one.
  const std::string forms = "<a k='1'><a>x</a></a><a>z</a>";
  struct Case {
    const std::string& text;
    const char* name;
    long n;
    const char* expected;
  } cases[] = {
      {nested, "a", 1, "<a><a>x</a></a>"},
      {nested, "a", 2, "<a>x</a>"},
      {nested, "a", 3, "<a>y</a>"},
      {nested, "a", 4, ""},
      {nested, "b", 1, ""},
      {nested, "r", 1, nested.c_str()},
      {forms, "a", 1, "<a k='1'><a>x</a>"},
      {forms, "a", 2, "<a>z</a>"},
  };
  // A failed expectation does not stop the loop, so the text and n are printed to tell which row
  // failed.
  for (const Case& c : cases) EXPECT_EQ(gettoken(c.text, c.name, c.n), c.expected) << c.text << " " << c.n;
}

// With too few end tags the result runs to the end of the text instead of coming back empty.
TEST(Elements, GettokenOfUnbalancedTextsEnds) {
  EXPECT_EQ(gettoken("<a>x", "a", 1), "<a>x");
  EXPECT_EQ(gettoken("<a><a>x</a>", "a", 1), "<a><a>x</a>");
}

TEST(Elements, GetValueTable) {
  struct Case {
    const char *element, *value;
  } cases[] = {
      {"<Fecha>2020</Fecha>", "2020"},
      {"<Fecha a='1'>2020</Fecha>", "a='1'>2020"},
      {"<a><a>x</a></a>", "<a>x</a>"},
      {"<e> con blancos </e>", " con blancos "},
      {"<e></e>", ""},
      {"", ""},
      {"sin etiquetas", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(getValue(c.element), c.value) << c.element;
}

TEST(Elements, GetEnvTokenCountsLevelsOutwards) {
  // The C with x='1' is closed before the key, so it does not enclose it: going outwards from K
  // there are x='3' and x='2', and level 3 finds nothing.
  const std::string doc = "<E v='1'><C x='1'><A>1</A></C><C x='2'><C x='3'><K>k</K></C></C></E>";
  EXPECT_EQ(getEnvToken(doc, "<K>", "C", 1), "<C x='3'><K>k</K></C>");
  EXPECT_EQ(getEnvToken(doc, "<K>", "C", 2), "<C x='2'><C x='3'><K>k</K></C></C>");
  EXPECT_EQ(getEnvToken(doc, "<K>", "C", 3), "");
  EXPECT_EQ(getEnvToken(doc, "<K>", "E", 1), doc);
  EXPECT_EQ(getEnvToken(doc, "<Z>", "C", 1), "");
  // A C without attributes is not recognised as an enclosing element, even though it does hold the
  // key.
  EXPECT_EQ(getEnvToken("<C>x<K>k</K></C>", "<K>", "C", 1), "");
}

TEST(Elements, GetEnvTokenFindsTheFiscalDocumentOfAKey) {
  const std::string doc =
      "<Envio><CFE version='1.0'><Tipo>111</Tipo>\n<Serie>A</Serie>\n<Nro>7</Nro></CFE>"
      "<CFE version='1.0'><Tipo>111</Tipo>\n<Serie>A</Serie>\n<Nro>8</Nro></CFE></Envio>";
  // Both documents share type and series, so only the whole key, line breaks included, singles out
  // number 8.
  const std::string key = "<Tipo>111</Tipo>\n<Serie>A</Serie>\n<Nro>8</Nro>";
  EXPECT_EQ(getEnvToken(doc, key, "CFE", 1), "<CFE version='1.0'>" + key + "</CFE>");
}

TEST(Elements, GetOutTokenTable) {
  // After "k" come "</C>", "</B>" and "</A>", so n = 1 to 3 widens the result by one element each
  // time and n = 4 has no end tag left.
  const std::string doc = "<A><B><C>k</C></B></A>";
  EXPECT_EQ(getOutToken(doc, "k", 1), "<C>k</C>");
  EXPECT_EQ(getOutToken(doc, "k", 2), "<B><C>k</C></B>");
  EXPECT_EQ(getOutToken(doc, "k", 3), doc);
  EXPECT_EQ(getOutToken(doc, "k", 4), "");
  EXPECT_EQ(getOutToken(doc, "z", 1), "");
}

TEST(Elements, GetNextTokenTakesTheNthOccurrence) {
  const std::string doc = "<L><I>k1</I><I>k2</I><I>k3</I></L>";
  EXPECT_EQ(getNextToken(doc, "k", 2, "I"), "<I>k2</I>");
  EXPECT_EQ(getNextToken(doc, "k", 3, "I"), "<I>k3</I>");
  EXPECT_EQ(getNextToken(doc, "k", 4, "I"), "");
}

// The tag need not be closed, and a blank may stand between the key and the opening quote.
TEST(Elements, GetInTokenTable) {
  struct Case {
    const char *text, *key, *expected;
  } cases[] = {
      {"<t a=\"x\" b=\"z\" c=\"w\">", "b=", "z"},
      {"<t b=\"z\"", "b=", "z"},
      {"<t b= \"z\">", "b=", "z"},
      {"<t a=\"x\">", "b=", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(getInToken(c.text, c.key), c.expected) << c.text;
}

TEST(Elements, Depth) {
  // "<a>" occurs twice and "<a " once; the larger count, 2, plus one gives 3.
  EXPECT_EQ(getDepth("<a><a>x</a></a><a k='1'>y</a>", "a"), 3);
  EXPECT_EQ(getDepth("<b/>", "a"), 1);
}

TEST(Elements, CleaningTable) {
  EXPECT_EQ(xCleanNS("<ns:Body><x/></ns:Body>", "Body"), "<Body><x/></Body>");
  // A start tag with attributes keeps its prefix while the end tag loses it.
  EXPECT_EQ(xCleanNS("<ns:Body a='1'>1</ns:Body>", "Body"), "<ns:Body a='1'>1</Body>");
  EXPECT_EQ(xCleanNS("sin:Body>", "Body"), "sin:Body>");
  EXPECT_EQ(xCleanPrefixes("<s:Envelope xmlns:s='u1'><s:Body>1</s:Body></s:Envelope>"),
            "<Envelope ='u1'><Body>1</Body></Envelope>");
  // Each declared prefix goes from the tags, and its declaration shrinks to the bare "='1'".
  EXPECT_EQ(xCleanPrefixes("<a:X xmlns:a='1' xmlns:b='2'><b:Y/></a:X>"), "<X ='1' ='2'><Y/></X>");
  EXPECT_EQ(xCleanPrefixes("<a xmlns:b"), "<a xmlns:b");
  // Each value is followed by one blank, and text after the last tag is dropped.
  EXPECT_EQ(xCleanTags("<a><b>uno</b><c>dos</c></a>tail"), "uno dos ");
  EXPECT_EQ(xCleanTags("sin marcas"), "");
}

TEST(Elements, IsoDateTable) {
  // Single-digit month, day, minute and second show the zero padding.
  DateTime t(Date(2024, 3, 5), 14, 7, 9);
  struct Case {
    long bias;
    const char* expected;
  } cases[] = {
      {180, "2024-03-05T14:07:09-03:00"},
      {0, "2024-03-05T14:07:09-00:00"},
      {-60, "2024-03-05T14:07:09+01:00"},
      {210, "2024-03-05T14:07:09-03:30"},
  };
  for (const Case& c : cases) EXPECT_EQ(iso_date_string(t, c.bias), c.expected) << c.bias;
}

TEST(Elements, IsoDateStringReadsTheClockAndTheZone) {
  auto previous = set_clock(std::make_shared<ManualClock>(DateTime(Date(2024, 3, 5), 14, 7, 9)));
  const char* tz = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer getenv returned.
  std::string saved = tz ? tz : "";
  setenv("TZ", "UYT3", 1);  // three hours behind UTC, no daylight saving
  std::string text = Iso_DateString();
  if (tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    // An unset TZ is not the same as an empty one, so it is removed again rather than set to "".
    unsetenv("TZ");
  }
  // The clock is shared by the program; left in place, the fixed moment would reach later tests.
  set_clock(previous);
  EXPECT_EQ(text, "2024-03-05T14:07:09-03:00");
}

}  // namespace
}  // namespace brevant::xkernel
