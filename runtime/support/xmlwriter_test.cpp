// The XML writer: the text it builds in memory and in a file, and the
// facade's answers to calls in and out of order.
#include "runtime/support/xmlwriter.h"

#include <gtest/gtest.h>

#include <filesystem>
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
  w.writeattribute("late", "x");  // content already written: left out
  w.writeendelement();
  w.writerawtext("<Ya>&amp;</Ya>");
  w.close();  // ends CFE
  EXPECT_EQ(w.resultingstring(),
            "<CFE version=\"1.0 &quot;a&quot;\" nota=\"a&#9;b&#10;c\"><Nombre>A &amp; B &lt;S.A.&gt;</Nombre>"
            "<Obs>uno&#13;\n\"dos\"</Obs><Ya>&amp;</Ya></CFE>");
  EXPECT_EQ(w.errorcode(), 0);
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
  EXPECT_EQ(XmlEndElement(), 2);  // no element open
  EXPECT_EQ(XmlEnd(), 0);
  EXPECT_FALSE(qv_xmloutputstarted);
  EXPECT_EQ(read_file(first), "<Pedido nro=\"15\"><Linea><Cant>3 &lt; 4</Cant>a&amp;b&lt;c&gt;</Linea></Pedido>");
  EXPECT_FALSE(fs::exists(second));
}

TEST_F(XmlFacade, AnswersCallsOutOfOrder) {
  // Not started: an end before any element gives 2, the level being 0.
  EXPECT_EQ(XmlEndElement(), 2);
  EXPECT_EQ(XmlValue("a", "b"), 2);
  EXPECT_EQ(XmlText("t"), 2);
  EXPECT_EQ(XmlRaw("t"), 2);
  EXPECT_EQ(XmlAtt("a", "b"), 2);
  EXPECT_EQ(XmlBeginElement("a"), 1);
  EXPECT_EQ(XmlEnd(), 1);  // closed all the same
  // Started, with no element open yet.
  const fs::path file = dir_ / "orden.xml";
  ASSERT_EQ(XmlStart(file.string()), 0);
  EXPECT_EQ(XmlText("suelto"), 2);
  EXPECT_EQ(XmlAtt("a", "b"), 2);
  EXPECT_EQ(XmlValue("a", "b"), 2);
  EXPECT_EQ(XmlBeginElement("raiz"), 0);
  // A text XML can't carry: the writer's error.
  EXPECT_EQ(XmlText(std::string("a\x01" "b")), 2);
  // Ended with an element open: the writer closes it.
  EXPECT_EQ(XmlEnd(), 0);
  EXPECT_EQ(qv_xmllevel, 0);
  EXPECT_EQ(read_file(file), "<raiz></raiz>");
  // A file that can't be written is not started on.
  EXPECT_EQ(XmlStart((dir_ / "no-such-folder" / "x.xml").string()), 2);
  EXPECT_FALSE(qv_xmloutputstarted);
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

}  // namespace
}  // namespace brevant
