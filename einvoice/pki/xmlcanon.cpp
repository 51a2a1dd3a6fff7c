// Canonical XML over libxml2: the text is parsed as the verifier parses it
// (UTF-8, no network, no DTD loaded) and dumped in the canonical form.
#include "einvoice/pki/xmlcanon.h"

#include <libxml/c14n.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <memory>

#include "runtime/support/text.h"

namespace brevant {
namespace {

std::string trimmed(const char* message) {
  std::string s = message ? message : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// What libxml2 says while one document is read: kept here, never written to
// standard error. The first error is the one that tells why; warnings don't
// count, nor namespace faults when they are not asked about.
class Messages {
 public:
  explicit Messages(bool namespaces) : namespaces_(namespaces), handler_(xmlStructuredError), context_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(this, &Messages::take);
  }
  ~Messages() { xmlSetStructuredErrorFunc(context_, handler_); }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;
  bool any() const { return !first_.empty(); }
  const std::string& first() const { return first_; }

 private:
  static void take(void* self, xmlErrorPtr e) {
    auto* m = static_cast<Messages*>(self);
    if (!e || e->level < XML_ERR_ERROR || m->any()) return;
    if (e->domain == XML_FROM_NAMESPACE && !m->namespaces_) return;
    m->first_ = "línea " + std::to_string(e->line) + ": " + trimmed(e->message);
    if (m->first_.empty()) m->first_ = "error " + std::to_string(e->code);
  }
  bool namespaces_;
  xmlStructuredErrorFunc handler_;
  void* context_;
  std::string first_;
};

using Doc = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;
using Ctxt = std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)>;

// The document read whole, or none and why. A parse libxml2 stopped short of
// the end (a limit reached, memory) leaves a context still marked
// well-formed: any error it raised, or its stop, counts too.
Doc read_whole(const std::string& bytes, const char* encoding, int options, bool namespaces, const Messages& messages,
               std::string& error) {
  Doc none(nullptr, xmlFreeDoc);
  if (bytes.size() > k_max_document_bytes) {
    error = "tiene " + std::to_string(bytes.size()) + " bytes, más de los " + std::to_string(k_max_document_bytes) +
            " que se leen";
    return none;
  }
  Ctxt ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!ctxt) {
    error = "no XML parser";
    return none;
  }
  Doc doc(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding,
                            options | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
          xmlFreeDoc);
  // A namespace fault (a prefix nobody declares) leaves a document libxml2
  // still builds; no verifier takes it.
  bool whole = doc && ctxt->wellFormed && (!namespaces || ctxt->nsWellFormed) &&
               ctxt->disableSAX == 0 && !messages.any();
  if (whole) return doc;
  if (messages.any()) {
    error = messages.first();
  } else {
    const xmlError* e = xmlCtxtGetLastError(ctxt.get());
    error = e && e->code != 0 ? "línea " + std::to_string(e->line) + ": " + trimmed(e->message) : "no es XML";
  }
  return none;
}

void collect_ids(xmlNodePtr node, std::vector<std::string>& ids) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
      std::string name = a->name ? reinterpret_cast<const char*>(a->name) : "";
      if (qv_ascii_upper(name) != "ID") continue;
      xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
      ids.emplace_back(value ? reinterpret_cast<const char*>(value) : "");
      xmlFree(value);
    }
    collect_ids(node->children, ids);
  }
}

}  // namespace

CanonicalText canonical_xml(const std::string& utf8_document, CanonicalMethod method) {
  CanonicalText result;
  Messages messages(true);
  Doc doc = read_whole(utf8_document, "UTF-8", XML_PARSE_HUGE, true, messages, result.error);
  if (!doc) return result;
  xmlChar* out = nullptr;
  int mode = method == CanonicalMethod::c14n_1_0 ? XML_C14N_1_0 : XML_C14N_EXCLUSIVE_1_0;
  int n = xmlC14NDocDumpMemory(doc.get(), nullptr, mode, nullptr, 0, &out);
  if (n < 0 || !out || messages.any()) {
    xmlFree(out);
    result.error = messages.any() ? messages.first() : "sin forma canónica";
    return result;
  }
  result.text.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
  xmlFree(out);
  collect_ids(xmlDocGetRootElement(doc.get()), result.ids);
  result.ok = true;
  return result;
}

std::string whole_document_fault(const std::string& bytes) {
  if (bytes.empty()) return "sin texto";
  Messages messages(false);
  std::string error;
  Doc doc = read_whole(bytes, is_utf8(bytes) ? "UTF-8" : "ISO-8859-1", 0, false, messages, error);
  return doc ? "" : error;
}

bool is_utf8(const std::string& text) { return qv_valid_utf8(text); }

std::string first_beyond_latin1(const std::string& utf8) {
  for (size_t at = 0; at < utf8.size();) {
    unsigned cp = 0;
    size_t length = qv_utf8_char_at(utf8, at, cp);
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
