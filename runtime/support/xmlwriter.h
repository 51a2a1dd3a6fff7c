// QVXMLWriter: the program's one XML writer. It builds the text in memory
// (and, opened on a file, writes it there as it goes), adds no declaration
// and no line breaks of its own, and always closes an element with an end
// tag. The schema objects of the fiscal documents write through it into a
// string; programs write files through the facade below.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brevant {

class QVHttpClient;

class QVXMLWriter {
 public:
  void opentostring();
  // Starts a new output into `file_name` (replaced); false, with the error
  // code set, when the file can't be written.
  bool opentofile(const std::string& file_name);
  // Appends text unchanged; first completes an open start tag.
  void writerawtext(std::string_view text);
  // Appends text as element content, escaped. A text that XML can't carry
  // (a control character other than tab, line feed and carriage return) is
  // not written and sets the error code.
  void writetext(std::string_view text);
  void writestartelement(std::string_view name);
  // Puts an attribute on the start tag of the element just opened; after
  // content has been written there is none, and it is left out.
  void writeattribute(std::string_view name, std::string_view value);
  // A complete element whose content is value, escaped as XML text.
  void writeelement(std::string_view name, std::string_view value);
  // Closes the innermost open element.
  void writeendelement();
  const std::string& resultingstring() const { return out_; }
  // Closes every element still open and the file, when there is one.
  void close();
  // 0 while every write succeeded since the output was opened.
  int errorcode() const { return error_; }

  static std::string escape_text(std::string_view text);
  static std::string escape_attribute(std::string_view text);

 private:
  void put(std::string_view text);
  void finish_start_tag();
  std::string out_;
  std::vector<std::string> open_;
  bool start_tag_open_ = false;
  std::unique_ptr<std::ofstream> file_;
  int error_ = 0;
};

// The runtime's XML writer facade: one writer for the program, one output
// file at a time. Each answers 0 when done, 1 when the output is not
// started (for XmlStart: already started) and 2 when no element is open or
// the writer reported an error; a call out of order writes nothing.
extern std::unique_ptr<QVXMLWriter> qv_xmlwrt;  // made by the first XmlStart
extern bool qv_xmloutputstarted;
extern int qv_xmllevel;  // the elements begun and not yet ended

// Opens `file_name` for the output; a second start keeps the first file.
int XmlStart(const std::string& file_name);
// Closes the writer (its open elements and the file) in any case.
int XmlEnd();
int XmlBeginElement(const std::string& name);
int XmlEndElement();
// A whole element with `value` as its content.
int XmlValue(const std::string& name, const std::string& value);
// Content of the open element, escaped; XmlRaw goes through the same text
// operation of the writer.
int XmlText(const std::string& text);
int XmlRaw(const std::string& text);
// An attribute of the element just opened.
int XmlAtt(const std::string& name, const std::string& value);
// Closes `writer` and adds what it wrote to the client's request body.
void LoadAndCloseXML(QVHttpClient& client, QVXMLWriter& writer);

}  // namespace brevant
