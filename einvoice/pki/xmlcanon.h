// The canonical form of an XML text, as a signature's verifier computes it
// before it takes a digest (libxml2's Canonical XML 1.0 and Exclusive XML
// Canonicalization 1.0, without comments), and the checks a text must pass
// to be signed at all: well-formed UTF-8 XML.
#pragma once

#include <string>

namespace brevant {

enum class CanonicalMethod { c14n_1_0, exclusive_c14n_1_0 };

struct CanonicalText {
  bool ok = false;
  std::string text;   // the canonical form, UTF-8
  std::string error;  // why the text has none, in the parser's words ("line 1: ...")
};

// The canonical form of a whole document given as UTF-8 text (its root
// element and what it holds; no declaration needed).
CanonicalText canonical_xml(const std::string& utf8_document, CanonicalMethod method);

// True when the text is well-formed UTF-8 (plain ASCII is).
bool is_utf8(const std::string& text);

// The first character of a UTF-8 text that Latin-1 can't hold, as "U+20AC",
// or "un byte que no es UTF-8 (0xF1)"; "" when every character fits.
std::string first_beyond_latin1(const std::string& utf8);

}  // namespace brevant
