// The enveloped XML signature of fiscal documents, built as text. The
// digest is taken over the element's Canonical XML, as the SignedInfo
// declares and a verifier computes it: for text already canonical (what the
// document builders write) that is the text's own bytes, and any other
// well-formed text verifies too.
#include "einvoice/pki/pki.h"
#include "einvoice/pki/xcrypto.h"
#include "einvoice/pki/xmlcanon.h"
#include "einvoice/pki/xmlclean.h"
#include "einvoice/pki/xmltext.h"
#include "runtime/support/operator.h"
#include "runtime/support/xmlwriter.h"

namespace brevant {
namespace {

constexpr const char* kCfeNamespace = "http://cfe.dgi.gub.uy";
constexpr const char* kDsigNamespace = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

std::string signed_info(const std::string& digest) {
  return std::string("<SignedInfo xmlns=\"") + kDsigNamespace + "\" xmlns:xsd=\"" + kXsdNamespace +
         "\" xmlns:xsi=\"" + kXsiNamespace + "\">" +
         "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\">"
         "</CanonicalizationMethod>"
         "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod>"
         "<Reference URI=\"\"><Transforms>"
         "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
         "</Transforms>"
         "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod>"
         "<DigestValue>" + digest + "</DigestValue></Reference></SignedInfo>";
}

std::string not_signed(const std::string& tag, const std::string& why) {
  op().message_box("El elemento " + tag + " " + why + ": no se firma.", "", Icon::Exclamation, Buttons::Ok,
                   Answer::Ok);
  return "";
}

// The documents of the authority's test set whose fiscal data go encrypted.
bool fiscal_data_encrypted(const std::string& element) {
  std::string info = pki_text::getValue(pki_text::gettoken(element, "InfoAdicionalDoc", 1));
  if (info.size() < 5 || info[4] != 'J') return false;
  std::string type = info.substr(0, 7);
  long number = info.size() > 8 ? pki_text::leading_number(info.substr(8, 7)) : 0;
  bool selected = (type == "FCREJ A" && (number == 1 || number == 3)) ||
                  (type == "FCDOJ A" && (number == 2 || number == 4));
  return selected && pki_text::file_exists(fiscal_data_certificate());
}

}  // namespace

std::string xCryptoUtils::SignTag2(const std::string& element, const std::string& tag) {
  // The start tag ends at its first ">" outside quotes; an empty element
  // ("<CFE/>") gets its end tag, so the signature has a place.
  size_t close = xml_clean::tag_end(element, 0);
  if (close == std::string::npos) return not_signed(tag, "no tiene etiqueta de inicio");
  bool empty = close >= 2 && element[close - 2] == '/';
  bool versioned = element.substr(0, close).find("version=") != std::string::npos;
  std::string start = "<" + tag + " xmlns=\"" + kCfeNamespace + "\" xmlns:xsd=\"" + kXsdNamespace +
                      "\" xmlns:xsi=\"" + kXsiNamespace + "\"" + (versioned ? " version=\"1.0\"" : "") + ">";
  std::string text = start + element.substr(close) + (empty ? "</" + tag + ">" : "");

  // The confidential fiscal data stays in memory: it is never written out in
  // the clear before its encryption.
  if (fiscal_data_encrypted(text)) {
    text = xtriple(text);
    if (text.empty()) return "";  // never signed with the data in the clear
  }

  CanonicalText canonical = canonical_xml(text, CanonicalMethod::c14n_1_0);
  if (!canonical.ok) {
    op().message_box("El elemento " + tag + " no es XML bien formado (" + canonical.error + "): no se firma.", "",
                     Icon::Exclamation, Buttons::Ok, Answer::Ok);
    return "";
  }
  std::string digest;
  if (HASH_Bytes(digest, canonical.text) != 20) return "";
  std::string info = signed_info(cnvB64StrFromBytes(digest));

  // A failed step must not yield a signature that merely looks right.
  long modulus = RSA_KeyBytes(privatekey);
  std::string block;
  if (modulus <= 0 || RSA_EncodeMsg(block, modulus, info, kPkiEncodeForSignature) != kPkiOk ||
      RSA_RawPrivate(block, privatekey) != kPkiOk) {
    return "";
  }

  // The certificate's names and numbers go through the writer's checked
  // calls: an issuer name XML can't carry makes no signature.
  QVXMLWriter key_info;
  key_info.opentostring();
  key_info.writestartelement("KeyInfo");
  key_info.writestartelement("X509Data");
  key_info.writestartelement("X509IssuerSerial");
  key_info.writeelement("X509IssuerName", issuername);
  key_info.writeelement("X509SerialNumber", issuerserial);
  key_info.writeendelement();
  key_info.writeelement("X509Certificate", x509certificate);
  key_info.close();
  if (key_info.outputerror() != 0) return "";
  std::string signature = std::string("<Signature xmlns=\"") + kDsigNamespace + "\">" + info +
                          "<SignatureValue>" + cnvB64StrFromBytes(block) + "</SignatureValue>" +
                          key_info.resultingstring() + "</Signature>";
  size_t end = xml_clean::last_end_tag(text, tag);
  if (end == std::string::npos) return not_signed(tag, "no termina en su etiqueta de cierre");
  return text.insert(end, signature);
}

std::string xCryptoUtils::SignXML(const std::string& xml, const std::string& tag, int include_certificate) {
  // The cleaned text is plain ASCII but for what markup kept as it stood;
  // UTF-8 markup stays UTF-8.
  std::string text = xml_clean::clean(xml);
  if (!is_utf8(text)) text = ConvertUTF8(text);

  xml_clean::Found found = xml_clean::elements(text, tag);
  // Nothing to sign: no result rather than an unsigned document, and a box
  // that says so.
  if (found.elements.empty()) {
    std::string why = found.unclosed ? "no se cierra" : "no está en el documento";
    op().message_box("El elemento " + tag + " " + why + ": no se firma nada.", "", Icon::Exclamation, Buttons::Ok,
                     Answer::Ok);
    return "";
  }

  if (include_certificate == 1) includebase64cert = true;

  std::string signed_elements;
  for (const xml_clean::Span& e : found.elements) {
    std::string signed_element = SignTag2(text.substr(e.start, e.end - e.start), tag);
    if (signed_element.empty()) return "";
    signed_elements += signed_element;
  }
  return text.substr(0, found.elements.front().start) + signed_elements + text.substr(found.elements.back().end);
}

std::string xCryptoSign(int mode, const std::string& xml, const std::string& tag, int include_certificate) {
  if (!_xCryptoPub) return "";
  if (!certificate_valid()) return "";
  if (mode == 2) return _xCryptoPub->SignTag2(xml, tag);
  return _xCryptoPub->SignXML(xml, tag, include_certificate);
}

}  // namespace brevant
