// The cleaning of the fiscal documents' text before their signature (every
// mode but 2), and the finding of the elements to sign. Both read the text
// as XML markup and character data, without a parser: the cleaning works on
// whatever text it is given, well-formed or not, and changes only the
// character data and the attribute values, never the markup around them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brevant::xml_clean {

// The text cleaned by the signature's table: in character data, attribute
// values, comments, CDATA sections and processing instructions each
// character is kept, replaced by its plain letter or removed; an escape is
// cleaned as the character it stands for and, when that stays, escaped
// again by the XML writer. The XML declaration, tags, attribute names, the
// quotes and the whitespace between attributes stay as they are. Each
// character is read as UTF-8 where its bytes are UTF-8, else as Latin-1, so
// a text of mixed encodings is cleaned letter by letter.
std::string clean(const std::string& text);

// One element of a name in a text: from the "<" of its start tag to just
// after its end tag (or its empty tag).
struct Span {
  size_t start = 0, end = 0;
  bool empty = false;  // written as an empty tag, "<CFE/>"
};
struct Found {
  std::vector<Span> elements;  // the outermost ones, in order
  bool unclosed = false;       // a start tag of the name with no end tag
};
// Every outermost element called `name` (a start tag with any whitespace
// before its attributes, an end tag with whitespace before its ">", an empty
// tag); those inside comments and CDATA don't count.
Found elements(const std::string& text, const std::string& name);

// Where the tag beginning at `at` ("<...") ends: the position after its
// ">", quotes respected; npos when it has none.
size_t tag_end(const std::string& text, size_t at);

// Where the last end tag of `name` ("</name>", whitespace allowed before the
// ">") begins; npos when there is none.
size_t last_end_tag(const std::string& text, const std::string& name);

}  // namespace brevant::xml_clean
