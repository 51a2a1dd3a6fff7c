// The enveloped XML signature of fiscal documents, built as text. The
// digest is taken over the element's Canonical XML, as the SignedInfo
// declares and a verifier computes it: for text already canonical (what the
// document builders write) that is the text's own bytes, and any other
// well-formed text verifies too.
#include <array>

#include "einvoice/pki/pki.h"
#include "einvoice/pki/xcrypto.h"
#include "einvoice/pki/xmlcanon.h"
#include "einvoice/pki/xmltext.h"
#include "runtime/support/operator.h"
#include "runtime/support/xmlwriter.h"

namespace brevant {
namespace {

constexpr const char* kCfeNamespace = "http://cfe.dgi.gub.uy";
constexpr const char* kDsigNamespace = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// Latin-1 code -> replacement; '\0' removes the character. Codes below 128
// stay unless listed.
std::array<char, 256> cleaning_table() {
  std::array<char, 256> t{};
  for (int c = 0; c < 128; ++c) t[c] = static_cast<char>(c);
  for (int c : {9, 13, 39, 94, 96, 38}) t[c] = '\0';
  auto map = [&](std::initializer_list<int> codes, char to) {
    for (int c : codes) t[c] = to;
  };
  map({209}, 'N');
  map({241}, 'n');
  map({224, 225}, 'a');
  map({192, 193}, 'A');
  map({232, 233, 234}, 'e');
  map({200, 201}, 'E');
  map({236, 237}, 'i');
  map({204, 205}, 'I');
  map({242, 243}, 'o');
  map({210, 211}, 'O');
  map({249, 250, 252}, 'u');
  map({217, 218}, 'U');
  return t;  // 180 and every other code from 128 on stay '\0': removed
}

// The character an escape at `at` stands for ("&amp;", "&lt;", "&gt;",
// "&quot;", "&apos;", "&#237;", "&#xED;") and the escape's length; length 0
// when no escape begins there.
unsigned unescape(const std::string& s, size_t at, size_t& length) {
  length = 0;
  size_t semi = s.find(';', at);
  if (semi == std::string::npos || semi - at > 12) return 0;
  std::string name = s.substr(at + 1, semi - at - 1);
  static const std::pair<const char*, unsigned> named[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [n, c] : named) {
    if (name == n) {
      length = semi - at + 1;
      return c;
    }
  }
  if (name.size() < 2 || name[0] != '#') return 0;
  bool hex = name[1] == 'x';
  std::string digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
    return 0;
  unsigned long cp = std::stoul(digits, nullptr, hex ? 16 : 10);
  if (cp > 0x10FFFF) return 0;
  length = semi - at + 1;
  return static_cast<unsigned>(cp);
}

// A text holding a byte above 127 is read as UTF-8 when it is well-formed
// UTF-8 (a Latin-1 text almost never is), else as Latin-1. The code point at
// `at` and its length.
unsigned next_character(const std::string& s, size_t at, bool utf8, size_t& length) {
  unsigned char c = static_cast<unsigned char>(s[at]);
  length = 1;
  if (!utf8 || c < 0x80) return c;
  length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  unsigned cp = c & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  return cp;
}

// The cleaning works on the document's characters: an escape is cleaned as
// the character it stands for and, when that stays, written again as the
// escape XML needs for it (markup characters and a line feed, which an
// attribute would otherwise lose); every other character is cleaned as it
// stands. Characters beyond Latin-1 go, like those the table drops.
std::string clean(const std::string& text) {
  static const std::array<char, 256> table = cleaning_table();
  const bool utf8 = is_utf8(text);
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t length = 0;
    unsigned cp = 0;
    bool escaped = false;
    if (text[at] == '&') {
      cp = unescape(text, at, length);
      escaped = length > 0;
    }
    if (!escaped) cp = next_character(text, at, utf8, length);
    at += length;
    char kept = cp < 256 ? table[cp] : '\0';
    if (kept == '\0') continue;
    if (!escaped) {
      out += kept;
      continue;
    }
    switch (kept) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "&#xA;"; break;
      default: out += kept;
    }
  }
  return out;
}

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
  size_t close = element.find('>');
  if (close == std::string::npos) return "";
  bool versioned = element.substr(0, close + 1).find("version=") != std::string::npos;
  std::string start = "<" + tag + " xmlns=\"" + kCfeNamespace + "\" xmlns:xsd=\"" + kXsdNamespace +
                      "\" xmlns:xsi=\"" + kXsiNamespace + "\"" + (versioned ? " version=\"1.0\"" : "") + ">";
  std::string text = start + element.substr(close + 1);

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
  size_t end = text.rfind("</" + tag + ">");
  if (end == std::string::npos) return "";
  return text.insert(end, signature);
}

std::string xCryptoUtils::SignXML(const std::string& xml, const std::string& tag, int include_certificate) {
  std::string text = ConvertUTF8(clean(xml));

  size_t head_end = text.find("<" + tag + " ");
  if (head_end == std::string::npos) head_end = text.find("<" + tag + ">");
  std::string end_tag = "</" + tag + ">";
  size_t tail_start = text.rfind(end_tag);
  // Nothing to sign: no result rather than an unsigned document.
  if (head_end == std::string::npos || tail_start == std::string::npos) return "";

  if (include_certificate == 1) includebase64cert = true;

  std::string signed_elements;
  size_t covered = 0;  // end of the last element signed
  for (int k = 1;; ++k) {
    size_t position = 0;
    std::string element = pki_text::gettoken(text, tag, k, &position);
    if (element.empty()) break;
    // An element nested in one already signed went with it.
    if (position < covered) continue;
    std::string signed_element = SignTag2(element, tag);
    if (signed_element.empty()) return "";
    signed_elements += signed_element;
    covered = position + element.size();
  }
  return text.substr(0, head_end) + signed_elements + text.substr(tail_start + end_tag.size());
}

std::string xCryptoSign(int mode, const std::string& xml, const std::string& tag, int include_certificate) {
  if (!_xCryptoPub) return "";
  if (!certificate_valid()) return "";
  if (mode == 2) return _xCryptoPub->SignTag2(xml, tag);
  return _xCryptoPub->SignXML(xml, tag, include_certificate);
}

}  // namespace brevant
