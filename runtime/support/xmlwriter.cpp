// The program's XML writer and the runtime's facade over it.
#include "runtime/support/xmlwriter.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "runtime/support/private_files.h"
#include "runtime/support/qvlocation.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// As Canonical XML writes them, so what the writer gives needs no rewriting
// to be signed: in text `&`, `<`, `>` and a carriage return (a reader would
// take it for a line feed); in an attribute `&`, `<`, the quote, and the
// tab, line feed and carriage return, which readers otherwise normalise to
// blanks. An attribute's `>` stays escaped, unlike Canonical XML: the
// fiscal-document library cuts a start tag at its first `>`.
std::string escape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#xD;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\t': out += attribute ? "&#x9;" : "\t"; break;
      case '\n': out += attribute ? "&#xA;" : "\n"; break;
      default: out += c;
    }
  }
  return out;
}

bool name_start(unsigned cp) {
  return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp == '_' || cp == ':' ||
         (cp >= 0xC0 && cp <= 0xD6) || (cp >= 0xD8 && cp <= 0xF6) || (cp >= 0xF8 && cp <= 0x2FF) ||
         (cp >= 0x370 && cp <= 0x37D) || (cp >= 0x37F && cp <= 0x1FFF) || (cp >= 0x200C && cp <= 0x200D) ||
         (cp >= 0x2070 && cp <= 0x218F) || (cp >= 0x2C00 && cp <= 0x2FEF) || (cp >= 0x3001 && cp <= 0xD7FF) ||
         (cp >= 0xF900 && cp <= 0xFDCF) || (cp >= 0xFDF0 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0xEFFFF);
}

bool name_char(unsigned cp) {
  return name_start(cp) || cp == '-' || cp == '.' || (cp >= '0' && cp <= '9') || cp == 0xB7 ||
         (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x203F && cp <= 0x2040);
}

}  // namespace

std::string QVXMLWriter::escape_text(std::string_view text) { return escape(text, false); }

std::string QVXMLWriter::escape_attribute(std::string_view text) { return escape(text, true); }

bool QVXMLWriter::can_carry(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    unsigned cp = 0;
    size_t len = qv_utf8_char_at(text, i, cp);
    if (len == 0 || (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0xFFFE || cp == 0xFFFF)
      return false;
    i += len;
  }
  return true;
}

bool QVXMLWriter::is_name(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size();) {
    unsigned cp = 0;
    size_t len = qv_utf8_char_at(name, i, cp);
    if (len == 0 || !(i == 0 ? name_start(cp) : name_char(cp))) return false;
    i += len;
  }
  return true;
}

bool QVXMLWriter::accept(bool ok, int code) {
  error_ = ok ? 0 : code;
  if (!ok && first_error_ == 0) first_error_ = code;
  return ok;
}

void QVXMLWriter::opentostring() {
  file_.clear();
  out_.clear();
  open_.clear();
  attributes_.clear();
  start_tag_open_ = false;
  error_ = 0;
  first_error_ = 0;
}

bool QVXMLWriter::opentofile(const std::string& file_name) {
  opentostring();
  // The file is written whole at close; a folder it can't go into is
  // refused now, before anything is written for it.
  std::filesystem::path p(file_name);
  std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  bool ok = !file_name.empty() && p.has_filename() && std::filesystem::is_directory(folder, ec) &&
            ::access(folder.c_str(), W_OK) == 0;
  if (ok) file_ = file_name;
  return accept(ok, k_file);
}

void QVXMLWriter::put(std::string_view text) { out_ += text; }

void QVXMLWriter::finish_start_tag() {
  if (start_tag_open_) {
    start_tag_open_ = false;
    put(">");
  }
}

void QVXMLWriter::writerawtext(std::string_view text) {
  if (!accept(can_carry(text), k_text)) return;
  finish_start_tag();
  put(text);
}

void QVXMLWriter::writetext(std::string_view text) {
  if (!accept(can_carry(text), k_text)) return;
  finish_start_tag();
  put(escape_text(text));
}

void QVXMLWriter::writestartelement(std::string_view name) {
  if (!accept(is_name(name), k_name)) return;
  finish_start_tag();
  put("<");
  put(name);
  open_.emplace_back(name);
  attributes_.clear();
  start_tag_open_ = true;
}

void QVXMLWriter::writeattribute(std::string_view name, std::string_view value) {
  if (!accept(is_name(name), k_name) || !accept(can_carry(value), k_text)) return;
  bool twice = std::find(attributes_.begin(), attributes_.end(), name) != attributes_.end();
  if (!accept(start_tag_open_ && !twice, k_attribute)) return;
  attributes_.emplace_back(name);
  put(" ");
  put(name);
  put("=\"");
  put(escape_attribute(value));
  put("\"");
}

void QVXMLWriter::writeelement(std::string_view name, std::string_view value) {
  if (!accept(is_name(name), k_name) || !accept(can_carry(value), k_text)) return;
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
  accept(true, 0);
  if (open_.empty()) return;
  finish_start_tag();
  put("</");
  put(open_.back());
  put(">");
  open_.pop_back();
}

void QVXMLWriter::close() {
  while (!open_.empty()) writeendelement();
  // A refused write left its text out: such an output is no file.
  if (!file_.empty() && first_error_ == 0) {
    // Whole or not at all, through a new file that takes the name.
    accept(replace_file(file_, out_, 0666), k_file);
  }
  file_.clear();
  error_ = first_error_;
}

// The facade.

std::unique_ptr<QVXMLWriter> qv_xmlwrt;
bool qv_xmloutputstarted = false;
int qv_xmllevel = 0;

namespace {

// Whether the output's root element has been ended: a document has one
// root, so nothing more may follow it.
bool g_root_ended = false;

}  // namespace

int XmlStart(const std::string& file_name) {
  if (!qv_xmlwrt) qv_xmlwrt = std::make_unique<QVXMLWriter>();
  if (qv_xmloutputstarted) return 1;
  // A file that can't be written is not started on.
  if (!qv_xmlwrt->opentofile(file_name)) return 2;
  qv_xmllevel = 0;
  g_root_ended = false;
  qv_xmloutputstarted = true;
  return 0;
}

int XmlEnd() {
  if (qv_xmlwrt) qv_xmlwrt->close();
  // Closing ended every element still open.
  qv_xmllevel = 0;
  if (!qv_xmloutputstarted) return 1;
  qv_xmloutputstarted = false;
  return qv_xmlwrt->outputerror() != 0 ? 2 : 0;
}

namespace {

// A call with no element open for it: refused, and so is the output.
int no_element_open() {
  qv_xmlwrt->refuse(QVXMLWriter::k_no_element);
  return 2;
}

}  // namespace

int XmlBeginElement(const std::string& name) {
  if (!qv_xmloutputstarted) return 1;
  // A second root would make two documents of the file.
  if (g_root_ended) return no_element_open();
  qv_xmlwrt->writestartelement(name);
  // A refused name opened nothing to end.
  if (qv_xmlwrt->errorcode() != 0) return 2;
  ++qv_xmllevel;
  return 0;
}

int XmlEndElement() {
  if (!qv_xmloutputstarted) return 1;
  if (qv_xmllevel <= 0) return no_element_open();
  --qv_xmllevel;
  qv_xmlwrt->writeendelement();
  g_root_ended = qv_xmllevel == 0;
  return 0;
}

int XmlValue(const std::string& name, const std::string& value) {
  if (!qv_xmloutputstarted) return 1;
  if (qv_xmllevel <= 0) return no_element_open();
  qv_xmlwrt->writeelement(name, value);
  return qv_xmlwrt->errorcode() != 0 ? 2 : 0;
}

int XmlText(const std::string& text) {
  if (!qv_xmloutputstarted) return 1;
  if (qv_xmllevel <= 0) return no_element_open();
  qv_xmlwrt->writetext(text);
  return qv_xmlwrt->errorcode() != 0 ? 2 : 0;
}

int XmlRaw(const std::string& text) { return XmlText(text); }

int XmlAtt(const std::string& name, const std::string& value) {
  if (!qv_xmloutputstarted) return 1;
  if (qv_xmllevel <= 0) return no_element_open();
  qv_xmlwrt->writeattribute(name, value);
  return qv_xmlwrt->errorcode() != 0 ? 2 : 0;
}

int LoadAndCloseXML(QVHttpClient& client, QVXMLWriter& writer) {
  writer.close();
  // A text with writes left out is no request to send.
  if (writer.outputerror() != 0) return writer.outputerror();
  client.requestbody += writer.resultingstring();
  return 0;
}

}  // namespace brevant
