// SMTP over libcurl's MIME interface.
#include "runtime/support/qvmail.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "runtime/support/qvmailin.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

struct Login {
  bool on = false;
  std::string url, name, address, user, password;
  int timeout = 30;
};

Login& login() {
  static Login l;
  return l;
}
int last_error = 0;
std::string last_text;

constexpr int k_no_login = 1;
constexpr int k_bad_address = 2;
constexpr int k_no_attachment = 3;
constexpr int k_curl_base = 100;  // + libcurl's code

int fail(int code, const std::string& text) {
  last_error = code;
  last_text = text;
  return code;
}

// Addresses and login fields lose their spaces and tabs at both ends.
constexpr std::string_view k_blanks = " \t";

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> out;
  std::string item;
  for (char c : list + ";") {
    if (c == ';' || c == ',') {
      if (!qv_trim(item, k_blanks).empty()) out.push_back(qv_trim(item, k_blanks));
      item.clear();
    } else {
      item += c;
    }
  }
  return out;
}

bool has_break(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

std::string one_line(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

// The address in angle brackets, as SMTP's envelope wants it.
std::string envelope(const std::string& a) {
  size_t lt = a.find('<'), gt = a.find('>');
  if (lt != std::string::npos && gt != std::string::npos && gt > lt) return a.substr(lt, gt - lt + 1);
  return "<" + a + ">";
}

std::string base64(const std::string& s) {
  static const char* k_b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < s.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(s[i]) << 16;
    if (i + 1 < s.size()) v |= static_cast<unsigned char>(s[i + 1]) << 8;
    if (i + 2 < s.size()) v |= static_cast<unsigned char>(s[i + 2]);
    out += k_b64[(v >> 18) & 63];
    out += k_b64[(v >> 12) & 63];
    out += i + 1 < s.size() ? k_b64[(v >> 6) & 63] : '=';
    out += i + 2 < s.size() ? k_b64[v & 63] : '=';
  }
  return out;
}

// Header lines stay within 76 characters (a line holding an encoded word may
// not be longer).
constexpr size_t k_line = 76;
constexpr size_t k_encoded_word = 75;
const std::string k_word_open = "=?UTF-8?B?", k_word_close = "?=";
const std::string k_fold = "\r\n ";

// Bytes of the UTF-8 character that begins with `lead`; a stray byte alone.
size_t char_bytes(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

size_t encoded_size(size_t bytes) { return k_word_open.size() + 4 * ((bytes + 2) / 3) + k_word_close.size(); }

// The text as RFC 2047 encoded words (UTF-8, base64), each of whole
// characters and at most 75 long, one per line after a header part of
// `used` characters: raw 8-bit bytes are not allowed in headers, and a long
// word must be folded for the reader to put it together again.
std::string encoded_words(const std::string& s, size_t used) {
  std::string out;
  size_t room = std::min(k_encoded_word, k_line > used ? k_line - used : 0);
  // A header part that leaves no room for a word of one character starts
  // the words on the next line.
  if (room < encoded_size(4)) {
    out += k_fold;
    room = k_encoded_word;
  }
  for (size_t i = 0; i < s.size();) {
    size_t n = 0;
    while (i + n < s.size()) {
      size_t next = std::min(char_bytes(static_cast<unsigned char>(s[i + n])), s.size() - i - n);
      if (n > 0 && encoded_size(n + next) > room) break;
      n += next;
    }
    if (i > 0) out += k_fold;
    out += k_word_open + base64(s.substr(i, n)) + k_word_close;
    i += n;
    room = k_encoded_word;
  }
  return out;
}

bool is_ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

size_t longest_line(const std::string& s) {
  size_t longest = 0, start = 0;
  for (size_t at; (at = s.find("\r\n", start)) != std::string::npos; start = at + 2)
    longest = std::max(longest, at - start);
  return std::max(longest, s.size() - start);
}

// A plain text folded before blanks (a break before a blank that is
// followed by more text) where a line would pass 76 characters; unfolding
// takes the line breaks out and gives the text back as it was.
std::string folded(const std::string& s, size_t used) {
  std::string out;
  size_t line = used, i = 0;
  while (i < s.size()) {
    // The next piece: up to the next blank that may take a break.
    size_t next = i + 1;
    while (next < s.size() && !(s[next] == ' ' && next + 1 < s.size() && s[next + 1] != ' ')) ++next;
    size_t piece = next - i;
    if (i > 0 && s[i] == ' ' && line + piece > k_line) {
      out += "\r\n";
      line = 0;
    }
    out += s.substr(i, piece);
    line += piece;
    i = next;
  }
  return out;
}

// "Name: text" for a header of free text (the subject): plain text folded
// at its blanks, or encoded words when it is not ASCII or has a word too
// long for a line.
std::string text_header(const std::string& name, const std::string& text) {
  std::string head = name + ": ";
  if (is_ascii(text)) {
    std::string plain = head + folded(text, head.size());
    if (longest_line(plain) <= k_line) return plain;
  }
  return head + encoded_words(text, head.size());
}

// "Name: display name <address>": a name outside ASCII, or too long for
// its line, as encoded words (which may not stand inside quotes).
std::string address_header(const std::string& name, const std::string& shown, const std::string& address) {
  std::string head = name + ": ";
  if (shown.empty()) return head + address;
  std::string quoted = "\"";
  for (char c : shown) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  quoted += "\" " + address;
  if (is_ascii(shown) && head.size() + quoted.size() <= k_line) return head + quoted;
  std::string out = head + encoded_words(shown, head.size());
  size_t last = out.rfind('\n') == std::string::npos ? out.size() : out.size() - out.rfind('\n') - 1;
  return out + (last + 1 + address.size() <= k_line ? " " : k_fold) + address;
}

// "Date: Sun, 27 Dec 2026 23:10:00 +0000", the time of sending in UTC.
std::string date_header() {
  static const char* k_days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* k_months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  char out[64];
  std::snprintf(out, sizeof out, "Date: %s, %02d %s %04d %02d:%02d:%02d +0000", k_days[t.tm_wday], t.tm_mday,
                k_months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return out;
}

std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : ", ") + s;
  return out;
}

}  // namespace

int qvMLoginSMTP(const std::string& server, const std::string& name, const std::string& address,
                 const std::string& user, const std::string& password, int timeout) {
  std::string s = qv_trim(server, k_blanks);
  if (s.empty() || has_break(address) || has_break(name)) return fail(k_bad_address, "Invalid server or sender.");
  Login& l = login();
  l.url = s.find("://") == std::string::npos ? "smtp://" + s : s;
  l.name = qv_trim(name, k_blanks);
  l.address = qv_trim(address, k_blanks);
  l.user = qv_trim(user, k_blanks);
  l.password = password;  // blanks may belong to a password
  l.timeout = timeout > 0 ? timeout : 30;
  l.on = true;
  return fail(0, "");
}

int qvMLogout() {
  login() = Login{};
  qv_mail_receive_logout();
  return fail(0, "");
}

int qvMSend(const std::string& to, const std::string& cc, const std::string& bcc, const std::string& subject,
            const std::string& text, const std::string& attachments) {
  const Login& l = login();
  if (!l.on) return fail(k_no_login, "Not logged in.");
  std::vector<std::string> t = split(to), c = split(cc), b = split(bcc), files = split(attachments);
  for (const auto* list : {&t, &c, &b})
    for (const auto& a : *list)
      if (has_break(a)) return fail(k_bad_address, "Invalid address.");
  if (t.empty() && c.empty() && b.empty()) return fail(k_bad_address, "No recipient.");
  std::error_code ec;
  for (const auto& f : files)
    if (!std::filesystem::is_regular_file(f, ec)) return fail(k_no_attachment, "Attachment not found: " + f);

  CURL* curl = curl_easy_init();
  if (!curl) return fail(k_curl_base + CURLE_FAILED_INIT, "Mail client not available.");
  curl_easy_setopt(curl, CURLOPT_URL, l.url.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, envelope(l.address).c_str());
  curl_slist* rcpt = nullptr;
  for (const auto* list : {&t, &c, &b})
    for (const auto& a : *list) rcpt = curl_slist_append(rcpt, envelope(a).c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  if (!l.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, l.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, l.password.c_str());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  }
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(l.timeout));

  curl_slist* headers = nullptr;
  std::string from = address_header("From", one_line(l.name), l.name.empty() ? l.address : envelope(l.address));
  headers = curl_slist_append(headers, from.c_str());
  if (!t.empty()) headers = curl_slist_append(headers, ("To: " + join(t)).c_str());
  if (!c.empty()) headers = curl_slist_append(headers, ("Cc: " + join(c)).c_str());
  headers = curl_slist_append(headers, text_header("Subject", one_line(subject)).c_str());
  headers = curl_slist_append(headers, date_header().c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  curl_mime* mime = curl_mime_init(curl);
  curl_mimepart* part = curl_mime_addpart(mime);
  curl_mime_data(part, text.c_str(), CURL_ZERO_TERMINATED);
  curl_mime_type(part, "text/plain; charset=UTF-8");
  for (const auto& f : files) {
    part = curl_mime_addpart(mime);
    curl_mime_filedata(part, f.c_str());
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);

  CURLcode rc = curl_easy_perform(curl);
  curl_mime_free(mime);
  curl_slist_free_all(headers);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) return fail(k_curl_base + rc, curl_easy_strerror(rc));
  return fail(0, "");
}

int qvMError(int& error) {
  error = last_error;
  return error;
}

std::string qvMErrorText() { return last_text; }

void qv_mail_set_error(int code, const std::string& text) { fail(code, text); }

}  // namespace brevant
