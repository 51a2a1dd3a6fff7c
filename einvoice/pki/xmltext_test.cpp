// The text scans that cut elements for the signature and the encryption.
#include "einvoice/pki/xmltext.h"

#include <gtest/gtest.h>

#include "testing/pki/testcerts.h"

namespace brevant::pki_text {
namespace {

TEST(XmlText, GettokenFindsTheNthElementWithItsNestedOnes) {
  struct Case {
    std::string text, name;
    int n;
    std::string expected;
    size_t position;
  };
  // Positions are byte offsets of the start tag. In the text with k='1' only one "<a " exists, so
  // n = 2 falls back to counting "<a>": the first is at 9, the second at 21.
  const Case cases[] = {
      {"<r><a><a>x</a></a><a>y</a></r>", "a", 1, "<a><a>x</a></a>", 3},
      {"<r><a><a>x</a></a><a>y</a></r>", "a", 2, "<a>x</a>", 6},
      {"<r><a><a>x</a></a><a>y</a></r>", "a", 3, "<a>y</a>", 18},
      {"<r><a><a>x</a></a><a>y</a></r>", "a", 4, "", 0},
      // The two start-tag forms are counted apart.
      {"<a k='1'><a>x</a></a><a>z</a>", "a", 1, "<a k='1'><a>x</a>", 0},
      {"<a k='1'><a>x</a></a><a>z</a>", "a", 2, "<a>z</a>", 21},
      // A longer name that begins with the name is not the element.
      {"<ab>1</ab><a>2</a>", "a", 1, "<a>2</a>", 10},
      {"<a>never closed", "a", 1, "", 0},
      {"", "a", 1, "", 0},
  };
  for (const Case& c : cases) {
    size_t position = 0;
    EXPECT_EQ(gettoken(c.text, c.name, c.n, &position), c.expected) << c.text << " n=" << c.n;
    // A failed search leaves position as it was, so it is compared only where an element is
    // expected.
    if (!c.expected.empty()) {
      EXPECT_EQ(position, c.position) << c.text << " n=" << c.n;
    }
  }
}

TEST(XmlText, GetValueGivesTheContent) {
  struct Case {
    std::string element, expected;
  };
  // Attributes stay in front because only one character after the name is skipped. The last two
  // texts hold no "</", which alone gives "".
  const Case cases[] = {
      {"<Fecha>2020</Fecha>", "2020"},
      {"<Fecha a='1'>2020</Fecha>", "a='1'>2020"},
      {"<a><a>x</a></a>", "<a>x</a>"},
      {"<InfoAdicionalDoc>FCREJ A 0000003</InfoAdicionalDoc>", "FCREJ A 0000003"},
      {"<e></e>", ""},
      {"", ""},
      {"no tags", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(getValue(c.element), c.expected) << c.element;
}

TEST(XmlText, LeadingNumber) {
  struct Case {
    std::string text;
    long expected;
  };
  // Leading zeros don't make a number octal: "0000010" is ten. Digits stop at the first other
  // character, so "  12ab" gives 12.
  const Case cases[] = {{"0000003", 3}, {"  12ab", 12}, {"abc", 0}, {"", 0}, {"-5", -5}, {"0000010", 10}};
  for (const Case& c : cases) EXPECT_EQ(leading_number(c.text), c.expected) << c.text;
}

TEST(XmlText, IsoDateStringSortsWithCertificateDates) {
  // The expected texts repeat this date-time, so the test relies on the scene making clock()
  // return it.
  testing_pki::Scene scene(DateTime(Date(2024, 3, 5), 14, 7, 9));
  setenv("TZ", "UTC+3", 1);  // three hours behind UTC
  EXPECT_EQ(Iso_DateString(), "2024-03-05T14:07:09-03:00");
  // Takes effect because Iso_DateString calls tzset each time. A zero offset prints with "-",
  // hence "-00:00".
  setenv("TZ", "UTC", 1);
  EXPECT_EQ(Iso_DateString(), "2024-03-05T14:07:09-00:00");
  // Compared as text with a certificate's "Z" dates.
  EXPECT_LT(Iso_DateString(), "2024-03-05T14:07:10Z");
  // Both comparisons are settled within the seconds, 09 against 10 and 08, before the differing
  // suffixes "-00:00" and "Z" are reached.
  EXPECT_GT(Iso_DateString(), "2024-03-05T14:07:08Z");
}

}  // namespace
}  // namespace brevant::pki_text
