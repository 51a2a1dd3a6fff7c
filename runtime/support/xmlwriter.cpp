// The program's XML writer and the runtime's facade over it.
#include "runtime/support/xmlwriter.h"

#include "runtime/support/qvlocation.h"

namespace brevant {
namespace {

// Characters XML 1.0 can't carry, escaped or not.
bool xml_can_carry(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

// `&`, `<`, `>` and a bare carriage return (a reader would take it for a
// line feed) always; in an attribute also the quote, and the tab and line
// feed, which readers otherwise normalise to blanks.
std::string escape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string QVXMLWriter::escape_text(std::string_view text) { return escape(text, false); }

std::string QVXMLWriter::escape_attribute(std::string_view text) { return escape(text, true); }

void QVXMLWriter::opentostring() {
  file_.reset();
  out_.clear();
  open_.clear();
  start_tag_open_ = false;
  error_ = 0;
}

bool QVXMLWriter::opentofile(const std::string& file_name) {
  opentostring();
  file_ = std::make_unique<std::ofstream>(file_name, std::ios::binary | std::ios::trunc);
  if (*file_) return true;
  file_.reset();
  error_ = 1;
  return false;
}

void QVXMLWriter::put(std::string_view text) {
  out_ += text;
  if (file_ && !file_->write(text.data(), static_cast<std::streamsize>(text.size()))) error_ = 1;
}

void QVXMLWriter::finish_start_tag() {
  if (start_tag_open_) {
    start_tag_open_ = false;
    put(">");
  }
}

void QVXMLWriter::writerawtext(std::string_view text) {
  finish_start_tag();
  put(text);
}

void QVXMLWriter::writetext(std::string_view text) {
  if (!xml_can_carry(text)) {
    error_ = 1;
    return;
  }
  finish_start_tag();
  put(escape_text(text));
}

void QVXMLWriter::writestartelement(std::string_view name) {
  finish_start_tag();
  put("<");
  put(name);
  open_.emplace_back(name);
  start_tag_open_ = true;
}

void QVXMLWriter::writeattribute(std::string_view name, std::string_view value) {
  if (!start_tag_open_) return;
  put(" ");
  put(name);
  put("=\"");
  put(escape_attribute(value));
  put("\"");
}

void QVXMLWriter::writeelement(std::string_view name, std::string_view value) {
  finish_start_tag();
  put("<");
  put(name);
  put(">");
  put(escape_text(value));
  put("</");
  put(name);
  put(">");
}

void QVXMLWriter::writeendelement() {
  if (open_.empty()) return;
  finish_start_tag();
  put("</");
  put(open_.back());
  put(">");
  open_.pop_back();
}

void QVXMLWriter::close() {
  while (!open_.empty()) writeendelement();
  if (file_) {
    file_->close();
    if (file_->fail()) error_ = 1;
    file_.reset();
  }
}

// The facade.

std::unique_ptr<QVXMLWriter> qv_xmlwrt;
bool qv_xmloutputstarted = false;
int qv_xmllevel = 0;

int XmlStart(const std::string& file_name) {
  if (!qv_xmlwrt) qv_xmlwrt = std::make_unique<QVXMLWriter>();
  if (qv_xmloutputstarted) return 1;
  // A file that can't be written is not started on.
  if (!qv_xmlwrt->opentofile(file_name)) return 2;
  qv_xmllevel = 0;
  qv_xmloutputstarted = true;
  return 0;
}

int XmlEnd() {
  if (qv_xmlwrt) qv_xmlwrt->close();
  // Closing ended every element still open.
  qv_xmllevel = 0;
  if (!qv_xmloutputstarted) return 1;
  qv_xmloutputstarted = false;
  return 0;
}

int XmlBeginElement(const std::string& name) {
  if (!qv_xmloutputstarted) return 1;
  ++qv_xmllevel;
  qv_xmlwrt->writestartelement(name);
  return 0;
}

int XmlEndElement() {
  if (qv_xmllevel <= 0) return 2;
  if (!qv_xmloutputstarted) return 1;
  --qv_xmllevel;
  qv_xmlwrt->writeendelement();
  return 0;
}

int XmlValue(const std::string& name, const std::string& value) {
  if (qv_xmllevel <= 0) return 2;
  if (!qv_xmloutputstarted) return 1;
  qv_xmlwrt->writeelement(name, value);
  return 0;
}

int XmlText(const std::string& text) {
  if (qv_xmllevel <= 0) return 2;
  if (!qv_xmloutputstarted) return 1;
  qv_xmlwrt->writetext(text);
  return qv_xmlwrt->errorcode() != 0 ? 2 : 0;
}

int XmlRaw(const std::string& text) { return XmlText(text); }

int XmlAtt(const std::string& name, const std::string& value) {
  if (qv_xmllevel <= 0) return 2;
  if (!qv_xmloutputstarted) return 1;
  qv_xmlwrt->writeattribute(name, value);
  return 0;
}

void LoadAndCloseXML(QVHttpClient& client, QVXMLWriter& writer) {
  writer.close();
  client.requestbody += writer.resultingstring();
}

}  // namespace brevant
