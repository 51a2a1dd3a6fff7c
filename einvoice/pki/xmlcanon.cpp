// Canonical XML over libxml2: the text is parsed as the verifier parses it
// (UTF-8, no network, no DTD loaded) and dumped in the canonical form.
#include "einvoice/pki/xmlcanon.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>

#include <cstdio>
#include <memory>

namespace brevant {
namespace {

std::string trimmed(const char* message) {
  std::string s = message ? message : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The code point at `at` and its length; length 0 for a byte that begins no
// well-formed UTF-8 sequence.
unsigned decode(const std::string& s, size_t at, size_t& length) {
  unsigned char c = static_cast<unsigned char>(s[at]);
  length = 0;
  if (c < 0x80) {
    length = 1;
    return c;
  }
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (n == 0 || (c >= 0xF0 && n != 4) || at + n > s.size()) return 0;
  unsigned cp = c & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    unsigned char d = static_cast<unsigned char>(s[at + i]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  static const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  length = n;
  return cp;
}

}  // namespace

CanonicalText canonical_xml(const std::string& utf8_document, CanonicalMethod method) {
  CanonicalText result;
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!ctxt) {
    result.error = "no XML parser";
    return result;
  }
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
      xmlCtxtReadMemory(ctxt.get(), utf8_document.data(), static_cast<int>(utf8_document.size()), nullptr, "UTF-8",
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  // A namespace fault (a prefix nobody declares) leaves a document libxml2
  // still builds; no verifier takes it.
  if (!doc || !ctxt->wellFormed || !ctxt->nsWellFormed) {
    const xmlError* e = xmlCtxtGetLastError(ctxt.get());
    result.error = e ? "línea " + std::to_string(e->line) + ": " + trimmed(e->message) : "no es XML";
    return result;
  }
  xmlChar* out = nullptr;
  int mode = method == CanonicalMethod::c14n_1_0 ? XML_C14N_1_0 : XML_C14N_EXCLUSIVE_1_0;
  int n = xmlC14NDocDumpMemory(doc.get(), nullptr, mode, nullptr, 0, &out);
  if (n < 0 || !out) {
    result.error = "sin forma canónica";
    return result;
  }
  result.text.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
  xmlFree(out);
  result.ok = true;
  return result;
}

bool is_utf8(const std::string& text) {
  for (size_t at = 0, length = 0; at < text.size(); at += length) {
    decode(text, at, length);
    if (length == 0) return false;
  }
  return true;
}

std::string first_beyond_latin1(const std::string& utf8) {
  for (size_t at = 0; at < utf8.size();) {
    size_t length = 0;
    unsigned cp = decode(utf8, at, length);
    char name[48];
    if (length == 0) {
      std::snprintf(name, sizeof name, "un byte que no es UTF-8 (0x%02X)", static_cast<unsigned char>(utf8[at]));
      return name;
    }
    if (cp > 0xFF) {
      std::snprintf(name, sizeof name, "U+%04X", cp);
      return name;
    }
    at += length;
  }
  return "";
}

}  // namespace brevant
