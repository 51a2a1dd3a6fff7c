// The canonical form of an XML text, as a signature's verifier computes it
// before it takes a digest (libxml2's Canonical XML 1.0 and Exclusive XML
// Canonicalization 1.0, without comments), and the checks a text must pass
// to be signed at all: well-formed UTF-8 XML, read to its end.
#pragma once

#include <string>
#include <vector>

namespace brevant {

enum class CanonicalMethod { c14n_1_0, exclusive_c14n_1_0 };

struct CanonicalText {
  bool ok = false;
  std::string text;   // the canonical form, UTF-8
  std::string error;  // why the text has none, in the parser's words ("línea 1: ...")
  // The values of the document's attributes called Id (any prefix, any
  // case: u:Id, xml:id, ID), in document order: what a verifier may take
  // for a reference's target.
  std::vector<std::string> ids;
};

// The most a document may hold to be read at all: libxml2's own ceiling
// once its limits for untrusted input are lifted.
constexpr size_t k_max_document_bytes = 1000000000;

// The canonical form of a whole document given as UTF-8 text (its root
// element and what it holds; no declaration needed). The document is ours,
// so libxml2's limits for untrusted input (ten million characters a text,
// deep lookups) are lifted; a parse that stopped short of the end is a
// failure, never a canonical form of what it read. libxml2's messages go
// into `error`, never to standard error.
CanonicalText canonical_xml(const std::string& utf8_document, CanonicalMethod method);

// "" when the bytes are one whole well-formed XML document (read as UTF-8
// when they are UTF-8, else as Latin-1); else why not, in the parser's
// words. How an answer is known to have come whole.
std::string whole_document_fault(const std::string& bytes);

// True when the text is well-formed UTF-8 (plain ASCII is).
bool is_utf8(const std::string& text);

// The first character of a UTF-8 text that Latin-1 can't hold, as "U+20AC",
// or "un byte que no es UTF-8 (0xF1)"; "" when every character fits.
std::string first_beyond_latin1(const std::string& utf8);

}  // namespace brevant
