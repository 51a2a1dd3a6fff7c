// Signed calls against a loopback HTTPS server: the endpoint choice, the
// envelope and its signature (checked by xmlsec1), the SOAP action on the
// wire, and the answers.
#include "einvoice/ws/xcall.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "einvoice/pki/pki.h"
#include "testing/pki/testcerts.h"
#include "testing/einvoice/mock_soap_server.h"
#include "library/elements.h"

namespace brevant {
namespace {

using testing_pki::fresh_dir;
using testing_pki::material;
using testing_pki::run;
using testing_pki::Scene;
using testing_pki::set_setting;
using testing_ws::MockSoapServer;
using testing_ws::server_cert;

// Joined with ":Body" in xmlsec_verifies, this namespace names the element whose Id attribute the
// signature's reference points to.
const char* k_soap_ns = "http://schemas.xmlsoap.org/soap/envelope/";
// The settings cleared by InFolder's destructor after each test. A test that sets one not listed
// here would leave it standing for the tests that follow in the same process.
const char* k_settings[] = {"BREVANT_DGI_HOST", "BREVANT_DGI_NAMESPACE", "BREVANT_DGI_SERVICE",
                            "BREVANT_DGI_CERT_PORT", "BREVANT_DGI_PROD_PORT", "BREVANT_DGI_QUERY_PORT",
                            "BREVANT_WS_CA_BUNDLE", "BREVANT_WS_TIMEOUT", "BREVANT_WS_CONNECT_TIMEOUT",
                            "BREVANT_CONFIG_DIR"};

// Makes one command-line word of a path. The text must hold no single quote of its own, as that
// would end the quoting early.
std::string q(const std::string& s) { return "'" + s + "'"; }

// True when xmlsec1 accepts the envelope's signature with the signer's key;
// the body's u:Id is declared to it as an ID.
bool xmlsec_verifies(const std::string& envelope) {
  // Counts across the whole run, so each envelope gets a file of its own (soap-1.xml, soap-2.xml
  // and so on) and one test's several checks don't overwrite each other.
  static int counter = 0;
  std::string file = material().dir + "/soap-" + std::to_string(++counter) + ".xml";
  testing_pki::write_file(file, envelope);
  // The key is taken from the test signer's own certificate file, so an envelope signed with
  // another key fails whatever certificate it carries. Without the ID declaration xmlsec1 could
  // not resolve the reference to the Body, and a good envelope would fail too.
  return run("xmlsec1 --verify --pubkey-cert-pem " + q(material().signer + ".pem") + " --id-attr:Id " +
             q(std::string(k_soap_ns) + ":Body") + " " + q(file));
}

// Counts the feeds, not the lines: eleven lines with no feed after the last give 10.
int line_feeds(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Each test runs in a folder of its own, where the marker files go.
class InFolder : public ::testing::Test {
 protected:
  // Makes the working folder and the configuration folder the same one, so that a marker written
  // by its bare name is found by the code under test. The failure is only recorded, because the
  // fatal assertions of GoogleTest can't be used in a constructor.
  InFolder() {
    std::string dir = fresh_dir("calls");
    if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "chdir";
    set_setting("BREVANT_CONFIG_DIR", dir.c_str());
  }
  // Runs after the members of derived fixtures are gone, so a Calls server has already stopped
  // when the settings are cleared. The working folder is left as it is; the next fixture moves to
  // its own.
  ~InFolder() override {
    for (const char* s : k_settings) set_setting(s, nullptr);
  }
  // Writes an empty file, so only its presence can count. A relative name lands in the test's
  // current folder, which the constructor has set.
  static void marker(const char* name) { testing_pki::write_file(name, ""); }
  Scene scene;
};

// The two flags say which marker files exist, and a null service leaves the setting unset. In
// expected, no value and an empty string are different results: the first is wanted when a known
// action has no endpoint, the second when the action itself is unknown.
struct EndpointCase {
  bool homologacion, prueba;
  const char* service;
  const char* action;
  std::optional<std::string> expected;
};

// The rows fix the order of precedence. A service setting wins over the markers; without it, the
// homologacion marker selects port 6443, no marker selects production, and the prueba marker alone
// gives no endpoint. Queries go to port 6440 under each marker combination tried here. The case of
// the action's letters doesn't matter, as SOBRE and StatCFE show.
TEST_F(InFolder, EndpointFollowsMarkerFilesAndTheServiceSetting) {
  const std::string cert = "https://efactura.dgi.gub.uy:6443/efactura/ws_certificacion";
  const std::string prod = "https://efactura.dgi.gub.uy/efactura/ws_efactura";
  const std::string query = "https://efactura.dgi.gub.uy:6440/efactura/ws_consultas";
  const EndpointCase cases[] = {
      {false, false, nullptr, "sobre", prod},
      {true, false, nullptr, "SOBRE", cert},
      {true, true, nullptr, "reporte", cert},
      {false, true, nullptr, "estado", std::nullopt},
      {true, true, nullptr, "ruc", query},
      {false, true, nullptr, "diacfe", query},
      {false, false, nullptr, "StatCFE", query},
      {true, false, "production", "sobre", prod},
      {false, true, "production", "sobre", prod},
      {false, false, "certification", "estado", cert},
      {false, false, nullptr, "otra", std::string()},
  };
  for (const EndpointCase& c : cases) {
    // Each row starts from no markers, otherwise those of the row before would add to its own. On
    // the first row there is nothing to remove and the failed unlink is of no consequence.
    unlink("_dgihomologacion.txt");
    unlink("_dgiprueba.txt");
    if (c.homologacion) marker("_dgihomologacion.txt");
    if (c.prueba) marker("_dgiprueba.txt");
    set_setting("BREVANT_DGI_SERVICE", c.service);
    EXPECT_EQ(dgi_endpoint(c.action), c.expected)
        << c.action << " homologacion " << c.homologacion << " prueba " << c.prueba;
  }
  // Host and port are replaced one by one while the path stays: 6440 becomes 9440 and ws_consultas
  // is kept.
  set_setting("BREVANT_DGI_HOST", "dgi.example");
  set_setting("BREVANT_DGI_QUERY_PORT", "9440");
  EXPECT_EQ(dgi_endpoint("ruc"), "https://dgi.example:9440/efactura/ws_consultas");
}

// The markers are the installation's: in the configuration folder, never
// the folder the program was started from.
TEST_F(InFolder, MarkersInTheCurrentFolderDoNotCount) {
  // The folder is made inside the test's own, so the relative name "conf" serves both as the
  // setting's value and as the start of the marker's path further down.
  ASSERT_EQ(mkdir("conf", 0700), 0);
  marker("_dgihomologacion.txt");
  marker("_dgiprueba.txt");
  set_setting("BREVANT_CONFIG_DIR", "conf");
  // Both markers lie in the current folder and none in conf. Were the current folder read, this
  // would be the 6443 address, as for the same two markers in the endpoint table.
  EXPECT_EQ(dgi_endpoint("sobre"), "https://efactura.dgi.gub.uy/efactura/ws_efactura");
  marker("conf/_dgihomologacion.txt");
  EXPECT_EQ(dgi_endpoint("sobre"), "https://efactura.dgi.gub.uy:6443/efactura/ws_certificacion");
}

// Adds a loaded signing certificate to the folder, which SignSoap and xcall need.
class Envelope : public InFolder {
 protected:
  // The tests dereference _xCryptoPub without a check. A fatal failure in SetUp keeps the test
  // body from running, so a certificate that doesn't load is reported here and not as a crash.
  void SetUp() override { ASSERT_FALSE(xCrypCreate(material().signer + ".pem", "clave").empty()); }
};

// Takes one envelope through its layout, its escaping and its signature, then shows that the
// signature does depend on the body, and that a query and an unknown action are treated
// differently.
TEST_F(Envelope, ElevenLinesSignedOverTheBodyAsBuilt) {
  std::string env = SignSoap(*_xCryptoPub, "<CFE a=\"1\">x &amp; y</CFE>", "Sobre");
  ASSERT_FALSE(env.empty());
  // Ten feeds separate eleven lines; the next check makes sure that none of them is a feed after
  // the last line.
  EXPECT_EQ(line_feeds(env), 10);
  EXPECT_NE(env.back(), '\n');
  // The closing tag is 13 characters long, so finding it at size minus 13 means that nothing at
  // all follows it.
  EXPECT_EQ(env.rfind("</s:Envelope>"), env.size() - 13);
  // Only the markup characters of the payload are escaped.
  EXPECT_NE(env.find("<dgi:Datain><dgi:xmlData>&lt;CFE a=\"1\"&gt;x &amp; y&lt;/CFE&gt;</dgi:xmlData></dgi:Datain>"),
            std::string::npos);
  EXPECT_NE(env.find("<o:BinarySecurityToken u:Id=\"TheX509Certificate\""), std::string::npos);
  EXPECT_NE(env.find(_xCryptoPub->x509certificate), std::string::npos);
  EXPECT_TRUE(xmlsec_verifies(env));

  std::string changed = env;
  // One letter is exchanged for another, which keeps the length and the well-formed markup. Only
  // the digest can then make the check fail, which shows that xmlsec_verifies really covers the
  // body.
  changed.replace(changed.find("x &amp; y"), 1, "z");
  EXPECT_FALSE(xmlsec_verifies(changed));

  // A query payload goes in as it is.
  std::string query = SignSoap(*_xCryptoPub, "<dgi:IdReceptor>77</dgi:IdReceptor>", "resprep");
  // Unlike the xmlData of an invoice, the payload stands here as elements directly under the
  // operation's own element, with its angle brackets unescaped.
  EXPECT_NE(query.find("<dgi:Consultarespuestareporte><dgi:IdReceptor>77</dgi:IdReceptor>"), std::string::npos);
  EXPECT_TRUE(xmlsec_verifies(query));

  // An action with no envelope gives an empty string, so callers must test for it before sending.
  EXPECT_EQ(SignSoap(*_xCryptoPub, "<a/>", "desconocida"), "");
}

// A body that is not UTF-8 can't cross the envelope's Latin-1: no envelope
// is made (rather than one with an empty body line under its signature), and
// the box says why.
TEST_F(Envelope, BodyThatIsNotUtf8MakesNoEnvelope) {
  // The byte F1 is ñ in Latin-1, but in UTF-8 it opens a four-byte sequence that the letter a
  // can't continue. The literal is split because a hex escape takes in all the hex digits that
  // follow, and would swallow the a.
  EXPECT_EQ(SignSoap(*_xCryptoPub, "<CFE>Pe\xF1" "a</CFE>", "sobre"), "");
  // Fatal, because the next line reads the first box and there must be one.
  ASSERT_EQ(scene.op->boxes.size(), 1u);
  EXPECT_NE(scene.op->boxes[0].find("0xF1"), std::string::npos) << scene.op->boxes[0];
}

// The calls, against the loopback server.
class Calls : public Envelope {
 protected:
  // All three ports lead to the same server, so the requests of the different endpoints are told
  // apart by their path alone. The base constructors have run by now, so the settings made here
  // add to the configuration folder they chose.
  Calls() : server(server_cert().cert, server_cert().key) {
    std::string port = std::to_string(server.port());
    set_setting("BREVANT_DGI_HOST", "127.0.0.1");
    for (const char* s : {"BREVANT_DGI_CERT_PORT", "BREVANT_DGI_PROD_PORT", "BREVANT_DGI_QUERY_PORT"})
      set_setting(s, port.c_str());
    // The loopback server's certificate is accepted through this bundle; a server outside it is
    // refused, as the test with the stranger shows.
    set_setting("BREVANT_WS_CA_BUNDLE", material().ca_pem.c_str());
    set_setting("BREVANT_WS_TIMEOUT", "10");
  }
  MockSoapServer server;
};

// Puts an answer's content into a SOAP 1.1 envelope. The content goes in as it is, so a document
// meant to arrive as text has to be escaped by the caller.
std::string soap(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><SOAP-ENV:Envelope "
         "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>" +
         inner + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// What one action must look like on the wire. The SOAP action and the path are compared whole,
// while operation is the run of opening tags looked for inside the body.
struct ActionCase {
  const char* action;
  const char* path;
  const char* soap_action;
  const char* operation;
};

TEST_F(Calls, EveryActionGoesSignedToItsPathUnderItsSoapAction) {
  // Without this marker the first three actions would go to ws_efactura. The queries keep their
  // path either way.
  marker("_dgihomologacion.txt");
  const ActionCase cases[] = {
      {"sobre", "/efactura/ws_certificacion", "http://dgi.gub.uyaction/AWS_EFACTURA.EFACRECEPCIONSOBRE",
       "<dgi:WS_eFactura.EFACRECEPCIONSOBRE><dgi:Datain><dgi:xmlData>"},
      {"reporte", "/efactura/ws_certificacion", "http://dgi.gub.uyaction/AWS_EFACTURA.EFACRECEPCIONREPORTE",
       "<dgi:WS_eFactura.EFACRECEPCIONREPORTE><dgi:Datain><dgi:xmlData>"},
      {"Estado", "/efactura/ws_certificacion", "http://dgi.gub.uyaction/AWS_EFACTURA.EFACCONSULTARESTADOENVIO",
       "<dgi:WS_eFactura.EFACCONSULTARESTADOENVIO><dgi:Datain><dgi:xmlData>"},
      {"ruc", "/efactura/ws_consultas", "http://dgi.gub.uyaction/AWS_eFactura_Consultas.EFACCONSULTARRUCEMISORES>",
       "<dgi:WS_eFactura_Consultas.EFACCONSULTARRUCEMISORES><dgi:Consultarucemisores>"},
      {"statcfe", "/efactura/ws_consultas", "http://dgi.gub.uyaction/AWS_eFactura_Consultas.EFACCONSULTAESTADOCFE>",
       "<dgi:WS_eFactura_Consultas.EFACCONSULTARESTADOCFE><dgi:Cfeid>"},
      {"envios", "/efactura/ws_consultas", "http://dgi.gub.uyaction/AWS_eFactura_Consultas.EFACCONSULTARENVIOSCFE>",
       "<dgi:WS_eFactura_Consultas.EFACCONSULTARENVIOSCFE><dgi:Cfeid>"},
      {"statrep", "/efactura/ws_consultas",
       "http://dgi.gub.uyaction/AWS_eFactura_Consultas.EFACCONSULTARENVIOSREPORTE>",
       "<dgi:WS_eFactura_Consultas.EFACCONSULTARENVIOSREPORTE><dgi:Consultaenviosreporte>"},
      {"resprep", "/efactura/ws_consultas",
       "http://dgi.gub.uyaction/AWS_eFactura_Consultas.EFACCONSULTARRESPUESTAREPORTE>",
       "<dgi:WS_eFactura_Consultas.EFACCONSULTARRESPUESTAREPORTE><dgi:Consultarespuestareporte>"},
      {"diacfe", "/efactura/ws_consultas",
       "http://dgi.gub.uyaction/AWS_eFactura_Consultas.EFACCONSULTARCFERECIBIDOS>",
       "<dgi:WS_eFactura_Consultas.EFACCONSULTARCFERECIBIDOS><dgi:Consultacferecibidos>"},
  };
  // The results are not looked at, as this test is about the requests that the server records.
  for (const ActionCase& c : cases) xcall(c.action, "<Dato>1</Dato>");
  auto got = server.requests();
  // Request i is compared with case i below, so a missing or extra request must stop the test
  // before the pairs go out of step.
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(cases[i].action);
    EXPECT_EQ(got[i].method, "POST");
    EXPECT_EQ(got[i].path, cases[i].path);
    EXPECT_EQ(got[i].soap_action, cases[i].soap_action);
    EXPECT_NE(got[i].content_type.find("text/xml"), std::string::npos);
    EXPECT_NE(got[i].body.find(cases[i].operation), std::string::npos);
    // Verifies the bytes that arrived, not those that SignSoap returned, so a change made between
    // signing and sending would show.
    EXPECT_TRUE(xmlsec_verifies(got[i].body));
  }
}

TEST_F(Calls, EnvelopeWithAccentsArrivesAsUtf8AndVerifies) {
  // The two bytes C3 B1 are ñ in UTF-8. It becomes the single byte F1 in the envelope's Latin-1
  // and must be two bytes again on the wire, or the search below finds nothing.
  xcall("sobre", "<CFE><Nombre>Pe\xC3\xB1" "a</Nombre></CFE>");
  auto got = server.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].body.find("Pe\xC3\xB1" "a"), std::string::npos);
  EXPECT_TRUE(xmlsec_verifies(got[0].body));
}

// Whatever its text, the body the service receives verifies: the digest is
// the Body's canonical form, which is what a verifier digests, not the text
// as it was typed (escapes, character references, a carriage return).
TEST_F(Calls, EveryBodyTheServiceReceivesVerifies) {
  // Two thousand elements, each with a character reference, entities and a carriage return, so
  // that the differences between typed and canonical text are spread over a long body and not just
  // a short one.
  std::string long_body = "<CFE>";
  for (int i = 0; i < 2000; ++i) long_body += "<L n=\"" + std::to_string(i) + "\">l&#237;nea &amp; &quot;" +
                                              std::to_string(i) + "&quot;\r\n</L>";
  long_body += "</CFE>";
  // In text, canonical XML writes &quot; and &apos; as plain characters and &#237; as the letter
  // itself. A typed carriage return and line feed become one line feed on parsing, while &#13;
  // survives and is written &#xD;. A digest of the typed text would therefore differ from the
  // verifier's in such rows.
  const std::pair<const char*, std::string> cases[] = {
      {"sobre", "<CFE><A>El &quot;Sol&quot;</A></CFE>"},
      {"sobre", "<CFE a=\"&quot;\"/>"},
      {"sobre", "<CFE><A>O&apos;Neil</A></CFE>"},
      {"sobre", "<CFE><A>Art&#237;culo</A></CFE>"},
      {"sobre", "<CFE><A>l1&#13;\nl2</A></CFE>"},
      {"reporte", "<CFE><A>l1\r\nl2</A></CFE>"},
      {"sobre", "<CFE a=\"x\ty\r\nz\" b='1'/>"},
      {"sobre", "<CFE><A>Pe\xC3\xB1" "a &amp; &lt;x&gt;</A></CFE>"},
      {"sobre", "<CFE><A>El \"Sol\" O'Neil</A></CFE>"},
      {"estado", long_body},
      {"resprep", "<dgi:IdReceptor>&quot;7&#13;&#x41;</dgi:IdReceptor>"},
      {"statcfe", "<dgi:Serie a='&apos;'>O'Neil \r\n\xD1</dgi:Serie>"},
  };
  for (const auto& [action, body] : cases) xcall(action, body);
  auto got = server.requests();
  ASSERT_EQ(got.size(), std::size(cases));
  // Only the first 80 characters of the body are printed, as the long one would flood the report.
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(xmlsec_verifies(got[i].body)) << cases[i].first << " " << cases[i].second.substr(0, 80);
}

// A body that can't be sent as signed (a character the envelope's Latin-1
// can't hold, bytes that are not UTF-8, text that is not well-formed XML)
// makes no request; the box names what is wrong.
TEST_F(Calls, ABodyThatCantBeSentAsSignedMakesNoRequest) {
  // The second text is what the box must hold. Bytes that decode are named by code point: E2 82 AC
  // gives 0x2000 + 0x80 + 0x2C, so U+20AC. A byte that doesn't decode is named by its value. The
  // last three rows are valid UTF-8 that an XML parser refuses: a control character, a bare
  // ampersand, and an entity that XML doesn't predefine.
  const std::pair<std::string, std::string> cases[] = {
      {"<CFE><A>10 \xE2\x82\xAC</A></CFE>", "U+20AC"},
      {"<CFE><A>\xE2\x80\x9CSol\xE2\x80\x9D</A></CFE>", "U+201C"},
      {"<CFE><A>\xF0\x9F\x98\x80</A></CFE>", "U+1F600"},
      {"<CFE><A>\xEF\xBF\xBE</A></CFE>", "U+FFFE"},
      {"<CFE><A>Pe\xF1" "a</A></CFE>", "0xF1"},
      {"<CFE><A>x\x01y</A></CFE>", "XML"},
      {"<CFE><A>A & B</A></CFE>", "XML"},
      {"<CFE><A>&nbsp;</A></CFE>", "XML"},
  };
  for (const auto& [body, named] : cases) {
    // Emptied for each row, so the count of one below belongs to this call alone.
    scene.op->boxes.clear();
    EXPECT_EQ(xcall("sobre", body), "") << body;
    ASSERT_EQ(scene.op->boxes.size(), 1u) << body;
    EXPECT_NE(scene.op->boxes[0].find(named), std::string::npos) << scene.op->boxes[0];
  }
  // A query body is checked alike.
  scene.op->boxes.clear();
  // The element is opened as IdReceptor and closed as Otro, so the text is not well-formed.
  EXPECT_EQ(xcall("resprep", "<dgi:IdReceptor>7</dgi:Otro>"), "");
  EXPECT_EQ(scene.op->boxes.size(), 1u);
  // The server keeps its requests for the whole test, so this one check covers the rows above as
  // well as the query.
  EXPECT_TRUE(server.requests().empty());
}

// A refusal of the service is the call's failure, said as such, even when it
// carries an acknowledgement: never an answer.
TEST_F(Calls, ARefusalOfTheServiceIsNeverAnAnswer) {
  // Both acknowledgements have the shape that xcall accepts under a 200, as the end of this test
  // shows. A reader that searched for the element without first looking at the status or the fault
  // would return them.
  const std::string ack = "<Dataout><xmlData>&lt;ACKSobre&gt;AS&lt;/ACKSobre&gt;</xmlData></Dataout>";
  const std::string query_ack = "<Ackconsultaestadocfe><Estado>AE</Estado></Ackconsultaestadocfe>";
  struct Case {
    const char* action;
    int status;
    std::string answer;
    const char* said;
  };
  // The first rows refuse by HTTP status; a 302 counts as a refusal too and is reported, not
  // followed. The last two come under a 200 and refuse by a Fault: the SOAP 1.1 form gives its
  // words in faultstring, the SOAP 1.2 form in Reason and Text under another prefix.
  const Case cases[] = {
      {"sobre", 500, soap(ack), "HTTP 500"},
      {"sobre", 503, soap(ack), "HTTP 503"},
      {"reporte", 404, soap(ack), "HTTP 404"},
      {"estado", 401, soap(ack), "HTTP 401"},
      {"sobre", 302, soap(ack), "HTTP 302"},
      {"statcfe", 500, soap(query_ack), "HTTP 500"},
      {"sobre", 200,
       soap("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Firma invalida</faultstring>"
            "<detail>" + ack + "</detail></SOAP-ENV:Fault>"),
       "Firma invalida"},
      {"statcfe", 200, soap("<soap:Fault xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Reason>"
                            "<soap:Text xml:lang=\"es\">Rechazado</soap:Text></soap:Reason><soap:Detail>" +
                            query_ack + "</soap:Detail></soap:Fault>"),
       "Rechazado"},
  };
  for (const Case& c : cases) {
    scene.op->boxes.clear();
    server.answer(c.status, c.answer);
    EXPECT_EQ(xcall(c.action, "<X>1</X>"), "") << c.action << " " << c.status;
    ASSERT_EQ(scene.op->boxes.size(), 1u) << c.action << " " << c.status;
    EXPECT_NE(scene.op->boxes[0].find(c.said), std::string::npos) << scene.op->boxes[0];
  }
  // The same acknowledgements under a 200 are answers; a document that only
  // names a Fault in its escaped text is one too.
  scene.op->boxes.clear();
  server.answer(200, soap(ack));
  // Only &lt; is turned back into its character: the expected text keeps &gt;, and the xmlData
  // tags stay around it. Code that reads these answers has to work with that mixed form.
  EXPECT_EQ(xcall("sobre", "<X>1</X>"), "<xmlData><ACKSobre&gt;AS</ACKSobre&gt;</xmlData>");
  server.answer(200, soap("<Dataout><xmlData>&lt;Fault&gt;x&lt;/Fault&gt;</xmlData></Dataout>"));
  EXPECT_EQ(xcall("sobre", "<X>1</X>"), "<xmlData><Fault&gt;x</Fault&gt;</xmlData>");
  server.answer(200, soap(query_ack));
  EXPECT_EQ(xcall("statcfe", "<X>1</X>"), query_ack);
  // The list was emptied before the three good answers, so none of them may have raised a message.
  EXPECT_TRUE(scene.op->boxes.empty());
}

// One answer and what xcall must make of it; an empty expected text stands for every kind of
// failure, and name is printed when a row differs.
struct AnswerCase {
  const char* name;
  const char* action;
  int status;
  std::string answer;
  std::string expected;
};

// The action decides which element is cut out: xmlData for sobre, Ackconsultaestadocfe for
// statcfe. What stands around it, such as Resp or Dataout, is dropped. An answer without the
// wanted element, or with no content at all, gives an empty string even under a 200.
TEST_F(Calls, AnswerElementOrEmpty) {
  const AnswerCase cases[] = {
      {"escaped document comes back unescaped, in UTF-8", "sobre", 200,
       soap("<Dataout><xmlData>&lt;ACKSobre&gt;&lt;Estado&gt;AS&lt;/Estado&gt;&lt;Motivo&gt;Recib\xC3\xAD"
            "do&lt;/Motivo&gt;&lt;/ACKSobre&gt;</xmlData></Dataout>"),
       "<xmlData><ACKSobre&gt;<Estado&gt;AS</Estado&gt;<Motivo&gt;Recib\xC3\xAD" "do</Motivo&gt;</ACKSobre&gt;"
       "</xmlData>"},
      {"query answer element taken whole", "statcfe", 200,
       soap("<Resp><Ackconsultaestadocfe><Estado>AE</Estado></Ackconsultaestadocfe></Resp>"),
       "<Ackconsultaestadocfe><Estado>AE</Estado></Ackconsultaestadocfe>"},
      {"SOAP fault", "estado", 500,
       soap("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring>Firma invalida</faultstring>"
            "</SOAP-ENV:Fault>"),
       ""},
      {"query fault", "envios", 500, soap("<SOAP-ENV:Fault><faultstring>x</faultstring></SOAP-ENV:Fault>"), ""},
      {"answer without its element", "reporte", 200, soap("<Dataout><Otro>1</Otro></Dataout>"), ""},
      {"empty answer", "diacfe", 200, "", ""},
  };
  for (const AnswerCase& c : cases) {
    server.answer(c.status, c.answer);
    EXPECT_EQ(xcall(c.action, "<X>1</X>"), c.expected) << c.name;
  }
  // Every row did reach the server, so the empty results come from reading the answer and not from
  // a call refused beforehand.
  EXPECT_EQ(server.requests().size(), std::size(cases));
}

// Bodies past libxml2's limits for untrusted input (ten million characters
// in one text, which an e-invoice payload becomes once escaped, or dense
// markup) are signed over the whole Body: what the service receives
// verifies.
std::string lines_of_text(size_t bytes) {
  // One line is 54 bytes long, so the text passes the target by 53 at most and the 64 spare bytes
  // avoid a reallocation. A target of 1000 gives 19 lines, or 1026 bytes.
  std::string text;
  text.reserve(bytes + 64);
  while (text.size() < bytes) text += "linea 0123456789 &amp; &lt;x&gt; Pe\xC3\xB1" "a texto del dato\n";
  return text;
}

// Strains the number of nodes where lines_of_text strains the length of one text. Twenty million
// bytes come to some 650,000 L elements, each with a V inside.
std::string dense_markup(size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  for (int i = 0; text.size() < bytes; ++i) text += "<L n=\"" + std::to_string(i) + "\"><V>" + std::to_string(i) + "</V></L>";
  return text;
}

// The first row is an ordinary size for comparison. In the sobre rows the payload is escaped, so
// even dense markup becomes one text of more than ten million characters; in the resprep and
// diacfe rows it stays as it is, giving one long text and a great many elements.
TEST_F(Calls, ABodyOfAnySizeIsSignedWhole) {
  const std::pair<const char*, std::string> cases[] = {
      {"sobre", "<CFE><Adenda>" + lines_of_text(1000) + "</Adenda></CFE>"},
      {"sobre", "<CFE><Adenda>" + lines_of_text(14000000) + "</Adenda></CFE>"},
      {"sobre", "<CFE>" + dense_markup(20000000) + "</CFE>"},
      {"resprep", "<dgi:IdReceptor>" + lines_of_text(14000000) + "</dgi:IdReceptor>"},
      {"diacfe", "<dgi:RUCEmisor>" + dense_markup(20000000) + "</dgi:RUCEmisor>"},
  };
  for (const auto& [action, body] : cases) {
    server.answer(200, soap("<Dataout><xmlData>&lt;ACKSobre&gt;AS&lt;/ACKSobre&gt;</xmlData></Dataout>"));
    xcall(action, body);
  }
  // The boxes are not cleared between the calls, so this covers all five. GoogleTest evaluates the
  // streamed part only on failure, so the first box is not read when the list is empty.
  EXPECT_TRUE(scene.op->boxes.empty()) << scene.op->boxes[0];
  auto got = server.requests();
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].first) + " of " + std::to_string(cases[i].second.size()) + " bytes");
    // A body cut short before signing would still verify. With the envelope added, what arrives
    // must be larger than the payload, and this catches such a cut.
    EXPECT_GT(got[i].body.size(), cases[i].second.size());
    EXPECT_TRUE(xmlsec_verifies(got[i].body));
  }
}

// An answer counts only when it came whole: a connection closed before the
// announced length, or (with no length) before the envelope closes, is the
// call's failure with a box, at every cut.
TEST_F(Calls, AnAnswerCutShortIsNoAnswer) {
  struct Action {
    const char* name;
    std::string answer, expected;
  };
  // One action of each kind: an escaped document that is unescaped on return, and a query element
  // that is taken whole.
  const Action actions[] = {
      {"sobre",
       soap("<Dataout><xmlData>&lt;ACKSobre&gt;&lt;Estado&gt;AS&lt;/Estado&gt;&lt;Motivo&gt;Recib\xC3\xAD"
            "do&lt;/Motivo&gt;&lt;/ACKSobre&gt;</xmlData></Dataout>"),
       "<xmlData><ACKSobre&gt;<Estado&gt;AS</Estado&gt;<Motivo&gt;Recib\xC3\xAD" "do</Motivo&gt;</ACKSobre&gt;"
       "</xmlData>"},
      {"resprep", soap("<Resp><Ackrepdiario><Estado>AE</Estado><Motivo>ok</Motivo></Ackrepdiario></Resp>"),
       "<Ackrepdiario><Estado>AE</Estado><Motivo>ok</Motivo></Ackrepdiario>"},
  };
  struct Way {
    const char* name;
    const char* status_line;
    bool length;
  };
  // With a length the client can compare it with what came. Without one the closing of the
  // connection ends the body, so a cut looks like a normal end to HTTP and only the unclosed
  // envelope gives it away.
  const Way ways[] = {
      {"HTTP/1.1 with a length", "HTTP/1.1 200 OK", true},
      {"HTTP/1.1 without a length", "HTTP/1.1 200 OK", false},
      {"HTTP/1.0 without a length", "HTTP/1.0 200 OK", false},
  };
  for (const Action& a : actions) {
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(a.name) + ", " + w.name);
      // Sends the first bytes of the answer but announces the length of the whole, which is what
      // makes it a cut. The boxes are cleared before the call, so they can be counted for each
      // one.
      auto sent = [&](size_t bytes) {
        server.answer_raw(std::string(w.status_line) + "\r\nContent-Type: text/xml; charset=utf-8\r\n" +
                          (w.length ? "Content-Length: " + std::to_string(a.answer.size()) + "\r\n" : "") +
                          "Connection: close\r\n\r\n" + a.answer.substr(0, bytes));
        scene.op->boxes.clear();
        return xcall(a.name, "<X>1</X>");
      };
      // The whole answer goes through the same raw path first. Otherwise a mistake in the
      // hand-written headers could be what makes the cut answers come back empty.
      EXPECT_EQ(sent(a.answer.size()), a.expected);
      EXPECT_TRUE(scene.op->boxes.empty());
      // Starts with headers and no body, and ends between one and ten bytes short of the whole. As
      // the envelope's closing tag is 20 characters long, that last cut holds the complete answer
      // element and must still be refused.
      for (size_t cut = 0; cut < a.answer.size(); cut += 10) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(sent(cut), "");
        ASSERT_EQ(scene.op->boxes.size(), 1u);
        EXPECT_NE(scene.op->boxes[0].find("llegó cortada"), std::string::npos) << scene.op->boxes[0];
      }
    }
  }
}

// An e-invoice answer comes back in UTF-8 converted once, whether or not
// it holds characters Latin-1 lacks.
TEST_F(Calls, AnAnswerIsConvertedOnce) {
  // The letter ñ exists in Latin-1 and the euro sign does not, so the rows would take different
  // ways through a conversion by way of Latin-1. Converted twice, C3 B1 would come back as C3 83
  // C2 B1.
  const std::pair<std::string, std::string> cases[] = {
      {"Pe\xC3\xB1" "a", "Pe\xC3\xB1" "a"},
      {"Pe\xC3\xB1" "a 10 \xE2\x82\xAC", "Pe\xC3\xB1" "a 10 \xE2\x82\xAC"},
  };
  for (const auto& [sent, expected] : cases) {
    server.answer(200, soap("<Dataout><xmlData>&lt;M&gt;" + sent + "&lt;/M&gt;</xmlData></Dataout>"));
    EXPECT_EQ(xcall("sobre", "<X>1</X>"), "<xmlData><M&gt;" + expected + "</M&gt;</xmlData>") << sent;
  }
}

// A body holding an Id of the envelope's own (the Body's, the
// certificate's) would give the signature's reference two targets: it is
// refused before any request, the box naming the Id.
TEST_F(Calls, ABodyHoldingTheEnvelopesIdIsRefused) {
  // The Id is matched as a parser sees it, not as it is typed: in the second row &#66; is the
  // letter B and the spaces around the value don't count, which leaves TheBody. Another prefix,
  // xml:id and an unprefixed ID in capitals are caught as well.
  const std::pair<std::string, std::string> cases[] = {
      {"<dgi:IdReceptor u:Id=\"TheBody\">7</dgi:IdReceptor>", "TheBody"},
      {"<dgi:IdReceptor xmlns:w=\"urn:w\" w:Id=\" The&#66;ody \">7</dgi:IdReceptor>", "TheBody"},
      {"<dgi:IdReceptor><X xml:id=\"TheBody\"/></dgi:IdReceptor>", "TheBody"},
      {"<dgi:IdReceptor ID='TheX509Certificate'>7</dgi:IdReceptor>", "TheX509Certificate"},
  };
  for (const auto& [body, named] : cases) {
    SCOPED_TRACE(body);
    scene.op->boxes.clear();
    EXPECT_EQ(xcall("resprep", body), "");
    ASSERT_EQ(scene.op->boxes.size(), 1u);
    EXPECT_NE(scene.op->boxes[0].find("\"" + named + "\""), std::string::npos) << scene.op->boxes[0];
  }
  EXPECT_TRUE(server.requests().empty());
  // Another Id goes, and so does an e-invoice body naming it in its text.
  xcall("resprep", "<dgi:IdReceptor u:Id=\"Otro\">7</dgi:IdReceptor>");
  xcall("sobre", "<CFE u:Id=\"TheBody\">1</CFE>");
  auto got = server.requests();
  ASSERT_EQ(got.size(), 2u);
  for (const auto& r : got) EXPECT_TRUE(xmlsec_verifies(r.body));
}

TEST_F(Calls, NoCallWithoutAValidCertificateOrForAnUnknownAction) {
  EXPECT_EQ(xcall("otra", "<X/>"), "");
  // Moves the scene's clock far past the certificate's end; the certificate loaded in SetUp stays
  // the same.
  scene.clock->set(DateTime(Date(2100, 1, 1), 0, 0, 0));
  EXPECT_EQ(xcall("sobre", "<X/>"), "");
  // A single box after two calls: the unknown action before it gave an empty string without a
  // message.
  ASSERT_EQ(scene.op->boxes.size(), 1u);
  // Finding the text at position 0 checks how the message begins and leaves the rest of it open.
  EXPECT_EQ(scene.op->boxes[0].rfind("Este Certificado caduc", 0), 0u);
  EXPECT_EQ(xcall("sobre", "<X/>"), "");  // released with the message
  EXPECT_TRUE(server.requests().empty());
}

// An answer that xStatCFE would accept is waiting, so an empty result can only mean that the call
// stopped at the certificate. The stranger's empty list shows that the signed request was not
// handed over either.
TEST_F(Calls, ServerNotTrustedByTheCaBundleGetsNothing) {
  MockSoapServer stranger(testing_ws::untrusted_server_cert().cert, testing_ws::untrusted_server_cert().key);
  set_setting("BREVANT_DGI_QUERY_PORT", std::to_string(stranger.port()).c_str());
  stranger.answer(200, soap("<Ackconsultaestadocfe>1</Ackconsultaestadocfe>"));
  EXPECT_EQ(xStatCFE(101, "A", 1), "");
  EXPECT_TRUE(stranger.requests().empty());
}

TEST_F(Calls, QueryPayloads) {
  // The series is trimmed and the number loses its decimals: 1234.4 goes out as 1234. This value
  // doesn't tell cutting from rounding.
  xStatCFE(Decimal::from_text("101"), " A ", Decimal::from_text("1234.4"));
  xEnviosCFE(111, "B", 7);
  xStatRep(" 2024-03-05 ", " 2 ");
  // This identifier keeps its blanks in the request, and so does the tax identifier in the next
  // call, while dates, series and sequence are trimmed. The checks below hold both behaviours in
  // place.
  xRespRep(" 55 ");
  xDiaCFE(" 210000000017", 101, " 2024-03-01", "2024-03-05 ");
  auto got = server.requests();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_NE(got[0].body.find("<dgi:Cfeid><dgi:TipoCFE>101</dgi:TipoCFE><dgi:Serie>A</dgi:Serie><dgi:Nro>1234"
                             "</dgi:Nro></dgi:Cfeid>"),
            std::string::npos);
  EXPECT_NE(got[1].body.find("<dgi:TipoCFE>111</dgi:TipoCFE><dgi:Serie>B</dgi:Serie><dgi:Nro>7</dgi:Nro>"),
            std::string::npos);
  EXPECT_NE(got[2].body.find("<dgi:FechaResumen>2024-03-05</dgi:FechaResumen><dgi:Secuencia>2</dgi:Secuencia>"
                             "<dgi:IdEmisor>0</dgi:IdEmisor>"),
            std::string::npos);
  EXPECT_NE(got[3].body.find("<dgi:IdReceptor> 55 </dgi:IdReceptor>"), std::string::npos);
  EXPECT_NE(got[4].body.find("<dgi:RUCEmisor> 210000000017</dgi:RUCEmisor><dgi:TipoCFE>101</dgi:TipoCFE>"
                             "<dgi:Serie></dgi:Serie><dgi:Nro>0</dgi:Nro><dgi:FechaDesde>2024-03-01</dgi:FechaDesde>"
                             "<dgi:FechaHasta>2024-03-05</dgi:FechaHasta>"),
            std::string::npos);
}

TEST_F(Calls, TaxIdentifierQuestions) {
  // A tax identifier with letters, like a blank one, is turned away before the network; the empty
  // request list proves it for both calls.
  EXPECT_EQ(xRutMail("RUC210000000017"), "");
  EXPECT_EQ(xRutFecha("  "), Date());
  EXPECT_TRUE(server.requests().empty());

  auto ruc = [](const std::string& inner) { return soap("<Rucemisoresmail>" + inner + "</Rucemisoresmail>"); };
  server.answer(200, ruc("<RUC>210000000017</RUC><MAIL>fe@empresa.com.uy</MAIL><MAIL>otro@x</MAIL>"));
  // The blanks are taken off before the number goes into the filter, and the first of the two MAIL
  // elements is the one returned.
  EXPECT_EQ(xRutMail(" 210000000017 "), "fe@empresa.com.uy");
  auto got = server.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].body.find("<dgi:Consultarucemisores><dgi:Filtro_eFacDocNro>210000000017</dgi:Filtro_eFacDocNro>"
                             "<dgi:Filtro_eFacDenominacion></dgi:Filtro_eFacDenominacion>"
                             "<dgi:Filtro_eFacRUCEmisorAudFchHora>2013-05-20T15:18:58Z"
                             "</dgi:Filtro_eFacRUCEmisorAudFchHora></dgi:Consultarucemisores>"),
            std::string::npos);

  // A time after the date is dropped. Text that is no date and an empty element both give the
  // empty Date.
  const std::pair<std::string, Date> dates[] = {
      {"2015-07-01T00:00:00", Date(2015, 7, 1)},
      {"2009-12-31", Date(2009, 12, 31)},
      {"sin fecha", Date()},
      {"", Date()},
  };
  for (const auto& [text, date] : dates) {
    server.answer(200, ruc("<FECHA_INICIO>" + text + "</FECHA_INICIO>"));
    EXPECT_EQ(xRutFecha("210000000017"), date) << text;
  }
  // A refused call gives the same empty Date as an answer without one, so the caller can't tell
  // the two apart by the value.
  server.answer(500, "");
  EXPECT_EQ(xRutFecha("210000000017"), Date());
}

}  // namespace
}  // namespace brevant
