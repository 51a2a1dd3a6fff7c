// The XML writer: the text it builds in memory and in a file, and the
// facade's answers to calls in and out of order.
#include "runtime/support/xmlwriter.h"

#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "runtime/support/qvlocation.h"
#include "testing/common/unique_name.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(XmlWriter, BuildsElementsAttributesAndEscapedContent) {
  QVXMLWriter w;
  w.opentostring();
  w.writestartelement("CFE");
  w.writeattribute("version", "1.0 \"a\"");
  w.writeattribute("nota", "a\tb\nc");
  w.writeelement("Nombre", "A & B <S.A.>");
  w.writestartelement("Obs");
  w.writetext("uno\r\n\"dos\"");
  w.writeendelement();
  w.writerawtext("<Ya>&amp;</Ya>");
  w.close();  // ends CFE
  EXPECT_EQ(w.resultingstring(),
            "<CFE version=\"1.0 &quot;a&quot;\" nota=\"a&#x9;b&#xA;c\"><Nombre>A &amp; B &lt;S.A.&gt;</Nombre>"
            "<Obs>uno&#xD;\n\"dos\"</Obs><Ya>&amp;</Ya></CFE>");
  EXPECT_EQ(w.errorcode(), 0);
}

// What the writer writes is already what Canonical XML makes of it, so a
// signature's digest of it is the digest of its own bytes: carriage returns,
// tabs and line feeds, quotes and markup, in text and in attributes.
TEST(XmlWriter, WritesTheCanonicalFormOfEveryText) {
  auto canonical = [](const std::string& xml) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    if (!doc) return std::string("(not XML)");
    xmlChar* out = nullptr;
    int n = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
    std::string text = n < 0 ? "(no canonical form)" : std::string(reinterpret_cast<char*>(out), n);
    xmlFree(out);
    xmlFreeDoc(doc);
    return text;
  };
  // (An attribute's ">" stays "&gt;": the fiscal-document library cuts a
  // start tag at its first ">".)
  for (const std::string text : {"uno\r\ndos\rtres", "a\tb\nc", "\"q\" 'a' <x & y", "\r", "Pe\xC3\xB1" "a"}) {
    SCOPED_TRACE(text);
    QVXMLWriter w;
    w.opentostring();
    w.writestartelement("CFE");
    w.writeattribute("a", text);
    w.writeelement("B", text);
    w.writestartelement("C");
    w.writetext(text);
    w.close();
    ASSERT_EQ(w.errorcode(), 0);
    EXPECT_EQ(canonical(w.resultingstring()), w.resultingstring());
  }
}

// Every write refuses what XML can't carry, writing nothing of it, with the
// writer's error code; the write after it is judged on its own, while the
// output keeps the first error.
TEST(XmlWriter, EveryWriteRefusesWhatXmlCantCarry) {
  using W = QVXMLWriter;
  struct Case {
    const char* what;
    std::function<void(W&)> write;
    int code;
  } cases[] = {
      {"element content", [](W& w) { w.writetext("a\x01" "b"); }, W::k_text},
      {"element value", [](W& w) { w.writeelement("Nombre", "a\x1b[2J"); }, W::k_text},
      {"attribute value", [](W& w) { w.writeattribute("nota", std::string("a\0b", 3)); }, W::k_text},
      {"raw text", [](W& w) { w.writerawtext("<x>\x0c</x>"); }, W::k_text},
      {"malformed UTF-8", [](W& w) { w.writetext("caf\xe9"); }, W::k_text},
      {"U+FFFE", [](W& w) { w.writeelement("Nombre", "\xef\xbf\xbe"); }, W::k_text},
      {"element name with a blank", [](W& w) { w.writestartelement("a b"); }, W::k_name},
      {"element name with markup", [](W& w) { w.writeelement("a><b", "x"); }, W::k_name},
      {"element name beginning with a digit", [](W& w) { w.writeelement("1a", "x"); }, W::k_name},
      {"empty element name", [](W& w) { w.writestartelement(""); }, W::k_name},
      {"attribute name with a quote", [](W& w) { w.writeattribute("a\"b", "x"); }, W::k_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    W w;
    w.opentostring();
    w.writestartelement("CFE");
    c.write(w);
    EXPECT_EQ(w.errorcode(), c.code);
    EXPECT_EQ(w.outputerror(), c.code);
    EXPECT_EQ(w.resultingstring(), "<CFE");  // nothing of it, the start tag still open
    w.writeelement("Ñandú", "tab\tbien");
    EXPECT_EQ(w.errorcode(), 0);
    EXPECT_EQ(w.outputerror(), c.code);
    w.close();
    EXPECT_EQ(w.resultingstring(), "<CFE><Ñandú>tab\tbien</Ñandú></CFE>");
  }
}

// An attribute where none may stand (after the element's content, after a
// child, or a second one of a name) is refused with the writer's code and
// written nowhere; the close answers the output's first error.
TEST(XmlWriter, AttributesAfterContentOrTwiceAreRefused) {
  using W = QVXMLWriter;
  struct Case {
    const char* what;
    std::function<void(W&)> write;
    const char* text;
  } cases[] = {
      {"after text", [](W& w) { w.writetext("t"); w.writeattribute("late", "x"); }, "<Doc id=\"1\">t</Doc>"},
      {"after a child",
       [](W& w) {
         w.writeelement("Hijo", "h");
         w.writeattribute("late", "x");
       },
       "<Doc id=\"1\"><Hijo>h</Hijo></Doc>"},
      {"after a child ended",
       [](W& w) {
         w.writestartelement("Hijo");
         w.writeendelement();
         w.writeattribute("late", "x");
       },
       "<Doc id=\"1\"><Hijo></Hijo></Doc>"},
      {"twice", [](W& w) { w.writeattribute("id", "2"); }, "<Doc id=\"1\"></Doc>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    W w;
    w.opentostring();
    w.writestartelement("Doc");
    w.writeattribute("id", "1");
    c.write(w);
    EXPECT_EQ(w.errorcode(), W::k_attribute);
    w.writeendelement();
    w.close();
    EXPECT_EQ(w.resultingstring(), c.text);
    EXPECT_EQ(w.errorcode(), W::k_attribute);
    EXPECT_EQ(w.outputerror(), W::k_attribute);
  }
  // The same name on another element, and a new element's own, are fine.
  W w;
  w.opentostring();
  w.writestartelement("Doc");
  w.writeattribute("id", "1");
  w.writestartelement("Hijo");
  w.writeattribute("id", "2");
  w.close();
  EXPECT_EQ(w.resultingstring(), "<Doc id=\"1\"><Hijo id=\"2\"></Hijo></Doc>");
  EXPECT_EQ(w.outputerror(), 0);
}

class XmlFacade : public ::testing::Test {
 protected:
  XmlFacade() : dir_(fs::temp_directory_path() / ("brevant-xml-" + testing::unique_suffix())) {
    fs::create_directories(dir_);
    XmlEnd();  // whatever an earlier case left started
  }
  ~XmlFacade() override {
    XmlEnd();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(XmlFacade, WritesTheFileOfItsFirstStart) {
  const fs::path first = dir_ / "uno.xml", second = dir_ / "dos.xml";
  ASSERT_EQ(XmlStart(first.string()), 0);
  EXPECT_TRUE(qv_xmlwrt != nullptr);
  EXPECT_TRUE(qv_xmloutputstarted);
  EXPECT_EQ(XmlStart(second.string()), 1);  // the first file is kept
  EXPECT_EQ(XmlBeginElement("Pedido"), 0);
  EXPECT_EQ(XmlAtt("nro", "15"), 0);
  EXPECT_EQ(XmlBeginElement("Linea"), 0);
  EXPECT_EQ(qv_xmllevel, 2);
  EXPECT_EQ(XmlValue("Cant", "3 < 4"), 0);
  EXPECT_EQ(XmlText("a&b"), 0);
  EXPECT_EQ(XmlRaw("<c>"), 0);  // through the same text operation: escaped
  EXPECT_EQ(XmlEndElement(), 0);
  EXPECT_EQ(XmlEndElement(), 0);
  EXPECT_EQ(qv_xmllevel, 0);
  EXPECT_EQ(XmlEnd(), 0);
  EXPECT_FALSE(qv_xmloutputstarted);
  EXPECT_EQ(read_file(first), "<Pedido nro=\"15\"><Linea><Cant>3 &lt; 4</Cant>a&amp;b&lt;c&gt;</Linea></Pedido>");
  EXPECT_FALSE(fs::exists(second));
}

TEST_F(XmlFacade, AnswersCallsOutOfOrder) {
  // Not started: 1 for every call, whatever the level.
  EXPECT_EQ(XmlEndElement(), 1);
  EXPECT_EQ(XmlValue("a", "b"), 1);
  EXPECT_EQ(XmlText("t"), 1);
  EXPECT_EQ(XmlRaw("t"), 1);
  EXPECT_EQ(XmlAtt("a", "b"), 1);
  EXPECT_EQ(XmlBeginElement("a"), 1);
  EXPECT_EQ(XmlEnd(), 1);  // closed all the same
  // Started, with no element open yet.
  const fs::path file = dir_ / "orden.xml";
  ASSERT_EQ(XmlStart(file.string()), 0);
  EXPECT_EQ(XmlText("suelto"), 2);
  EXPECT_EQ(XmlAtt("a", "b"), 2);
  EXPECT_EQ(XmlValue("a", "b"), 2);
  EXPECT_EQ(XmlBeginElement("raiz"), 0);
  // A text XML can't carry: the writer's error, and the end's.
  EXPECT_EQ(XmlText(std::string("a\x01" "b")), 2);
  EXPECT_EQ(XmlEnd(), 2);
  EXPECT_EQ(qv_xmllevel, 0);
  EXPECT_FALSE(fs::exists(file));
  // Ended with an element open: the writer closes it.
  ASSERT_EQ(XmlStart(file.string()), 0);
  EXPECT_EQ(XmlBeginElement("raiz"), 0);
  EXPECT_EQ(XmlEnd(), 0);
  EXPECT_EQ(qv_xmllevel, 0);
  EXPECT_EQ(read_file(file), "<raiz></raiz>");
  // A file that can't be written is not started on.
  EXPECT_EQ(XmlStart((dir_ / "no-such-folder" / "x.xml").string()), 2);
  EXPECT_FALSE(qv_xmloutputstarted);
}

// With no output started every call answers 1, also with what a started
// output would refuse, and nothing reaches the writer: before the first
// start, after an end, and after a start that was refused. On a started
// output each of them answers 2 where no element is open for it.
TEST_F(XmlFacade, EveryCallAnswersOneWithNoOutputStarted) {
  struct Call {
    const char* what;
    std::function<int()> call;
    bool needs_element;  // refused (2) on a started output with none open
  } calls[] = {
      {"XmlBeginElement", [] { return XmlBeginElement("a"); }, false},
      {"XmlBeginElement refused", [] { return XmlBeginElement("a b"); }, false},
      {"XmlEndElement", [] { return XmlEndElement(); }, true},
      {"XmlValue", [] { return XmlValue("v", "x"); }, true},
      {"XmlValue refused", [] { return XmlValue("v", "\x01"); }, true},
      {"XmlText", [] { return XmlText("t"); }, true},
      {"XmlText refused", [] { return XmlText("\x02"); }, true},
      {"XmlRaw", [] { return XmlRaw("t"); }, true},
      {"XmlAtt", [] { return XmlAtt("a", "b"); }, true},
      {"XmlAtt refused", [] { return XmlAtt("a=", "b"); }, true},
      {"XmlEnd", [] { return XmlEnd(); }, false},
  };
  const fs::path file = dir_ / "cerrado.xml";
  struct Closed {
    const char* how;
    std::function<void()> close;
  } states[] = {
      {"never started", [] {}},
      {"ended", [&] {
         ASSERT_EQ(XmlStart(file.string()), 0);
         ASSERT_EQ(XmlBeginElement("r"), 0);
         ASSERT_EQ(XmlEnd(), 0);
       }},
      {"start refused", [&] { ASSERT_EQ(XmlStart((dir_ / "no-such-folder" / "x.xml").string()), 2); }},
  };
  for (const Closed& s : states) {
    SCOPED_TRACE(s.how);
    s.close();
    for (const Call& c : calls) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(c.call(), 1);
      EXPECT_EQ(qv_xmllevel, 0);
      EXPECT_FALSE(qv_xmloutputstarted);
    }
  }
  EXPECT_EQ(read_file(file), "<r></r>");  // nothing after its end
  // Started, no element open.
  ASSERT_EQ(XmlStart(file.string()), 0);
  for (const Call& c : calls) {
    if (!c.needs_element) continue;
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 2);
    EXPECT_EQ(qv_xmllevel, 0);
  }
}

// The facade's writes answer 2 for what the writer refuses, each on its
// own: a refused text does not make the next good one fail.
TEST_F(XmlFacade, EachWriteRefusesWhatXmlCantCarry) {
  const fs::path file = dir_ / "control.xml";
  ASSERT_EQ(XmlStart(file.string()), 0);
  ASSERT_EQ(XmlBeginElement("raiz"), 0);
  struct Case {
    const char* what;
    std::function<int()> write;
  } cases[] = {
      {"XmlText", [] { return XmlText("a\x01"); }},
      {"XmlRaw", [] { return XmlRaw("\x1f"); }},
      {"XmlValue", [] { return XmlValue("v", "\x08"); }},
      {"XmlValue's name", [] { return XmlValue("v w", "x"); }},
      {"XmlAtt", [] { return XmlAtt("a", "\x7f\x02"); }},
      {"XmlAtt's name", [] { return XmlAtt("a=", "x"); }},
      {"XmlBeginElement's name", [] { return XmlBeginElement("<x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.write(), 2);
    EXPECT_EQ(qv_xmllevel, 1);
  }
  EXPECT_EQ(XmlAtt("ok", "1"), 0);
  EXPECT_EQ(XmlText("bien"), 0);
  EXPECT_EQ(XmlText("\x01"), 2);
  EXPECT_EQ(XmlText(" y bien"), 0);
  // The output left texts out: the end says so and writes no file.
  EXPECT_EQ(XmlEnd(), 2);
  EXPECT_FALSE(qv_xmloutputstarted);
  EXPECT_FALSE(fs::exists(file));
}

// The end answers the output's first refusal, whatever came after it, and
// writes no file; a name already there is left as it was.
TEST_F(XmlFacade, TheEndAnswersTheFirstRefusal) {
  struct Case {
    const char* what;
    std::function<int()> refused;
  } cases[] = {
      {"XmlText", [] { return XmlText("ok\x01\x0b"); }},
      {"XmlAtt after text", [] { XmlText("t"); return XmlAtt("id", "1"); }},
      {"XmlAtt twice", [] { XmlAtt("id", "1"); return XmlAtt("id", "2"); }},
      {"XmlValue", [] { return XmlValue("v", "\x1b"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir_ / "doc.xml", kept = dir_ / "kept.xml";
    std::ofstream(kept) << "anterior";
    for (const fs::path& p : {file, kept}) {
      ASSERT_EQ(XmlStart(p.string()), 0);
      ASSERT_EQ(XmlBeginElement("Doc"), 0);
      EXPECT_EQ(c.refused(), 2);
      EXPECT_EQ(XmlValue("despues", "bien"), 0);  // judged on its own
      EXPECT_EQ(XmlEnd(), 2);
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(kept), "anterior");
    // The next output starts clean.
    ASSERT_EQ(XmlStart(file.string()), 0);
    ASSERT_EQ(XmlBeginElement("Doc"), 0);
    EXPECT_EQ(XmlEnd(), 0);
    EXPECT_EQ(read_file(file), "<Doc></Doc>");
    fs::remove(file);
  }
}

// A call with no element open for it is a refused call like any: the end
// answers 2 and writes nothing, before the first element as after the last
// one closed; a file already at the name stays as it was.
TEST_F(XmlFacade, ACallWithNoElementOpenFailsTheEnd) {
  struct Case {
    const char* what;
    std::function<int()> call;
  } cases[] = {
      {"XmlText", [] { return XmlText("suelto"); }},
      {"XmlRaw", [] { return XmlRaw("suelto"); }},
      {"XmlEndElement", [] { return XmlEndElement(); }},
      {"XmlValue", [] { return XmlValue("v", "x"); }},
      {"XmlAtt", [] { return XmlAtt("a", "b"); }},
  };
  for (const Case& c : cases)
    for (bool after_root : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (after_root ? " after the root" : " before any element"));
      const fs::path file = dir_ / "suelto.xml", kept = dir_ / "previo.xml";
      std::ofstream(kept) << "anterior";
      for (const fs::path& p : {file, kept}) {
        ASSERT_EQ(XmlStart(p.string()), 0);
        if (after_root) {
          ASSERT_EQ(XmlBeginElement("a"), 0);
          ASSERT_EQ(XmlEndElement(), 0);
        }
        EXPECT_EQ(c.call(), 2);
        EXPECT_EQ(XmlEnd(), 2);
        EXPECT_FALSE(qv_xmloutputstarted);
      }
      EXPECT_FALSE(fs::exists(file));
      EXPECT_EQ(read_file(kept), "anterior");
    }
}

// A document has one root: once it is ended, a second one is refused as any
// call with no element open for it is, and the end answers that refusal
// with no file written (one already at the name stays as it was); elements
// inside the root open and close as often as asked.
TEST_F(XmlFacade, ASecondRootIsRefused) {
  const fs::path file = dir_ / "dos-raices.xml", kept = dir_ / "previa.xml";
  std::ofstream(kept) << "anterior";
  for (const fs::path& p : {file, kept}) {
    SCOPED_TRACE(p.filename().string());
    ASSERT_EQ(XmlStart(p.string()), 0);
    ASSERT_EQ(XmlBeginElement("uno"), 0);
    ASSERT_EQ(XmlBeginElement("hijo"), 0);
    ASSERT_EQ(XmlEndElement(), 0);
    ASSERT_EQ(XmlBeginElement("hijo"), 0);
    ASSERT_EQ(XmlEndElement(), 0);
    ASSERT_EQ(XmlEndElement(), 0);
    EXPECT_EQ(XmlBeginElement("dos"), 2);
    EXPECT_EQ(qv_xmllevel, 0);
    EXPECT_EQ(XmlEndElement(), 2);
    EXPECT_EQ(XmlEnd(), 2);
  }
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(read_file(kept), "anterior");
  // The next output has a root of its own.
  ASSERT_EQ(XmlStart(file.string()), 0);
  ASSERT_EQ(XmlBeginElement("dos"), 0);
  ASSERT_EQ(XmlEndElement(), 0);
  EXPECT_EQ(XmlEnd(), 0);
  EXPECT_EQ(read_file(file), "<dos></dos>");
}

// The output file takes its name whole at the end: a link planted at the
// name is replaced, never followed, and no file is there before the end.
TEST_F(XmlFacade, APlantedLinkIsReplacedNotFollowed) {
  const fs::path victim = dir_ / "victima.txt", target = dir_ / "salida.xml", missing = dir_ / "nueva.xml";
  std::ofstream(victim) << "original";
  fs::create_symlink(victim, target);
  fs::create_symlink(dir_ / "no-existe", missing);
  for (const fs::path& p : {target, missing}) {
    SCOPED_TRACE(p.string());
    ASSERT_EQ(XmlStart(p.string()), 0);
    ASSERT_EQ(XmlBeginElement("r"), 0);
    ASSERT_EQ(XmlText("x"), 0);
    EXPECT_TRUE(fs::is_symlink(p));  // nothing written yet
    ASSERT_EQ(XmlEnd(), 0);
    EXPECT_FALSE(fs::is_symlink(p));
    EXPECT_EQ(read_file(p), "<r>x</r>");
  }
  EXPECT_EQ(read_file(victim), "original");
  EXPECT_FALSE(fs::exists(dir_ / "no-existe"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);  // no temporary left
}

TEST_F(XmlFacade, LoadAndCloseXmlAddsTheTextToTheRequestBody) {
  QVHttpClient client;
  client.requestbody = "<?xml version=\"1.0\"?>";
  QVXMLWriter w;
  w.opentostring();
  w.writestartelement("consulta");
  w.writeelement("rut", "211003420017");
  LoadAndCloseXML(client, w);
  EXPECT_EQ(client.requestbody, "<?xml version=\"1.0\"?><consulta><rut>211003420017</rut></consulta>");
}

// A writer that refused a write since it was opened adds nothing to the
// body and answers that first refusal's code, whatever came after it.
TEST_F(XmlFacade, LoadAndCloseXmlAnswersTheRefusalItMet) {
  using W = QVXMLWriter;
  struct Case {
    const char* what;
    std::function<void(W&)> refused;
    int code;
  } cases[] = {
      {"a text XML can't carry", [](W& w) { w.writeelement("rut", "21\x01"); }, W::k_text},
      {"a name that is no XML name", [](W& w) { w.writestartelement("1rut"); }, W::k_name},
      {"an attribute after content",
       [](W& w) {
         w.writetext("x");
         w.writeattribute("tipo", "1");
       },
       W::k_attribute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVHttpClient client;
    client.requestbody = "<?xml version=\"1.0\"?>";
    W w;
    w.opentostring();
    w.writestartelement("consulta");
    c.refused(w);
    w.writeelement("despues", "bien");
    EXPECT_EQ(LoadAndCloseXML(client, w), c.code);
    EXPECT_EQ(client.requestbody, "<?xml version=\"1.0\"?>");
  }
  QVHttpClient client;
  W w;
  w.opentostring();
  w.writeelement("rut", "1");
  EXPECT_EQ(LoadAndCloseXML(client, w), 0);
  EXPECT_EQ(client.requestbody, "<rut>1</rut>");
}

}  // namespace
}  // namespace brevant
