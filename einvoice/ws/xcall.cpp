// SignSoap, xcall and the query questions.
#include "einvoice/ws/xcall.h"

#include <unistd.h>

#include <cctype>

#include "einvoice/pki/pki.h"
#include "einvoice/pki/xmlcanon.h"
#include "einvoice/ws/dgiws.h"
#include "library/elements.h"
#include "library/text.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvlocation.h"
#include "runtime/support/settings.h"

namespace brevant {
namespace {

constexpr const char* k_dsig = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* k_soap = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* k_wsu =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
constexpr const char* k_wsse =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
constexpr const char* k_x509v3 =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3";
constexpr const char* k_base64 =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";
constexpr const char* k_xsd = "http://www.w3.org/2001/XMLSchema";
constexpr const char* k_xsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* k_exc_c14n = "http://www.w3.org/2001/10/xml-exc-c14n#";
constexpr const char* k_rsa_sha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
constexpr const char* k_sha1 = "http://www.w3.org/2000/09/xmldsig#sha1";

constexpr const char* k_datain_open = "<dgi:Datain><dgi:xmlData>";
constexpr const char* k_datain_close = "</dgi:xmlData></dgi:Datain>";

// The query service's SOAP actions end in ">", and "statcfe" names its
// operation differently in the action and in the element: both are what the
// service expects.
const DgiAction k_actions[] = {
    {"sobre", false, "dgi:WS_eFactura.EFACRECEPCIONSOBRE", k_datain_open, k_datain_close,
     "action/AWS_EFACTURA.EFACRECEPCIONSOBRE", "xmlData"},
    {"reporte", false, "dgi:WS_eFactura.EFACRECEPCIONREPORTE", k_datain_open, k_datain_close,
     "action/AWS_EFACTURA.EFACRECEPCIONREPORTE", "xmlData"},
    {"estado", false, "dgi:WS_eFactura.EFACCONSULTARESTADOENVIO", k_datain_open, k_datain_close,
     "action/AWS_EFACTURA.EFACCONSULTARESTADOENVIO", "xmlData"},
    {"ruc", true, "dgi:WS_eFactura_Consultas.EFACCONSULTARRUCEMISORES", "<dgi:Consultarucemisores>",
     "</dgi:Consultarucemisores>", "action/AWS_eFactura_Consultas.EFACCONSULTARRUCEMISORES>", "Rucemisoresmail"},
    {"statcfe", true, "dgi:WS_eFactura_Consultas.EFACCONSULTARESTADOCFE", "<dgi:Cfeid>", "</dgi:Cfeid>",
     "action/AWS_eFactura_Consultas.EFACCONSULTAESTADOCFE>", "Ackconsultaestadocfe"},
    {"envios", true, "dgi:WS_eFactura_Consultas.EFACCONSULTARENVIOSCFE", "<dgi:Cfeid>", "</dgi:Cfeid>",
     "action/AWS_eFactura_Consultas.EFACCONSULTARENVIOSCFE>", "Ackconsultaenvioscfe"},
    {"statrep", true, "dgi:WS_eFactura_Consultas.EFACCONSULTARENVIOSREPORTE", "<dgi:Consultaenviosreporte>",
     "</dgi:Consultaenviosreporte>", "action/AWS_eFactura_Consultas.EFACCONSULTARENVIOSREPORTE>",
     "Ackconsultaenviosreporte"},
    {"resprep", true, "dgi:WS_eFactura_Consultas.EFACCONSULTARRESPUESTAREPORTE", "<dgi:Consultarespuestareporte>",
     "</dgi:Consultarespuestareporte>", "action/AWS_eFactura_Consultas.EFACCONSULTARRESPUESTAREPORTE>",
     "Ackrepdiario"},
    {"diacfe", true, "dgi:WS_eFactura_Consultas.EFACCONSULTARCFERECIBIDOS", "<dgi:Consultacferecibidos>",
     "</dgi:Consultacferecibidos>", "action/AWS_eFactura_Consultas.EFACCONSULTARCFERECIBIDOS>",
     "Ackconsultacferecibidos"},
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Built anew in one pass: time in proportion to the text, whatever its size.
std::string replace_all(const std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, at)) {
    out.append(text, at, hit - at);
    out += to;
    at = hit + from.size();
  }
  out.append(text, at, std::string::npos);
  return out;
}

// The e-invoice payload as the envelope carries it: every ">" as "&gt;" and
// every "<" as "&lt;", nothing else escaped, in one pass.
std::string escaped_payload(const std::string& body) {
  std::string out;
  out.reserve(body.size() + body.size() / 4);
  for (char c : body) {
    if (c == '>') out += "&gt;";
    else if (c == '<') out += "&lt;";
    else out += c;
  }
  return out;
}

constexpr const char* k_body_id = "TheBody";
constexpr const char* k_certificate_id = "TheX509Certificate";

std::string service_namespace() { return setting("BREVANT_DGI_NAMESPACE", "http://dgi.gub.uy"); }

std::string url(const std::string& port_setting, const std::string& default_port, const std::string& path_setting,
                const std::string& default_path) {
  std::string port = xkernel::trim_blanks(setting(port_setting, default_port));
  return "https://" + setting("BREVANT_DGI_HOST", "efactura.dgi.gub.uy") + (port.empty() ? "" : ":" + port) +
         setting(path_setting, default_path);
}

// The marker files are the installation's, in its configuration folder.
bool exists(const char* file) { return access(config_file(file).c_str(), F_OK) == 0; }

std::string element(const std::string& name, const std::string& value) {
  return "<" + name + ">" + value + "</" + name + ">";
}

std::string integer_text(const Decimal& n) { return std::to_string(n.round_whole().to_integer()); }

bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Where the first start tag of that local name (any prefix) begins, from
// `from` on; npos when there is none.
size_t start_tag(const std::string& s, const std::string& local, size_t from) {
  for (size_t at = s.find(local, from); at != std::string::npos; at = s.find(local, at + 1)) {
    size_t end = at + local.size();
    if (end >= s.size()) break;
    char after = s[end];
    if (after != '>' && after != '/' && !std::isspace(static_cast<unsigned char>(after))) continue;
    if (at > 0 && s[at - 1] == '<') return at - 1;
    if (at > 1 && s[at - 1] == ':') {
      size_t p = at - 1;
      while (p > 0 && name_char(s[p - 1])) --p;
      if (p > 0 && p < at - 1 && s[p - 1] == '<') return p - 1;
    }
  }
  return std::string::npos;
}

// The SOAP Fault of an answer (SOAP 1.1 or 1.2, any prefix): "Fault" and its
// faultstring (or Reason text); "" when the answer holds none. Found in the
// text, which comes as Latin-1: an escaped document's "&lt;Fault&gt;" is
// none.
std::string soap_fault(const std::string& answer) {
  size_t fault = start_tag(answer, "Fault", 0);
  if (fault == std::string::npos) return "";
  size_t reason = start_tag(answer, "faultstring", fault);
  if (reason == std::string::npos) reason = start_tag(answer, "Text", fault);
  std::string text;
  if (reason != std::string::npos) {
    size_t open = answer.find('>', reason);
    size_t close = open == std::string::npos ? open : answer.find('<', open);
    if (close != std::string::npos) text = xkernel::trim_blanks(answer.substr(open + 1, close - open - 1));
  }
  if (text.size() > 200) text = text.substr(0, 200);
  return text.empty() ? "Fault" : "Fault " + text;
}

// A body that can't be sent as signed: the box says why, no envelope.
std::string refused(const std::string& action, const std::string& why) {
  op().message_box("El cuerpo de la llamada \"" + lower(action) + "\" " + why + ": no se envía.", "",
                   Icon::Exclamation, Buttons::Ok, Answer::Ok);
  return "";
}

}  // namespace

const DgiAction* dgi_action(const std::string& action) {
  std::string name = lower(action);
  for (const DgiAction& a : k_actions)
    if (name == a.name) return &a;
  return nullptr;
}

std::string SignSoap(const xCryptoUtils& crypto, const std::string& body, const std::string& action) {
  const DgiAction* a = dgi_action(action);
  if (!a) return "";
  std::string ns = service_namespace();
  std::string payload = a->query ? body : escaped_payload(body);
  std::string body_text = std::string("<s:Body xmlns=\"") + k_dsig + "\" xmlns:dgi=\"" + ns + "\" xmlns:s=\"" +
                          k_soap + "\" xmlns:u=\"" + k_wsu + "\" xmlns:xsd=\"" + k_xsd + "\" xmlns:xsi=\"" + k_xsi +
                          "\" u:Id=\"" + k_body_id + "\"><" + a->operation + ">" + a->inner_open + payload + a->inner_close +
                          "</" + a->operation + "></s:Body>";

  // What goes on the wire is UTF-8 (the transport converts the envelope),
  // and an e-invoice body crosses the envelope's Latin-1 on the way: a body
  // that can't make the crossing, or that no reader takes as XML, can't be
  // sent as signed, so no envelope is made.
  std::string wire_body = a->query ? ConvertUTF8(body_text) : body_text;
  if (!a->query) {
    std::string beyond = first_beyond_latin1(body_text);
    if (!beyond.empty()) return refused(action, "tiene " + beyond + ", que Latin-1 no admite");
  }
  // The reference has no transforms, so a verifier digests the Body by
  // Canonical XML 1.0 in its place in the envelope; the Body declares every
  // namespace in scope there, so its own canonical form is the same.
  CanonicalText canonical = canonical_xml(wire_body, CanonicalMethod::c14n_1_0);
  if (!canonical.ok) return refused(action, "no es XML bien formado (" + canonical.error + ")");
  // An Id of the envelope's own inside the body would leave the signature's
  // reference two targets (or the certificate's a second one): no verifier
  // resolves it.
  int body_ids = 0;
  for (const std::string& id : canonical.ids) {
    std::string value = xkernel::trim_blanks(id);
    if (value == k_body_id) ++body_ids;
    if (value == k_certificate_id || body_ids > 1)
      return refused(action, "lleva el Id \"" + value + "\", que es del sobre");
  }
  std::string digest;
  if (HASH_Bytes(digest, canonical.text) != 20) return "";
  std::string signed_info = std::string("<SignedInfo xmlns=\"") + k_dsig +
                            "\"><CanonicalizationMethod Algorithm=\"" + k_exc_c14n +
                            "\"></CanonicalizationMethod><SignatureMethod Algorithm=\"" + k_rsa_sha1 +
                            "\"></SignatureMethod><Reference URI=\"#" + k_body_id + "\"><DigestMethod Algorithm=\"" + k_sha1 +
                            "\"></DigestMethod><DigestValue>" + cnvB64StrFromBytes(digest) +
                            "</DigestValue></Reference></SignedInfo>";

  // A signing step that fails would leave a value that only looks like a
  // signature; nothing is sent then.
  long modulus = RSA_KeyBytes(crypto.privatekey);
  std::string block;
  if (modulus <= 0 || RSA_EncodeMsg(block, modulus, signed_info, kPkiEncodeForSignature) != kPkiOk ||
      RSA_RawPrivate(block, crypto.privatekey) != kPkiOk) {
    return "";
  }

  std::string lf = "\n";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + lf +
         "<s:Envelope xmlns:dgi=\"" + ns + "\" xmlns:s=\"" + k_soap + "\" xmlns:u=\"" + k_wsu + "\">" + lf +
         "<s:Header><o:Security s:mustUnderstand=\"1\" xmlns:o=\"" + k_wsse + "\">" + lf +
         "<o:BinarySecurityToken u:Id=\"" + k_certificate_id + "\" ValueType=\"" + k_x509v3 + "\" EncodingType=\"" +
         k_base64 + "\">" + crypto.x509certificate + "</o:BinarySecurityToken>" + lf +
         "<Signature xmlns=\"" + k_dsig + "\">" + signed_info + lf +
         "<SignatureValue>" + cnvB64StrFromBytes(block) + "</SignatureValue>" + lf +
         "<KeyInfo><o:SecurityTokenReference><o:Reference ValueType=\"" + k_x509v3 +
         "\" URI=\"#" + k_certificate_id + "\"/>" + lf +
         "</o:SecurityTokenReference></KeyInfo></Signature>" + lf +
         "</o:Security></s:Header>" + lf +
         (a->query ? body_text : ConvertLatin1(body_text)) + lf +
         "</s:Envelope>";
}

std::optional<std::string> dgi_endpoint(const std::string& action) {
  const DgiAction* a = dgi_action(action);
  if (!a) return std::string();
  if (a->query) return url("BREVANT_DGI_QUERY_PORT", "6440", "BREVANT_DGI_QUERY_PATH", "/efactura/ws_consultas");
  std::string service = lower(xkernel::trim_blanks(setting("BREVANT_DGI_SERVICE", "markers")));
  bool certification = service == "certification" ||
                       (service != "production" && exists("_dgihomologacion.txt"));
  if (certification)
    return url("BREVANT_DGI_CERT_PORT", "6443", "BREVANT_DGI_CERT_PATH", "/efactura/ws_certificacion");
  if (service == "production" || !exists("_dgiprueba.txt"))
    return url("BREVANT_DGI_PROD_PORT", "", "BREVANT_DGI_PROD_PATH", "/efactura/ws_efactura");
  return std::nullopt;
}

std::string dgi_soap_action(const std::string& action) {
  const DgiAction* a = dgi_action(action);
  return a ? service_namespace() + a->action_suffix : "";
}

std::string xcall(const std::string& action, const std::string& body) {
  if (!_xCryptoPub || !certificate_valid()) return "";
  const DgiAction* a = dgi_action(action);
  std::string envelope = a ? SignSoap(*_xCryptoPub, body, action) : "";
  // Nothing is sent for an unknown action or an envelope that could not be
  // signed.
  if (envelope.empty()) return "";
  std::string taxid = _xCryptoPub->_rut;
  auto component = create_dgiws();
  if (!component) return "";
  if (auto endpoint = dgi_endpoint(action)) component->wsurl = *endpoint;
  std::string answer = component->callws(dgi_soap_action(action), taxid, envelope);
  // A refusal is no answer, whatever it carries in its detail.
  if (component->status() != 0) {
    std::string fault = soap_fault(answer);
    if (component->status() != 200 || !fault.empty()) {
      op().message_box("El servicio rechazó la llamada \"" + lower(action) + "\": " +
                           (fault.empty() ? "estado HTTP " + std::to_string(component->status()) : fault) + ".",
                       "", Icon::Exclamation, Buttons::Ok, Answer::Ok);
      return "";
    }
  }
  // An answer cut short (its announced length not read, or its envelope
  // never closed) is no answer: what came of it could be any part of one.
  if (component->cut()) {
    op().message_box("La respuesta del servicio a la llamada \"" + lower(action) + "\" llegó cortada (" +
                         component->error() + "): no se toma.",
                     "", Icon::Exclamation, Buttons::Ok, Answer::Ok);
    return "";
  }
  if (a->query) return xkernel::gettoken(answer, a->answer_element, 1);
  std::string element = xkernel::gettoken(replace_all(answer, "&lt;", "<"), a->answer_element, 1);
  // The component hands back Latin-1 unless the answer held characters
  // Latin-1 lacks; then it is UTF-8 already.
  return component->answer_utf8() ? element : ConvertUTF8(element);
}

std::string xRutMail(const std::string& taxid) {
  std::string id = xkernel::trim_blanks(taxid);
  if (id.empty() || !std::isdigit(static_cast<unsigned char>(id[0]))) return "";
  std::string answer = xcall("ruc", element("dgi:Filtro_eFacDocNro", id) + element("dgi:Filtro_eFacDenominacion", "") +
                                        element("dgi:Filtro_eFacRUCEmisorAudFchHora", "2013-05-20T15:18:58Z"));
  if (answer.empty()) return "";
  return xkernel::getValue(xkernel::gettoken(answer, "MAIL", 1));
}

Date xRutFecha(const std::string& taxid) {
  std::string id = xkernel::trim_blanks(taxid);
  if (id.empty() || !std::isdigit(static_cast<unsigned char>(id[0]))) return Date();
  std::string answer = xcall("ruc", element("dgi:Filtro_eFacDocNro", id) + element("dgi:Filtro_eFacDenominacion", "") +
                                        element("dgi:Filtro_eFacRUCEmisorAudFchHora", "2013-05-20T15:18:58Z"));
  std::string value = xkernel::getValue(xkernel::gettoken(answer, "FECHA_INICIO", 1));
  if (value.size() < 10 || !std::isdigit(static_cast<unsigned char>(value[0]))) return Date();
  auto part = [&](size_t from, size_t n) { return static_cast<int>(xkernel::leading_number(value.substr(from, n)).to_integer()); };
  Date d(part(0, 4), part(5, 2), part(8, 2));
  return d.valid() ? d : Date();
}

std::string xStatCFE(const Decimal& type, const std::string& series, const Decimal& number) {
  return xcall("statcfe", element("dgi:TipoCFE", integer_text(type)) +
                              element("dgi:Serie", xkernel::trim_blanks(series)) +
                              element("dgi:Nro", integer_text(number)));
}

std::string xEnviosCFE(const Decimal& type, const std::string& series, const Decimal& number) {
  return xcall("envios", element("dgi:TipoCFE", integer_text(type)) +
                             element("dgi:Serie", xkernel::trim_blanks(series)) +
                             element("dgi:Nro", integer_text(number)));
}

std::string xStatRep(const std::string& date, const std::string& sequence) {
  return xcall("statrep", element("dgi:FechaResumen", xkernel::trim_blanks(date)) +
                              element("dgi:Secuencia", xkernel::trim_blanks(sequence)) +
                              element("dgi:IdEmisor", "0"));
}

std::string xRespRep(const std::string& receipt_id) {
  return xcall("resprep", element("dgi:IdReceptor", receipt_id));
}

std::string xDiaCFE(const std::string& issuer_taxid, const Decimal& type, const std::string& from,
                    const std::string& to) {
  return xcall("diacfe", element("dgi:RUCEmisor", issuer_taxid) + element("dgi:TipoCFE", integer_text(type)) +
                             element("dgi:Serie", "") + element("dgi:Nro", "0") +
                             element("dgi:FechaDesde", xkernel::trim_blanks(from)) +
                             element("dgi:FechaHasta", xkernel::trim_blanks(to)));
}

}  // namespace brevant
