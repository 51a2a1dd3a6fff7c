// The schema objects' XML writer.
#include "einvoice/xmlwriter.h"

namespace brevant::einvoice {

// Builds XML by appending to one string, with a stack of open element names that supplies the end
// tags. A start tag is left without its ">" so that attributes can still follow; the next content,
// child or end tag completes it through finish_start_tag. opentostring resets all of this state,
// so one writer can serve several documents in turn.
std::string QVXMLWriter::escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // A bare carriage return would come back from a reader as a line feed.
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string QVXMLWriter::escape_attribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // Readers normalise white space in attributes unless it is escaped.
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

void QVXMLWriter::opentostring() {
  out_.clear();
  open_.clear();
  start_tag_open_ = false;
}

void QVXMLWriter::finish_start_tag() {
  if (start_tag_open_) {
    out_ += '>';
    start_tag_open_ = false;
  }
}

void QVXMLWriter::writerawtext(std::string_view text) {
  finish_start_tag();
  out_ += text;
}

void QVXMLWriter::writestartelement(std::string_view name) {
  finish_start_tag();
  out_ += '<';
  out_ += name;
  open_.emplace_back(name);
  start_tag_open_ = true;
}

void QVXMLWriter::writeattribute(std::string_view name, std::string_view value) {
  // Once content has completed the start tag, an attribute has no place to go and is dropped.
  if (!start_tag_open_) return;
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  out_ += escape_attribute(value);
  out_ += '"';
}

void QVXMLWriter::writeelement(std::string_view name, std::string_view value) {
  // The element is complete at once, so it never enters open_ and needs no writeendelement.
  finish_start_tag();
  out_ += '<';
  out_ += name;
  out_ += '>';
  out_ += escape_text(value);
  out_ += "</";
  out_ += name;
  out_ += '>';
}

void QVXMLWriter::writeendelement() {
  if (open_.empty()) return;
  // An element without content still needs its ">" first, which gives <a></a>.
  finish_start_tag();
  out_ += "</";
  out_ += open_.back();
  out_ += '>';
  open_.pop_back();
}

void QVXMLWriter::close() {
  while (!open_.empty()) writeendelement();
}

}  // namespace brevant::einvoice
