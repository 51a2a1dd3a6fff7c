// SMTP over libcurl: the message is built here, line by line, and uploaded
// whole, so every byte that goes on the wire is one this file chose.
#include "runtime/support/qvmail.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "runtime/support/qvmailin.h"
#include "runtime/support/settings.h"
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

// A header's free text on one line: line breaks and the other control
// characters become blanks.
std::string one_line(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return s;
}

// An address as SMTP's envelope and the headers carry it: an addr-spec,
// local part "@" domain, of printable ASCII, with no angle bracket, line
// break or NUL and no blank outside a quoted local part. Anything else could
// end the address early and add parameters to MAIL FROM or RCPT TO, or
// lines to the headers.
bool addr_spec(const std::string& a) {
  bool quoted = false, escaped = false;
  size_t at = std::string::npos;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(a[i]);
    if (c < 0x20 || c >= 0x7F || c == '<' || c == '>') return false;
    if (escaped) {
      escaped = false;
    } else if (quoted) {
      if (c == '\\') escaped = true;
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      if (i != 0) return false;  // only a whole local part is quoted
      quoted = true;
    } else if (c == ' ' || c == '(' || c == ')' || c == ',' || c == ';' || c == ':' || c == '\\' || c == '[' ||
               c == ']') {
      return false;
    } else if (c == '@') {
      if (at != std::string::npos) return false;
      at = i;
    }
  }
  return !quoted && at != std::string::npos && at > 0 && at + 1 < a.size();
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
    out += k_word_open + qv_base64(s.substr(i, n)) + k_word_close;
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

std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// Every line ends CR LF: a bare CR, a bare LF and CR LF are each one line
// end, so no relay can read a line end that the text did not have.
std::string crlf_lines(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

// Quoted-printable of a text whose lines end CR LF: lines of at most 76
// characters (soft breaks "=" CR LF between them), every byte outside
// printable ASCII and "=" written as "=XX", a blank before a line end
// encoded, and no line beginning with "." (so no line of the message can
// be read as its end, whatever a relay does with dots).
std::string quoted_printable(const std::string& s) {
  static const char* k_hex = "0123456789ABCDEF";
  std::string out;
  size_t column = 0;
  auto put = [&](const std::string& piece) {
    if (column + piece.size() > k_line - 1) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      out += "\r\n";
      column = 0;
      ++i;
      continue;
    }
    bool line_end_next = i + 1 == s.size() || s[i + 1] == '\r';
    bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !line_end_next);
    std::string piece = literal ? std::string(1, static_cast<char>(c))
                                : std::string{'=', k_hex[c >> 4], k_hex[c & 15]};
    if (c == '.' && (column == 0 || column + 1 > k_line - 1)) piece = "=2E";
    put(piece);
  }
  return out;
}

// Base64 in lines of 76 characters, each ending CR LF.
std::string base64_lines(const std::string& s) {
  std::string all = qv_base64(s), out;
  for (size_t i = 0; i < all.size(); i += k_line) out += all.substr(i, k_line) + "\r\n";
  return out;
}

// A file name as an RFC 2231 parameter: UTF-8, percent-encoded outside the
// characters a token may hold, in numbered pieces that keep each header line
// within 76 characters; the name never stands raw in the header, so no line
// break or quote in it can add a header or a parameter.
std::string file_name_parameter(const std::string& name) {
  static const char* k_hex = "0123456789ABCDEF";
  std::vector<std::string> units;  // one character or one %XX each
  for (unsigned char c : name) {
    if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c)) units.emplace_back(1, static_cast<char>(c));
    else units.push_back(std::string{'%', k_hex[c >> 4], k_hex[c & 15]});
  }
  std::vector<std::string> pieces(1, "UTF-8''");
  for (const std::string& u : units) {
    // " filename*NN*=" + piece + ";" on a line of its own.
    if (pieces.back().size() + u.size() > k_line - 18) pieces.emplace_back();
    pieces.back() += u;
  }
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i)
    out += ";\r\n filename*" + std::to_string(i) + "*=" + pieces[i];
  return out;
}

// RFC 5322's date of now, in English whatever the locale.
std::string mail_date() {
  static const char* k_days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* k_months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  long offset = tm.tm_gmtoff / 60;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", k_days[tm.tm_wday], tm.tm_mday,
                k_months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+',
                std::labs(offset) / 60, std::labs(offset) % 60);
  return buf;
}

// A boundary no part can hold: "=_" never appears in quoted-printable or
// base64 text.
std::string boundary() {
  std::random_device random;
  char buf[40];
  std::snprintf(buf, sizeof buf, "=_brevant_%08x%08x", random(), random());
  return buf;
}

struct Attachment {
  std::string name, bytes;
};

// The whole message as it goes on the wire: header lines and every line of
// every part ending CR LF, within 76 characters.
std::string message(const std::string& headers, const std::string& text, const std::vector<Attachment>& files) {
  std::string body = "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
                     quoted_printable(crlf_lines(text));
  // The part ends with a line end (one of the text's own when it has one).
  if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0) body += "\r\n";
  std::string out = headers + "MIME-Version: 1.0\r\n";
  if (files.empty()) return out + body;
  std::string b = boundary();
  out += "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n--" + b + "\r\n" + body;
  for (const Attachment& f : files)
    out += "--" + b + "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n" +
           "Content-Disposition: attachment" + file_name_parameter(f.name) + "\r\n\r\n" + base64_lines(f.bytes);
  return out + "--" + b + "--\r\n";
}

struct Upload {
  const std::string* text;
  size_t at = 0;
};

size_t read_upload(char* buffer, size_t size, size_t count, void* data) {
  auto* u = static_cast<Upload*>(data);
  size_t n = std::min(size * count, u->text->size() - u->at);
  std::memcpy(buffer, u->text->data() + u->at, n);
  u->at += n;
  return n;
}

}  // namespace

std::string qv_mail_shown_server(const std::string& server) {
  size_t scheme = server.find("://");
  size_t host = scheme == std::string::npos ? 0 : scheme + 3;
  size_t at = server.substr(0, server.find('/', host)).rfind('@');
  if (at == std::string::npos || at < host) return server;
  return server.substr(0, host) + "***" + server.substr(at);
}

namespace {

// Takes the login out of a URL that has one: its user and password,
// decoded, and the URL without them. False when the URL can't be read.
bool url_login(std::string& url, std::string& user, std::string& password) {
  CURLU* parsed = curl_url();
  bool ok = parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
  auto take = [&](CURLUPart part, std::string& into) {
    char* v = nullptr;
    if (curl_url_get(parsed, part, &v, CURLU_URLDECODE) == CURLUE_OK && v) into = v;
    curl_free(v);
    curl_url_set(parsed, part, nullptr, 0);
  };
  char* bare = nullptr;
  if (ok) {
    take(CURLUPART_USER, user);
    take(CURLUPART_PASSWORD, password);
    ok = curl_url_get(parsed, CURLUPART_URL, &bare, 0) == CURLUE_OK && bare;
  }
  if (ok) url = bare;
  curl_free(bare);
  curl_url_cleanup(parsed);
  return ok;
}

}  // namespace

int qvMLoginSMTP(const std::string& server, const std::string& name, const std::string& address,
                 const std::string& user, const std::string& password, int timeout) {
  std::string s = qv_trim(server, k_blanks), from = qv_trim(address, k_blanks);
  if (s.empty() || s.find_first_of("\r\n") != std::string::npos) return fail(k_bad_address, "Invalid server.");
  if (!addr_spec(from)) return fail(k_bad_address, "Invalid sender address: " + qv_visible(from));
  // A login written into the URL is a login like one given apart: taken out
  // of the URL, it goes only where TLS is asked for.
  std::string url = s.find("://") == std::string::npos ? "smtp://" + s : s, url_user, url_password;
  if (qv_mail_shown_server(url) != url && !url_login(url, url_user, url_password))
    return fail(k_bad_address, "Invalid server.");
  Login& l = login();
  l.url = url;
  l.name = qv_trim(name, k_blanks);
  l.address = from;
  l.user = qv_trim(user, k_blanks);
  l.password = password;  // blanks may belong to a password
  if (l.user.empty() && !url_user.empty()) {
    l.user = url_user;
    l.password = url_password;
  }
  std::fill(url_password.begin(), url_password.end(), '\0');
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
  std::vector<std::string> t = split(to), c = split(cc), b = split(bcc), paths = split(attachments);
  for (const auto* list : {&t, &c, &b})
    for (const auto& a : *list)
      if (!addr_spec(a)) return fail(k_bad_address, "Invalid address: " + qv_visible(a));
  if (t.empty() && c.empty() && b.empty()) return fail(k_bad_address, "No recipient.");
  std::vector<Attachment> files;
  for (const auto& f : paths) {
    std::error_code ec;
    std::ifstream in(f, std::ios::binary);
    if (!std::filesystem::is_regular_file(f, ec) || !in)
      return fail(k_no_attachment, "Attachment not found: " + qv_visible(f));
    files.push_back({std::filesystem::path(f).filename().string(),
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }

  std::string headers = address_header("From", one_line(l.name), l.name.empty() ? l.address : "<" + l.address + ">") +
                        "\r\n";
  if (!t.empty()) headers += "To: " + folded(join(t), 4) + "\r\n";
  if (!c.empty()) headers += "Cc: " + folded(join(c), 4) + "\r\n";
  headers += text_header("Subject", one_line(subject)) + "\r\nDate: " + mail_date() + "\r\n";
  const std::string mail = message(headers, text, files);

  CURL* curl = curl_easy_init();
  if (!curl) return fail(k_curl_base + CURLE_FAILED_INIT, "Mail client not available.");
  curl_easy_setopt(curl, CURLOPT_URL, l.url.c_str());
  const std::string sender = "<" + l.address + ">";
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.c_str());
  curl_slist* rcpt = nullptr;
  for (const auto* list : {&t, &c, &b})
    for (const auto& a : *list) rcpt = curl_slist_append(rcpt, ("<" + a + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  if (!l.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, l.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, l.password.c_str());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  }
  // The server is trusted as the mailboxes are: the system's authorities or
  // those of BREVANT_MAIL_CA_FILE.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (std::optional<std::string> ca = setting("BREVANT_MAIL_CA_FILE"); ca && !ca->empty())
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca->c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(l.timeout));
  Upload upload{&mail};
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_upload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);

  CURLcode rc = curl_easy_perform(curl);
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
