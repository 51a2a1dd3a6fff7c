// The XML signature of fiscal documents, checked with xmlsec1 as an
// independent verifier.
#include <gtest/gtest.h>
#include <unistd.h>

#include "einvoice/pki/pki.h"
#include "testing/pki/testcerts.h"
#include "einvoice/pki/xcrypto.h"
#include "einvoice/pki/xmlcanon.h"
#include "einvoice/pki/xmlclean.h"
#include "einvoice/pki/xmltext.h"

namespace brevant {
namespace {

using testing_pki::material;
using testing_pki::run;
using testing_pki::Scene;

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string q(const std::string& s) { return "'" + s + "'"; }

// True when xmlsec1 accepts the signature of the document, the signer's
// certificate chained to the test CA.
bool xmlsec_verifies(const std::string& document) {
  static int counter = 0;
  std::string file = material().dir + "/verify-" + std::to_string(++counter) + ".xml";
  testing_pki::write_file(file, document);
  return run("xmlsec1 --verify --trusted-pem " + q(material().ca_pem) + " " + q(file));
}

std::string cfe(const std::string& start_tag, const std::string& body) {
  return start_tag + "<eTck><Encabezado><IdDoc><TipoCFE>101</TipoCFE><Nro>17</Nro></IdDoc></Encabezado>" + body +
         "</eTck></CFE>";
}

class XmlSignature : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(xCrypCreate(material().signer + ".pem", "clave").empty()); }
  Scene scene;
};

TEST_F(XmlSignature, SignedDocumentVerifiesAndAChangedByteFails) {
  std::string signed_text = xCryptoSign(1, kDecl + cfe("<CFE version=\"1.0\">", "<Monto>100.50</Monto>"), "CFE", 1);
  ASSERT_FALSE(signed_text.empty());
  EXPECT_TRUE(xmlsec_verifies(signed_text));
  ASSERT_TRUE(_xCryptoPub);
  EXPECT_TRUE(_xCryptoPub->includebase64cert);

  std::string changed = signed_text;
  changed.replace(changed.find("100.50"), 6, "100.51");
  EXPECT_FALSE(xmlsec_verifies(changed));
  std::string changed_signature = signed_text;
  size_t value = changed_signature.find("<SignatureValue>") + 20;
  changed_signature[value] = changed_signature[value] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(xmlsec_verifies(changed_signature));
}

TEST_F(XmlSignature, SignatureCarriesTheCertificateAndItsIssuer) {
  std::string signed_text = xCryptoSign(1, cfe("<CFE version=\"1.0\">", ""), "CFE", 0);
  const xCryptoUtils& c = *_xCryptoPub;
  std::string key_info = pki_text::gettoken(signed_text, "KeyInfo", 1);
  EXPECT_EQ(key_info, "<KeyInfo><X509Data><X509IssuerSerial><X509IssuerName>CN=Test CA,O=Dirección de Pruebas,C=UY"
                      "</X509IssuerName><X509SerialNumber>123456</X509SerialNumber></X509IssuerSerial>"
                      "<X509Certificate>" + c.x509certificate + "</X509Certificate></X509Data></KeyInfo>");
  EXPECT_FALSE(c.includebase64cert);
  // The signature is the element's last child.
  EXPECT_NE(signed_text.find("</KeyInfo></Signature></CFE>"), std::string::npos);
}

// The issuer's name goes through the writer: markup escaped, and a name XML
// can't carry gives no signature rather than a document no reader takes.
TEST_F(XmlSignature, TheIssuerNameGoesThroughTheWriter) {
  ASSERT_TRUE(_xCryptoPub);
  const std::string document = cfe("<CFE version=\"1.0\">", "");
  for (const char* bad : {"CN=Test\x01", "CN=\x1b[2J", "O=a\x0b" "b"}) {
    SCOPED_TRACE(bad);
    _xCryptoPub->issuername = bad;
    EXPECT_EQ(xCryptoSign(1, document, "CFE", 0), "");
    EXPECT_EQ(xCryptoSign(2, document, "CFE", 0), "");
  }
  _xCryptoPub->issuername = "CN=A & B <C>";
  EXPECT_NE(xCryptoSign(1, document, "CFE", 0).find("<X509IssuerName>CN=A &amp; B &lt;C&gt;</X509IssuerName>"),
            std::string::npos);
}

TEST_F(XmlSignature, StartTagIsRewritten) {
  struct Case {
    std::string start_tag, expected;
  };
  const std::string ns = "<CFE xmlns=\"http://cfe.dgi.gub.uy\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  const Case cases[] = {
      {"<CFE version=\"2.3\" xmlns=\"urn:other\">", ns + " version=\"1.0\">"},
      {"<CFE Id=\"x\">", ns + ">"},
      {"<CFE>", ns + ">"},
  };
  for (const Case& c : cases) {
    std::string signed_text = xCryptoSign(1, cfe(c.start_tag, ""), "CFE", 1);
    EXPECT_EQ(signed_text.substr(0, c.expected.size()), c.expected) << c.start_tag;
    EXPECT_TRUE(xmlsec_verifies(signed_text)) << c.start_tag;
  }
}

TEST_F(XmlSignature, TextIsCleanedToAsciiBeforeSigning) {
  struct Case {
    std::string latin1, expected;
  };
  const Case cases[] = {
      {"\xEA\xCA\xE7\xF4\xE3", "e"},                // ê stays as e; Ê ç ô ã go
      {"\xD1\xF1", "Nn"},
      {"\xE0\xE1\xC0\xC1", "aaAA"},
      {"\xE8\xE9\xC8\xC9", "eeEE"},
      {"\xEC\xED\xCC\xCD", "iiII"},
      {"\xF2\xF3\xD2\xD3", "ooOO"},
      {"\xF9\xFA\xFC\xD9\xDA", "uuuUU"},
      {"a&amp;b", "ab"},                            // an escaped ampersand goes as the character
      {"it's ^`\xB4", "its "},
      {"x\ty\r\nz", "xy\nz"},                       // line feeds stay
      {"\x80\xA9\xFF\xDF", ""},
  };
  for (const Case& c : cases) {
    std::string signed_text = xCryptoSign(1, cfe("<CFE>", "<Adenda>" + c.latin1 + "</Adenda>"), "CFE", 1);
    EXPECT_EQ(pki_text::getValue(pki_text::gettoken(signed_text, "Adenda", 1)), c.expected) << c.latin1;
  }
}

// The cleaning reads the document's characters: an escape is cleaned as the
// character it stands for and written again as XML needs it; UTF-8 is read
// as the letters it holds. What comes out still verifies.
TEST_F(XmlSignature, EscapesAndUtf8AreCleanedAsTheirCharacters) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"Cliente A&amp;B S.A.", "Cliente AB S.A."},       // the table drops "&"
      {"a &lt; b &gt; c", "a &lt; b &gt; c"},            // kept, escaped again
      {"El &quot;Sol&quot; O&apos;Neil", "El \"Sol\" ONeil"},       // text escaped as the writer escapes it
      {"l1&#13;\nl2&#9;.", "l1\nl2."},
      {"Art&#237;culo &#xD1;and&#250;", "Articulo Nandu"},
      {"&#60;x&#62;&#38;", "&lt;x&gt;"},
      {"10 &#8364; &#x1F600;", "10  "},                  // beyond Latin-1: gone
      {"Pe\xC3\xB1" "a \xC3\x81rbol \xC3\x8A \xE2\x82\xAC", "Pena Arbol  "},
      {"&nbsp;", "nbsp;"},                               // no escape: "&" as itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string signed_text = xCryptoSign(1, cfe("<CFE>", "<Adenda>" + c.text + "</Adenda>"), "CFE", 1);
    EXPECT_EQ(pki_text::getValue(pki_text::gettoken(signed_text, "Adenda", 1)), c.expected);
    EXPECT_TRUE(xmlsec_verifies(signed_text));
  }
  // In an attribute too: a line feed stays one.
  std::string signed_text =
      xCryptoSign(1, cfe("<CFE>", "<Adenda n=\"a&#10;&quot;&amp;b&#237;\">x</Adenda>"), "CFE", 1);
  EXPECT_NE(signed_text.find("<Adenda n=\"a&#xA;&quot;bi\">x</Adenda>"), std::string::npos) << signed_text;
  EXPECT_TRUE(xmlsec_verifies(signed_text));
}

// The digest is the element's canonical form: escapes, references, carriage
// returns, single quotes, short-form elements and attributes in any order
// verify; text already canonical keeps the digest of its own bytes.
TEST_F(XmlSignature, ModeTwoVerifiesWhateverTheElementsText) {
  const std::string start = "<CFE xmlns=\"http://cfe.dgi.gub.uy\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                            " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  const std::string cases[] = {
      "<CFE><A>El &quot;Sol&quot;</A></CFE>",
      "<CFE><A b=\"&quot;\"/></CFE>",
      "<CFE><A>O&apos;Neil</A></CFE>",
      "<CFE><A>Art&#237;culo</A></CFE>",
      "<CFE><A>l1&#13;\nl2</A></CFE>",
      "<CFE><A>l1\r\nl2</A></CFE>",
      "<CFE><A z='1'  b=\"x\ty\r\nz\"/></CFE>",
      "<CFE><A>&gt; > &#x3E;</A><!-- nota --></CFE>",
  };
  for (const std::string& element : cases) {
    SCOPED_TRACE(element);
    std::string signed_text = xCryptoSign(2, element, "CFE", 0);
    ASSERT_FALSE(signed_text.empty());
    EXPECT_TRUE(xmlsec_verifies(kDecl + signed_text));
  }
  std::string canonical = "<A>x &amp; y</A><B c=\"&quot;\"></B>";
  std::string digest;
  ASSERT_EQ(HASH_Bytes(digest, start + canonical + "</CFE>"), 20);
  EXPECT_EQ(pki_text::getValue(pki_text::gettoken(xCryptoSign(2, "<CFE>" + canonical + "</CFE>", "CFE", 0),
                                                  "DigestValue", 1)),
            cnvB64StrFromBytes(digest));
}

// An element that is not well-formed XML has no canonical form: it is not
// signed, and the box says why.
TEST_F(XmlSignature, AnElementThatIsNotXmlIsNotSigned) {
  for (const std::string& element : {std::string("<CFE><A>x\x01</A></CFE>"), std::string("<CFE><A>A & B</A></CFE>"),
                                     std::string("<CFE><A>Pe\xF1" "a</A></CFE>"), std::string("<CFE><A></CFE>")}) {
    SCOPED_TRACE(element);
    scene.op->boxes.clear();
    EXPECT_EQ(xCryptoSign(2, element, "CFE", 0), "");
    ASSERT_EQ(scene.op->boxes.size(), 1u);
    EXPECT_NE(scene.op->boxes[0].find("no es XML bien formado"), std::string::npos) << scene.op->boxes[0];
  }
}

TEST_F(XmlSignature, EveryElementOfTheTagIsSignedOnItsOwn) {
  std::string text = "<EnvioCFE><Caratula>c</Caratula>\n" + cfe("<CFE version=\"1.0\">", "<A>1</A>") + "\n  " +
                     cfe("<CFE version=\"1.0\">", "<A>2</A>") + "</EnvioCFE>";
  std::string signed_text = xCryptoSign(1, text, "CFE", 1);
  ASSERT_EQ(signed_text.rfind("<EnvioCFE><Caratula>c</Caratula>\n<CFE ", 0), 0u) << "the head stays";
  std::string first = pki_text::gettoken(signed_text, "CFE", 1);
  std::string second = pki_text::gettoken(signed_text, "CFE", 2);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(pki_text::gettoken(signed_text, "CFE", 3), "");
  // What stood between the two elements is gone.
  EXPECT_NE(signed_text.find(first + second + "</EnvioCFE>"), std::string::npos);
  EXPECT_NE(pki_text::gettoken(first, "SignatureValue", 1), pki_text::gettoken(second, "SignatureValue", 1));
  EXPECT_TRUE(xmlsec_verifies(first));
  EXPECT_TRUE(xmlsec_verifies(second));
}

TEST_F(XmlSignature, TextWithoutTheTagGivesNoResult) {
  EXPECT_EQ(xCryptoSign(1, "<Otro>x</Otro>", "CFE", 1), "");
}

TEST_F(XmlSignature, ModeTwoSignsTheTextUntouched) {
  // UTF-8 content outside ASCII, an apostrophe and a nested element of the tag.
  std::string element = "<CFE version=\"1.0\"><Adenda>Ñandú it's</Adenda><CFE><X>1</X></CFE></CFE>";
  std::string signed_text = xCryptoSign(2, element, "CFE", 0);
  EXPECT_NE(signed_text.find("<Adenda>Ñandú it's</Adenda><CFE><X>1</X></CFE><Signature "), std::string::npos);
  EXPECT_TRUE(xmlsec_verifies(kDecl + signed_text));
  std::string changed = signed_text;
  changed.replace(changed.find("Ñ"), 2, "N");
  EXPECT_FALSE(xmlsec_verifies(kDecl + changed));
}

// A text past libxml2's limits for untrusted input (ten million characters
// in one text, deep lookups in dense markup) is signed over the whole
// element, in both modes, and verifies.
std::string one_text(size_t bytes) {
  std::string text;
  text.reserve(bytes + 32);
  while (text.size() < bytes) text += "linea 0123456789 &amp; &lt;x&gt; mas texto del dato\n";
  return "<Adenda>" + text + "</Adenda>";
}

std::string dense_markup(size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  for (int i = 0; text.size() < bytes; ++i) text += "<L n=\"" + std::to_string(i) + "\"><V>" + std::to_string(i) + "</V></L>";
  return text;
}

// The first CFE element of a signed document, whatever the shape of its tags.
std::string first_cfe(const std::string& text) {
  xml_clean::Found found = xml_clean::elements(text, "CFE");
  if (found.elements.empty()) return "";
  return text.substr(found.elements[0].start, found.elements[0].end - found.elements[0].start);
}

TEST_F(XmlSignature, AnElementOfAnySizeIsSignedWhole) {
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"1 KB", one_text(1000)},
      {"14 MB in one text", one_text(14000000)},
      {"20 MB of dense markup", dense_markup(20000000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int mode : {2, 1}) {
      SCOPED_TRACE(mode);
      scene.op->boxes.clear();
      std::string signed_text =
          xCryptoSign(mode, cfe("<CFE version=\"1.0\">", c.body + "<Fin>ultimo</Fin>"), "CFE", 0);
      ASSERT_FALSE(signed_text.empty()) << (scene.op->boxes.empty() ? "" : scene.op->boxes[0]);
      EXPECT_NE(signed_text.find("<Fin>ultimo</Fin></eTck><Signature "), std::string::npos);
      EXPECT_TRUE(xmlsec_verifies(kDecl + signed_text));
      EXPECT_TRUE(scene.op->boxes.empty());
    }
  }
}

// libxml2's own messages reach the box, never standard error.
TEST_F(XmlSignature, LibxmlSpeaksInTheBoxNotOnStandardError) {
  ::testing::internal::CaptureStderr();
  std::string signed_text = xCryptoSign(2, "<CFE><A xmlns:x=\"relativo\">1</A></CFE>", "CFE", 0);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(signed_text, "");
  EXPECT_EQ(said, "");
  ASSERT_EQ(scene.op->boxes.size(), 1u);
  EXPECT_NE(scene.op->boxes[0].find("Relative namespace"), std::string::npos) << scene.op->boxes[0];
}

// Our own documents are read past libxml2's limits for untrusted input;
// where those limits hold (an answer of the services) a parse they stop
// short of the end is no document, though libxml2 still calls it
// well-formed.
TEST(CanonicalXml, ALimitReachedIsNoDocument) {
  std::string huge = "<a>";
  while (huge.size() < 14000000) huge += "0123456789 texto &lt;b&gt;\n";
  huge += "</a>";
  CanonicalText c = canonical_xml(huge, CanonicalMethod::c14n_1_0);
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.text, huge);
  ::testing::internal::CaptureStderr();
  std::string fault = whole_document_fault(huge);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(fault.find("huge text node"), std::string::npos) << fault;
  EXPECT_EQ(whole_document_fault("<a>" + std::string(1000, 'x') + "</a>"), "");
}

// The cleaning changes only character data and attribute values: the XML
// declaration, the quotes and the whitespace between attributes stay, so a
// well-formed document stays well-formed and every CFE verifies.
TEST_F(XmlSignature, CleaningLeavesTheMarkupAsItStood) {
  struct Case {
    std::string document;
    std::vector<std::string> kept;  // texts found unchanged in the result
  };
  const std::string body = "<Monto>1</Monto>";
  const Case cases[] = {
      {"<?xml version='1.0' encoding='ISO-8859-1'?>\n<Envio><Caratula version='1.0'>c</Caratula>" +
           cfe("<CFE version='1.0'>", body) + "</Envio>",
       {"<?xml version='1.0' encoding='ISO-8859-1'?>", "<Caratula version='1.0'>"}},
      {"<Envio>" + cfe("<CFE>", "<A a='1'\tb=\"2\"\r\n  c='x'>v</A>") + "</Envio>", {"<A a='1'\tb=\"2\"\r\n  c='x'>"}},
      {"<!DOCTYPE Envio [<!ATTLIST Envio v CDATA 'it&apos;s'>]>\n<Envio>" + cfe("<CFE>", body) + "</Envio>",
       {"<!DOCTYPE Envio [<!ATTLIST Envio v CDATA 'it&apos;s'>]>\n<Envio><CFE "}},
      {"<Envio>" + cfe("<CFE>", "<A a='O&apos;Ne\xC3\xB1" "a'  b=\"it's\" c=\"&lt;&quot;\">v</A>") + "</Envio>",
       {"<A a='ONena'  b=\"its\" c=\"&lt;&quot;\">"}},
      {"<Envio>" + cfe("<CFE>", "<A>x</A><!-- a -'- b \xF1- --><B><![CDATA[p <&> ]]'> \xC3\xB1]]></B><?pi d'?'>?>") +
           "</Envio>",
       {"<!-- a - b n- -->", "<![CDATA[p <> ]]]]><![CDATA[> n]]>", "<?pi d?" "?>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    scene.op->boxes.clear();
    std::string signed_text = xCryptoSign(1, c.document, "CFE", 0);
    ASSERT_FALSE(signed_text.empty()) << (scene.op->boxes.empty() ? "" : scene.op->boxes[0]);
    for (const std::string& kept : c.kept) EXPECT_NE(signed_text.find(kept), std::string::npos) << kept << "\n" << signed_text;
    CanonicalText whole = canonical_xml(signed_text, CanonicalMethod::c14n_1_0);
    EXPECT_TRUE(whole.ok) << whole.error;
    EXPECT_TRUE(xmlsec_verifies(first_cfe(signed_text)));
  }
}

// Each character is read as UTF-8 where its bytes are UTF-8, else as
// Latin-1: one Latin-1 letter no longer costs the UTF-8 ones.
TEST_F(XmlSignature, MixedEncodingsAreCleanedLetterByLetter) {
  std::string signed_text = xCryptoSign(
      1, cfe("<CFE>", "<a>Pe\xC3\xB1" "a</a><b>Mu\xF1oz</b><c>\xC3\x81rbol \xC1gil \xE2\x82\xAC\x80</c>"), "CFE", 0);
  EXPECT_EQ(pki_text::getValue(pki_text::gettoken(signed_text, "a", 1)), "Pena");
  EXPECT_EQ(pki_text::getValue(pki_text::gettoken(signed_text, "b", 1)), "Munoz");
  EXPECT_EQ(pki_text::getValue(pki_text::gettoken(signed_text, "c", 1)), "Arbol Agil ");
  EXPECT_TRUE(xmlsec_verifies(signed_text));
}

// A start tag with any whitespace before its attributes, an end tag with
// whitespace before its ">" and an empty element are found and signed in
// either mode; when nothing can be signed a box says why.
TEST_F(XmlSignature, EveryShapeOfTheTagIsFound) {
  const std::string body = "<eTck><Monto>1</Monto></eTck>";
  const std::string cases[] = {
      "<CFE\nversion=\"1.0\">" + body + "</CFE>",
      "<CFE\tId=\"x\"\r\n>" + body + "</CFE>",
      "<CFE>" + body + "</CFE >",
      "<CFE version=\"1.0\">" + body + "</CFE\n>",
      "<CFE a=\">\">" + body + "</CFE>",
      "<CFE/>",
      "<CFE version=\"1.0\" />",
  };
  for (const std::string& element : cases) {
    SCOPED_TRACE(element);
    for (int mode : {1, 2}) {
      SCOPED_TRACE(mode);
      scene.op->boxes.clear();
      std::string signed_text = xCryptoSign(mode, mode == 1 ? "<Envio>" + element + "</Envio>" : element, "CFE", 0);
      ASSERT_FALSE(signed_text.empty()) << (scene.op->boxes.empty() ? "" : scene.op->boxes[0]);
      std::string cfe_text = mode == 1 ? first_cfe(signed_text) : signed_text;
      EXPECT_TRUE(xmlsec_verifies(kDecl + cfe_text));
      EXPECT_EQ(cfe_text.find("version=\"1.0\"") != std::string::npos, element.find("version=") != std::string::npos);
    }
  }
  const std::pair<std::string, std::string> nothing[] = {
      {"<Envio><Otro>x</Otro></Envio>", "no está en el documento"},
      {"<Envio><CFE>x</Envio>", "no se cierra"},
      {"<Envio><!-- <CFE>x</CFE> --></Envio>", "no está en el documento"},
  };
  for (const auto& [document, why] : nothing) {
    scene.op->boxes.clear();
    EXPECT_EQ(xCryptoSign(1, document, "CFE", 0), "") << document;
    ASSERT_EQ(scene.op->boxes.size(), 1u) << document;
    EXPECT_NE(scene.op->boxes[0].find(why), std::string::npos) << scene.op->boxes[0];
  }
}

TEST(XmlSignatureCertificate, NoValidCertificateNoSignature) {
  Scene scene(DateTime(Date(2014, 6, 1)));
  const std::string doc = cfe("<CFE>", "");
  EXPECT_EQ(xCryptoSign(1, doc, "CFE", 1), "");
  EXPECT_TRUE(scene.op->boxes.empty()) << "nothing loaded: no message";

  ASSERT_FALSE(xCrypCreate(material().expired + ".pem", "clave").empty());
  EXPECT_FALSE(xCryptoSign(1, doc, "CFE", 1).empty());
  scene.clock->set(DateTime(Date(2015, 1, 2)));
  EXPECT_EQ(xCryptoSign(2, doc, "CFE", 1), "");
  ASSERT_EQ(scene.op->boxes.size(), 1u);
  EXPECT_EQ(scene.op->boxes[0], "Este Certificado caducó en 2015-01-01T00:00:00Z");
  EXPECT_FALSE(_xCryptoPub);
}

// Fiscal data of the authority's test documents goes encrypted while the
// authority's certificate is in the working directory.
TEST(XmlSignatureEncryption, SelectedDocumentsOnly) {
  struct Case {
    std::string info;
    bool certificate_present;
    bool encrypted;
  };
  const Case cases[] = {
      {"FCREJ A 0000001", true, true},  {"FCREJ A 0000003", true, true},  {"FCREJ A 0000002", true, false},
      {"FCDOJ A 0000002", true, true},  {"FCDOJ A 0000004", true, true},  {"FCDOJ A 0000003", true, false},
      {"FCREJ A 0000003", false, false}, {"FCREX A 0000003", true, false}, {"FCRE  A 0000001", true, false},
      {"", true, false},
  };
  for (const Case& c : cases) {
    Scene scene;
    testing_pki::set_setting("BREVANT_CFE_TDES_KEY", "0123456789ABCDEFFEDCBA987654321089ABCDEF01234567");
    testing_pki::set_setting("BREVANT_CFE_TDES_IV", "1234567890ABCDEF");
    std::string dir = testing_pki::fresh_dir("select");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    testing_pki::set_setting("BREVANT_CONFIG_DIR", dir.c_str());
    if (c.certificate_present) {
      ASSERT_TRUE(run("cp " + q(material().dgi_pem) + " dgiprueba.pem"));
    }
    ASSERT_FALSE(xCrypCreate(material().signer + ".pem", "clave").empty());
    std::string doc = cfe("<CFE version=\"1.0\">", "<InfoAdicionalDoc>" + c.info +
                                                       "</InfoAdicionalDoc><Compl_Fiscal_Data><Dato>secreto</Dato>"
                                                       "</Compl_Fiscal_Data>");
    std::string signed_text = xCryptoSign(1, doc, "CFE", 1);
    ASSERT_FALSE(signed_text.empty());
    bool encrypted = signed_text.find("<EncryptedData ") != std::string::npos;
    EXPECT_EQ(encrypted, c.encrypted) << c.info << (c.certificate_present ? " with" : " without") << " certificate";
    EXPECT_EQ(signed_text.find("secreto") == std::string::npos, c.encrypted) << c.info;
    // The fiscal data is written to no file in the clear.
    EXPECT_FALSE(run("grep -rl secreto " + q(dir) + " " + q("c:\\interfaz\\intermedio.xml"))) << c.info;
  }
  testing_pki::set_setting("BREVANT_CONFIG_DIR", nullptr);
}

// A document selected for encryption whose data cannot be encrypted (the
// key setting unusable) is not signed at all: no signature over the fiscal
// data in the clear.
TEST(SignTag2, FiscalDataThatCannotBeEncryptedIsNotSigned) {
  Scene scene;
  std::string dir = testing_pki::fresh_dir("unencryptable");
  ASSERT_EQ(chdir(dir.c_str()), 0);
  testing_pki::set_setting("BREVANT_CONFIG_DIR", dir.c_str());
  ASSERT_TRUE(run("cp " + q(material().dgi_pem) + " dgiprueba.pem"));
  testing_pki::set_setting("BREVANT_CFE_TDES_KEY", "0123");
  testing_pki::set_setting("BREVANT_CFE_TDES_IV", "1234567890ABCDEF");
  ASSERT_FALSE(xCrypCreate(material().signer + ".pem", "clave").empty());
  std::string doc = cfe("<CFE version=\"1.0\">", "<InfoAdicionalDoc>FCREJ A 0000001</InfoAdicionalDoc>"
                                                  "<Compl_Fiscal_Data><Dato>secreto</Dato></Compl_Fiscal_Data>");
  EXPECT_EQ(xCryptoSign(1, doc, "CFE", 1).find("secreto"), std::string::npos);
  EXPECT_FALSE(scene.op->boxes.empty());
  testing_pki::set_setting("BREVANT_CONFIG_DIR", nullptr);
}

}  // namespace
}  // namespace brevant
