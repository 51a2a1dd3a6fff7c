// QVXMLWriter: the small XML writer the schema objects write through. It
// builds text in memory, adds no declaration and no line breaks of its own,
// and always closes an element with an end tag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brevant::einvoice {

class QVXMLWriter {
 public:
  void opentostring();
  // Appends text unchanged; first completes an open start tag.
  void writerawtext(std::string_view text);
  void writestartelement(std::string_view name);
  // Puts an attribute on the start tag of the element just opened.
  void writeattribute(std::string_view name, std::string_view value);
  // A complete element whose content is value, escaped as XML text.
  void writeelement(std::string_view name, std::string_view value);
  // Closes the innermost open element.
  void writeendelement();
  const std::string& resultingstring() const { return out_; }
  void close();

  static std::string escape_text(std::string_view text);
  static std::string escape_attribute(std::string_view text);

 private:
  void finish_start_tag();
  std::string out_;
  std::vector<std::string> open_;
  bool start_tag_open_ = false;
};

}  // namespace brevant::einvoice
