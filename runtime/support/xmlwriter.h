// QVXMLWriter: the program's one XML writer. It builds the text in memory
// (and, opened on a file, writes it there as it goes), adds no declaration
// and no line breaks of its own, and always closes an element with an end
// tag. The schema objects of the fiscal documents write through it into a
// string; programs write files through the facade below.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brevant {

class QVHttpClient;

class QVXMLWriter {
 public:
  // The writer's error codes.
  static constexpr int k_file = 1;      // the output file can't be written
  static constexpr int k_text = 2;      // a text XML can't carry
  static constexpr int k_name = 3;      // an element or attribute name that is no XML name
  static constexpr int k_attribute = 4; // an attribute after content, or one the element has already
  static constexpr int k_no_element = 5; // a call that needs an open element, with none open

  void opentostring();
  // Starts a new output for `file_name`. The text is built in memory and
  // written at `close` into a new file that then takes the name (whatever
  // stood there, a link included, is replaced, never followed), so no
  // half-written file is left, and none at all when a write was refused.
  // False, with the error code set, when the file's folder can't be written.
  bool opentofile(const std::string& file_name);
  // Every write below refuses, writing nothing and setting the error code,
  // a text XML can't carry (malformed UTF-8, a control character other than
  // tab, line feed and carriage return, U+FFFE or U+FFFF) and a name that is
  // no XML name.
  //
  // Appends text unchanged; first completes an open start tag.
  void writerawtext(std::string_view text);
  // Appends text as element content, escaped.
  void writetext(std::string_view text);
  void writestartelement(std::string_view name);
  // Puts an attribute on the start tag of the element just opened. After
  // content has been written there is none, and an attribute the start tag
  // has already would make the document one no reader takes: both are
  // refused (k_attribute).
  void writeattribute(std::string_view name, std::string_view value);
  // A complete element whose content is value, escaped as XML text.
  void writeelement(std::string_view name, std::string_view value);
  // Closes the innermost open element.
  void writeendelement();
  // Records a call refused before it reached the writer (the facade's, with
  // no element open for it): the output then holds less than it was asked
  // to, as after any refused write.
  void refuse(int code) { accept(false, code); }
  const std::string& resultingstring() const { return out_; }
  // Closes every element still open and writes the file, when there is one
  // and every write since the output was opened succeeded. Its error code
  // is then the output's first error (k_file when the file can't be
  // written).
  void close();
  // The last operation's error: 0 when it wrote what it was given.
  int errorcode() const { return error_; }
  // The first error since the output was opened: 0 while every write
  // succeeded, so the text holds everything it was asked to hold.
  int outputerror() const { return first_error_; }

  static std::string escape_text(std::string_view text);
  static std::string escape_attribute(std::string_view text);
  // Whether XML 1.0 can carry the text, escaped or not.
  static bool can_carry(std::string_view text);
  // Whether the text is an XML name (of an element or an attribute).
  static bool is_name(std::string_view name);

 private:
  bool accept(bool ok, int code);
  void put(std::string_view text);
  void finish_start_tag();
  std::string out_;
  std::vector<std::string> open_;
  std::vector<std::string> attributes_;  // of the start tag still open
  bool start_tag_open_ = false;
  std::string file_;  // "" when writing into the string only
  int error_ = 0;
  int first_error_ = 0;
};

// The runtime's XML writer facade: one writer for the program, one output
// file at a time. Every call answers 0 when done; 1 when no output is
// started (for XmlStart: one is started already), whatever else it was
// given; and 2 when, on a started output, it is refused: no element open
// for it (once the root element is ended none is: a document has one root,
// so a further element, text or value is refused), a text XML can't carry, a name that is no XML name, an attribute
// after content or given twice, a file that can't be written. A call that
// does not answer 0 writes nothing. XmlEnd writes the file only when no
// call was refused since XmlStart: 2 when one was or the file can't be
// written, and then nothing is written at the name: a file that stood there
// stays as it was, and where none stood none is made.
extern std::unique_ptr<QVXMLWriter> qv_xmlwrt;  // made by the first XmlStart
extern bool qv_xmloutputstarted;
extern int qv_xmllevel;  // the elements begun and not yet ended

// Opens `file_name` for the output; a second start keeps the first file.
int XmlStart(const std::string& file_name);
// Closes the writer (its open elements and the file) in any case; 2 for the
// output's first refused write.
int XmlEnd();
int XmlBeginElement(const std::string& name);
int XmlEndElement();
// A whole element with `value` as its content.
int XmlValue(const std::string& name, const std::string& value);
// Content of the open element, escaped. XmlRaw is the same call: it goes
// through the writer's text operation and is escaped alike, so its text can
// never add markup of its own.
int XmlText(const std::string& text);
int XmlRaw(const std::string& text);
// An attribute of the element just opened (none written in it yet, and
// not one it has already).
int XmlAtt(const std::string& name, const std::string& value);
// Closes `writer` and adds what it wrote to the client's request body: 0.
// When the writer refused a write since it was opened, the body is left as
// it was and the answer is that first refusal's code (QVXMLWriter::k_…).
int LoadAndCloseXML(QVHttpClient& client, QVXMLWriter& writer);

}  // namespace brevant
