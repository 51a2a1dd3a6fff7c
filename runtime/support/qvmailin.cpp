// Mail received over libcurl's POP3 and IMAP, parsed with GMime.
#include "runtime/support/qvmailin.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <gmime/gmime.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cctype>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "runtime/support/private_files.h"
#include "runtime/support/qvmail.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/qvshell.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

constexpr int k_not_logged = 20, k_no_more = 21, k_clear_text = 22, k_bad_server = 23, k_bad_mode = 24,
              k_no_profile = 25, k_bad_folder = 26, k_no_such_folder = 27, k_no_editor = 28, k_not_mime = 29,
              k_curl_base = 100;
constexpr std::string_view k_blanks = " \t";

struct Mailbox {
  bool on = false, imap = false;
  std::string base;  // scheme://host:port
  std::string user, password, folder = "INBOX";
  bool new_only = true, remove = true, skip_read = true, mark_read = true;
  int timeout = 30;
  // POP3 numbers, or IMAP unique ids (which another client's expunge does
  // not shift) valid while the folder's UIDVALIDITY stays `uidvalidity`.
  std::deque<std::string> pending;
  std::string uidvalidity;
  std::vector<std::pair<std::string, std::string>> uids;  // POP3: number, id
  std::set<std::string> received_ids;  // server, user and id; across logins of the run
  std::unique_ptr<CURL, void (*)(CURL*)> curl{nullptr, curl_easy_cleanup};
};

Mailbox& box() {
  static Mailbox b;
  return b;
}

int fail(int code, const std::string& text) {
  qv_mail_set_error(code, text);
  if (code != 0 && QvMailApp().displaymessages == 1) qv_errmw(text);
  return code;
}

MailEditor& editor() {
  static MailEditor e = [](const std::vector<std::string>& argv) {
    // A desktop mail program is configured when xdg-email can name the
    // handler of mailto: links.
    int pid = 0, in = -1, out = -1;
    if (!qv_spawn_piped({"xdg-mime", "query", "default", "x-scheme-handler/mailto"}, pid, in, out)) return false;
    close(in);
    std::string handler;
    char buf[256];
    for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;) handler.append(buf, static_cast<size_t>(n));
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    if (qv_trim(handler, " \t\r\n").empty()) return false;
    return qv_spawn_detached(argv);
  };
  return e;
}

// Where libcurl's write callback puts an answer, and what it could not
// take: nothing may unwind through libcurl's frames, so an exception is
// kept here and thrown again once the transfer has returned.
struct Sink {
  std::string* out;
  std::exception_ptr error;
};

size_t collect(char* data, size_t size, size_t n, void* sink) noexcept {
  auto* s = static_cast<Sink*>(sink);
  try {
    s->out->append(data, size * n);
    return size * n;
  } catch (...) {
    s->error = std::current_exception();
    return 0;  // ends the transfer
  }
}

// One request on the session's connection: the URL's path and an optional
// command; the answer's body in `out`.
CURLcode request(Mailbox& b, const std::string& path, const std::string& command, std::string& out,
                 bool one_line = false) {
  CURL* c = b.curl.get();
  curl_easy_setopt(c, CURLOPT_URL, (b.base + path).c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, command.empty() ? nullptr : command.c_str());
  // A command answered by one line (POP3's DELE) waits for no list.
  curl_easy_setopt(c, CURLOPT_NOBODY, one_line ? 1L : 0L);
  Sink sink{&out, nullptr};
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  out.clear();
  CURLcode rc = curl_easy_perform(c);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
  if (sink.error) std::rethrow_exception(sink.error);
  return rc;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty()) out.push_back(l);
  }
  return out;
}

// A folder name is sent inside the URL: letters, digits and a few marks.
bool plain_folder(const std::string& f) {
  return !f.empty() && std::all_of(f.begin(), f.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c == '.';
  });
}

std::string url_escaped(const std::string& s) {
  char* e = curl_easy_escape(nullptr, s.c_str(), static_cast<int>(s.size()));
  std::string out = e ? e : "";
  curl_free(e);
  return out;
}

// The open IMAP folder's UIDVALIDITY, as the server gives it now (empty
// when its answer holds none): its unique ids name the same messages only
// while it stays the same.
CURLcode uid_validity(Mailbox& b, std::string& validity) {
  std::string out;
  validity.clear();
  CURLcode rc = request(b, "/" + url_escaped(b.folder), "STATUS " + b.folder + " (UIDVALIDITY)", out);
  if (rc != CURLE_OK) return rc;
  size_t at = out.find("UIDVALIDITY ");
  if (at != std::string::npos)
    for (size_t i = at + 12; i < out.size() && std::isdigit(static_cast<unsigned char>(out[i])); ++i)
      validity += out[i];
  return CURLE_OK;
}

// 0 while the open folder's unique ids still name the messages its search
// found; else the receive's error, `why` saying it. Ids of another
// UIDVALIDITY (or of none given) may name other messages: nothing more is
// fetched or marked by them, every one stays on the server.
int ids_unchanged(Mailbox& b, std::string& why) {
  std::string now;
  if (CURLcode rc = uid_validity(b, now); rc != CURLE_OK) {
    why = curl_easy_strerror(rc);
    return k_curl_base + rc;
  }
  if (!now.empty() && now == b.uidvalidity) return 0;
  b.pending.clear();
  QvMailApp().count = 0;
  why = now.empty() ? "La carpeta " + b.folder + " no dio su UIDVALIDITY"
                    : "La carpeta " + b.folder + " cambió sus identificadores (UIDVALIDITY " + b.uidvalidity + " a " +
                          now + ")";
  return k_not_mime;
}

// The messages to receive in the open folder.
int list_pending(Mailbox& b) {
  std::string out;
  std::deque<std::string> pending;
  std::string validity;  // kept with the ids once they are all read
  if (b.imap) {
    // Read before the search: a change after it is caught at the first
    // fetch, and no ids are kept with a value newer than they are.
    CURLcode rc = uid_validity(b, validity);
    if (rc != CURLE_OK) return fail(k_curl_base + rc, curl_easy_strerror(rc));
    if (validity.empty()) return fail(k_not_mime, "La carpeta " + b.folder + " no dio su UIDVALIDITY.");
    rc = request(b, "/" + url_escaped(b.folder), b.skip_read ? "UID SEARCH UNSEEN" : "UID SEARCH ALL", out);
    if (rc != CURLE_OK) return fail(k_curl_base + rc, curl_easy_strerror(rc));
    for (const std::string& l : lines(out)) {
      if (l.rfind("* SEARCH", 0) != 0) continue;
      std::istringstream words(l.substr(8));
      for (std::string n; words >> n;)
        if (std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isdigit(c); })) pending.push_back(n);
    }
  } else {
    CURLcode rc = request(b, "/", "UIDL", out);
    if (rc != CURLE_OK) return fail(k_curl_base + rc, curl_easy_strerror(rc));
    b.uids.clear();
    for (const std::string& l : lines(out)) {
      std::istringstream words(l);
      std::string number, id;
      if (!(words >> number >> id)) continue;
      b.uids.emplace_back(number, id);
      if (b.new_only && b.received_ids.count(b.base + " " + b.user + " " + id)) continue;
      pending.push_back(number);
    }
  }
  b.pending = std::move(pending);
  if (b.imap) b.uidvalidity = validity;
  QvMailApp().count = static_cast<int>(b.pending.size());
  return fail(0, "");
}

int open_mailbox(const std::string& server, const std::string& user, const std::string& password, int timeout) {
  Mailbox& b = box();
  qv_mail_receive_logout();
  std::string s = qv_trim(server, k_blanks);
  if (s.find("://") == std::string::npos) s = "pop3s://" + s;
  std::string scheme = s.substr(0, s.find("://"));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string rest = s.substr(s.find("://") + 3);
  rest = rest.substr(0, rest.find('/'));
  if ((scheme != "pop3" && scheme != "pop3s" && scheme != "imap" && scheme != "imaps") || rest.empty() ||
      rest.find_first_of("@ \r\n") != std::string::npos)
    return fail(k_bad_server, "El servidor no es un buzón POP3 o IMAP: " + qv_visible(qv_mail_shown_server(s)));
  if (user.empty()) return fail(k_not_logged, "Falta el usuario del buzón.");
  b.curl.reset(curl_easy_init());
  if (!b.curl) return fail(k_curl_base + CURLE_FAILED_INIT, "Mail client not available.");
  CURL* c = b.curl.get();
  b.imap = scheme.rfind("imap", 0) == 0;
  b.base = scheme + "://" + rest;
  b.user = user;
  b.password = password;
  b.timeout = timeout > 0 ? timeout : 30;
  b.folder = "INBOX";
  curl_easy_setopt(c, CURLOPT_USERNAME, b.user.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, b.password.c_str());
  // The password crosses TLS only, with the server's certificate checked.
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (std::optional<std::string> ca = setting("BREVANT_MAIL_CA_FILE"); ca && !ca->empty())
    curl_easy_setopt(c, CURLOPT_CAINFO, ca->c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(b.timeout));
  b.on = true;
  int rc = list_pending(b);
  if (rc != 0) {
    bool clear = rc == k_curl_base + CURLE_USE_SSL_FAILED;
    b.on = false;
    b.curl.reset();
    if (clear) return fail(k_clear_text, "El servidor no ofrece TLS: la clave no se envía sin cifrar.");
  }
  return rc;
}

std::string date_text(GDateTime* d) {
  if (!d) return "";
  GDateTime* local = g_date_time_to_local(d);
  gchar* s = g_date_time_format(local, "%Y-%m-%d %H:%M:%S");
  std::string out = s ? s : "";
  g_free(s);
  g_date_time_unref(local);
  return out;
}

std::string addresses(InternetAddressList* list) {
  if (!list) return "";
  std::string out;
  int n = internet_address_list_length(list);
  for (int i = 0; i < n; ++i) {
    InternetAddress* a = internet_address_list_get_address(list, i);
    std::string one;
    if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
      const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
      const char* name = internet_address_get_name(a);
      one = addr ? addr : "";
      if (QvMailApp().addressformat == 1 && name && *name) one = std::string(name) + " <" + one + ">";
    } else {
      char* s = internet_address_to_string(a, nullptr, FALSE);
      one = s ? s : "";
      g_free(s);
    }
    out += (out.empty() ? "" : ", ") + one;
  }
  return out;
}

// A name the sender gave, made one that is safe to save and to show: no
// folder part (it lands in the attachment folder whatever the sender
// wrote), no control characters, DEL, bidirectional controls or other
// format characters (which would hide what a name ends in), no leading dot,
// dash or blank (no hidden file, no login script planted, nothing a shell
// reads as options) and no trailing blank, whatever Unicode blank it is; a
// malformed UTF-8 byte becomes "_". "" when nothing is left.
std::string clean_name(std::string name) {
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  struct Piece {
    std::string bytes;
    bool blank;
  };
  std::vector<Piece> pieces;
  for (size_t i = 0; i < name.size();) {
    unsigned cp = 0;
    size_t len = qv_utf8_char_at(name, i, cp);
    if (len == 0) {
      pieces.push_back({"_", false});
      ++i;
      continue;
    }
    GUnicodeType t = g_unichar_type(cp);
    bool hidden = t == G_UNICODE_CONTROL || t == G_UNICODE_FORMAT || t == G_UNICODE_LINE_SEPARATOR ||
                  t == G_UNICODE_PARAGRAPH_SEPARATOR;
    if (!hidden) pieces.push_back({name.substr(i, len), t == G_UNICODE_SPACE_SEPARATOR});
    i += len;
  }
  size_t first = 0, last = pieces.size();
  while (first < last && (pieces[first].blank || pieces[first].bytes == "." || pieces[first].bytes == "-")) ++first;
  while (last > first && pieces[last - 1].blank) --last;
  std::string out;
  for (size_t i = first; i < last; ++i) out += pieces[i].bytes;
  return out;
}

bool control_byte(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Bytes of a charset as UTF-8; nothing when they don't decode in it (a
// charset unknown here, a sequence the charset does not have). UTF-8 and
// ASCII pass as they are: a malformed byte is the cleaning's to mend.
std::optional<std::string> utf8_from(const std::string& bytes, std::string charset) {
  std::transform(charset.begin(), charset.end(), charset.begin(), [](unsigned char c) { return std::tolower(c); });
  if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii" || charset == "ascii")
    return bytes;
  gsize written = 0;
  GError* error = nullptr;
  gchar* out = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", charset.c_str(), nullptr,
                         &written, &error);
  if (!out) {
    g_clear_error(&error);
    return std::nullopt;
  }
  std::string text(out, written);
  g_free(out);
  return text;
}

// Decoded text of an escape: a control character in it (a NUL of any
// charset among them) stands for "_", so that it never cuts the name.
std::string controls_as_underscores(std::string text) {
  for (char& c : text)
    if (control_byte(static_cast<unsigned char>(c))) c = '_';
  return text;
}

std::string base64_fault(const std::string& body);

// An encoded word's text ("=?charset?B?…?=" or "?Q?") in the charset's
// bytes; false when it does not decode.
bool encoded_word_bytes(char encoding, const std::string& text, std::string& bytes) {
  bytes.clear();
  if (encoding == 'B') {
    gsize n = 0;
    guchar* d = g_base64_decode(text.c_str(), &n);
    if (!d) return false;
    bytes.assign(reinterpret_cast<const char*>(d), n);
    g_free(d);
    return true;
  }
  if (encoding != 'Q') return false;
  std::string spaced = text;  // "_" stands for a blank ("=5F" for itself)
  std::replace(spaced.begin(), spaced.end(), '_', ' ');
  bytes = qv_hex_unescaped(spaced, '=');
  return true;
}

// A value with its encoded words decoded to UTF-8 (blanks between two
// words dropped); nothing when one does not decode, or, given `kept`, that
// word kept as it came (base64 read strictly then) and `kept` set.
std::optional<std::string> without_encoded_words(const std::string& value, bool* kept = nullptr) {
  const bool keep = kept != nullptr;
  std::string out, gap;
  bool after_word = false;
  for (size_t i = 0; i < value.size();) {
    size_t q1 = value.compare(i, 2, "=?") == 0 ? value.find('?', i + 2) : std::string::npos;
    size_t close = q1 == std::string::npos || q1 + 2 >= value.size() || value[q1 + 2] != '?'
                       ? std::string::npos
                       : value.find("?=", q1 + 3);
    if (close == std::string::npos) {
      char c = value[i++];
      if (after_word && (c == ' ' || c == '\t')) {
        gap += c;
        continue;
      }
      out += gap;
      out += c;
      gap.clear();
      after_word = false;
      continue;
    }
    std::string charset = value.substr(i + 2, q1 - i - 2), bytes;
    charset = charset.substr(0, charset.find('*'));  // a language after "*"
    char encoding = static_cast<char>(std::toupper(static_cast<unsigned char>(value[q1 + 1])));
    std::string encoded = value.substr(q1 + 3, close - q1 - 3);
    std::optional<std::string> text;
    if ((!keep || encoding != 'B' || base64_fault(encoded).empty()) && encoded_word_bytes(encoding, encoded, bytes))
      text = utf8_from(bytes, charset);
    if (!text && !keep) return std::nullopt;
    if (!text) {
      // Kept as it came, with the blanks before it.
      *kept = true;
      out += gap + value.substr(i, close + 2 - i);
      gap.clear();
      after_word = false;
      i = close + 2;
      continue;
    }
    out += controls_as_underscores(*text);
    gap.clear();
    after_word = true;
    i = close + 2;
  }
  return out + gap;
}

// The parameters of a Content-Disposition or Content-Type header as
// written (lower-case names, quoted values unquoted), folding undone.
std::vector<std::pair<std::string, std::string>> header_parameters(const std::string& raw) {
  std::string v;
  for (char c : raw)
    if (c != '\r' && c != '\n') v += c;
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = v.find(';');
  while (i != std::string::npos && i < v.size()) {
    ++i;
    size_t eq = v.find_first_of("=;", i);
    if (eq == std::string::npos || v[eq] == ';') {
      i = eq;
      continue;
    }
    std::string name = qv_trim(v.substr(i, eq - i), k_blanks), value;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    i = v.find_first_not_of(k_blanks, eq + 1);
    if (i != std::string::npos && v[i] == '"') {
      for (++i; i < v.size() && v[i] != '"'; ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        value += v[i];
      }
      i = v.find(';', i);
    } else if (i != std::string::npos) {
      size_t semi = v.find(';', i);
      value = qv_trim(v.substr(i, semi == std::string::npos ? std::string::npos : semi - i), k_blanks);
      i = semi;
    }
    out.emplace_back(name, value);
  }
  return out;
}

std::string percent_decoded(const std::string& text) { return qv_hex_unescaped(text, '%'); }

// A parameter of the header decoded to UTF-8, in whichever form the sender
// wrote it: plain, with encoded words, extended ("key*=charset'lang'%XX")
// or in numbered pieces ("key*0*=", "key*1=" …). `given`: the header has
// it; `escaped`: in a form GMime's own reading could cut (an encoded word,
// RFC 2231), decoded here into `text`, which is empty when its charset does
// not decode it.
struct GivenName {
  bool given = false, escaped = false;
  std::optional<std::string> text;
};

GivenName header_parameter(const std::string& raw, const std::string& key) {
  GivenName g;
  std::map<int, std::pair<bool, std::string>> pieces;  // number: encoded, value
  std::optional<std::string> plain, extended;
  for (const auto& [name, value] : header_parameters(raw)) {
    if (name == key) plain = value;
    else if (name == key + "*") extended = value;
    else if (name.rfind(key + "*", 0) == 0) {
      std::string n = name.substr(key.size() + 1);
      bool encoded = !n.empty() && n.back() == '*';
      if (encoded) n.pop_back();
      bool number = !n.empty() && n.size() < 5 &&
                    std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isdigit(c); });
      if (number) pieces.emplace(std::stoi(n), std::make_pair(encoded, value));
    }
  }
  g.given = plain || extended || !pieces.empty();
  if (!extended && pieces.empty()) {
    if (!plain || plain->find("=?") == std::string::npos) return g;
    g.escaped = true;
    g.text = without_encoded_words(*plain);
    return g;
  }
  g.escaped = true;
  std::string charset, bytes;
  auto take = [&](const std::string& value, bool first) {
    std::string v = value;
    size_t q1 = first ? v.find('\'') : std::string::npos;
    size_t q2 = q1 == std::string::npos ? std::string::npos : v.find('\'', q1 + 1);
    if (q2 != std::string::npos) {
      charset = v.substr(0, q1);
      v = v.substr(q2 + 1);
    }
    bytes += percent_decoded(v);
  };
  if (extended) {
    take(*extended, true);
  } else {
    bool first = true;
    for (const auto& [n, piece] : pieces) {
      if (piece.first) take(piece.second, first);
      else bytes += piece.second;
      first = false;
    }
  }
  std::optional<std::string> text = utf8_from(bytes, charset);
  if (text) g.text = controls_as_underscores(*text);
  return g;
}

// The name a part was given (Content-Disposition's filename, else
// Content-Type's name), decoded to UTF-8 whatever its charset. "" when it
// has none, or when the one it has does not decode: the part then gets a
// name made from its type.
std::string given_name(GMimeObject* part) {
  GMimeHeaderList* headers = g_mime_object_get_header_list(part);
  for (bool disposition : {true, false}) {
    GMimeHeader* h =
        headers ? g_mime_header_list_get_header(headers, disposition ? "Content-Disposition" : "Content-Type")
                : nullptr;
    const char* raw = h ? g_mime_header_get_raw_value(h) : nullptr;
    GivenName g = header_parameter(raw ? raw : "", disposition ? "filename" : "name");
    if (g.escaped) return g.text.value_or("");
    // Written plainly: as GMime reads it (8-bit text in its fallback charsets).
    const char* value = disposition ? g_mime_object_get_content_disposition_parameter(part, "filename")
                                    : g_mime_object_get_content_type_parameter(part, "name");
    if (value) return value;
    if (g.given) return "";
  }
  return "";
}

// The extension a part with no name gets from its type.
std::string extension_of(GMimeObject* part) {
  static const std::pair<const char*, const char*> known[] = {
      {"application/pdf", "pdf"},   {"text/html", "html"},        {"text/plain", "txt"},   {"text/csv", "csv"},
      {"text/xml", "xml"},          {"application/xml", "xml"},   {"image/jpeg", "jpg"},   {"image/png", "png"},
      {"image/gif", "gif"},         {"application/zip", "zip"},   {"message/rfc822", "eml"},
      {"text/calendar", "ics"},     {"text/vcard", "vcf"},        {"text/x-vcard", "vcf"},
      {"application/octet-stream", "bin"}};
  GMimeContentType* type = g_mime_object_get_content_type(part);
  if (!type) return "bin";
  for (const auto& [mime, ext] : known) {
    std::string m = mime;
    if (g_mime_content_type_is_type(type, m.substr(0, m.find('/')).c_str(), m.substr(m.find('/') + 1).c_str()))
      return ext;
  }
  // Another type's subtype when it reads as an extension.
  const char* sub = g_mime_content_type_get_media_subtype(type);
  std::string e = sub ? sub : "";
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
  bool plain = !e.empty() && e.size() <= 8 &&
               std::all_of(e.begin(), e.end(), [](unsigned char c) { return std::isalnum(c); });
  return plain ? e : "bin";
}

bool utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The name with the suffix before its extension, its stem cut (never inside
// a character) so that the whole fits the file system's limit; an
// extension is kept whole.
std::string fitted_name(const std::string& name, const std::string& suffix, size_t limit) {
  std::string stem = name, ext;
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0 && name.size() - dot <= 32) {
    stem = name.substr(0, dot);
    ext = name.substr(dot);
  }
  size_t room = limit > suffix.size() + ext.size() ? limit - suffix.size() - ext.size() : 0;
  if (stem.size() > room) {
    while (room > 0 && utf8_continuation(stem[room])) --room;
    stem.resize(room);
  }
  return stem + suffix + ext;
}

// The deepest nesting of multiparts a message may have; one deeper is not
// read (GMime itself stops a good way further down, and parts below where it
// stops would be lost).
constexpr int k_max_nesting = 100;

struct Parsed {
  std::string text;
  bool have_text = false;
  bool saved_all = true;
  std::string why;                // why a part could not be saved
  std::string unreadable;         // why the message can't be read to its end
  std::exception_ptr error;       // what the parser's warning callback could not take
  fs::path folder;
  size_t name_limit = 255;        // bytes of a name in the folder
  int nameless = 0;               // parts named from their type so far
  bool group_read = false;        // attachments 0640 of the folder's group, else 0600
  gid_t folder_group = 0;
  std::vector<fs::path> saved;    // removed again when the message is not kept whole
};

// Writes one part into a file made for it, under the name or, when that is
// taken, the name with " (2)", " (3)" … before its extension: never
// through a link, never over a file already there, no wider than the owner
// (or the folder's group when the setting asks for it).
bool save_part(Parsed& p, const std::string& name, const std::function<bool(GMimeStream*)>& write) {
  int fd = -1;
  fs::path target;
  for (int i = 1; fd < 0 && i < 10000; ++i) {
    target = p.folder / fitted_name(name, i == 1 ? "" : " (" + std::to_string(i) + ")", p.name_limit);
    fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A name taken, a link there included (dangling or not), goes on to the next.
    if (fd < 0 && errno != EEXIST && errno != ELOOP) break;
  }
  if (fd < 0) {
    p.why = "el adjunto " + qv_visible(name) + " no se pudo guardar en " + p.folder.string() + " (" +
            std::strerror(errno) + ")";
    return false;
  }
  p.saved.push_back(target);
  // A group that can't be given leaves the file the owner's only.
  if (p.group_read && ::fchown(fd, static_cast<uid_t>(-1), p.folder_group) == 0) ::fchmod(fd, 0640);
  GMimeStream* out = g_mime_stream_fs_new(fd);  // owns the descriptor
  bool ok = write(out);
  ok = g_mime_stream_flush(out) == 0 && ok;
  ok = ::fsync(fd) == 0 && ok;
  int saved_errno = errno;
  ok = g_mime_stream_close(out) == 0 && ok;
  g_object_unref(out);
  if (!ok)
    p.why = "el adjunto " + qv_visible(target.filename().string()) + " no se pudo escribir en " +
            p.folder.string() + " (" + std::strerror(saved_errno) + ")";
  return ok;
}

// The name a part is saved under: its own, cleaned, or one made from its
// type ("adjunto-1.pdf"); a message part always ends in ".eml".
std::string part_name(Parsed& p, GMimeObject* part, bool message) {
  std::string name = clean_name(given_name(part));
  if (name.empty()) return "adjunto-" + std::to_string(++p.nameless) + "." + (message ? "eml" : extension_of(part));
  if (message && !(name.size() > 4 && g_ascii_strcasecmp(name.c_str() + name.size() - 4, ".eml") == 0))
    name += ".eml";
  return name;
}

// A text part that is the message's text: plain text, shown inline, with no
// file name.
bool body_text(GMimeObject* part) {
  if (!GMIME_IS_TEXT_PART(part)) return false;
  GMimeContentType* type = g_mime_object_get_content_type(part);
  GMimePart* leaf = GMIME_PART(part);
  return type && g_mime_content_type_is_type(type, "text", "plain") && !g_mime_part_is_attachment(leaf) &&
         !g_mime_part_get_filename(leaf);
}

void take_text(Parsed& p, GMimeObject* part) {
  char* t = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
  p.text = t ? t : "";
  g_free(t);
  p.have_text = true;
}

// Of an alternative whose plain text is the message's text, a part that
// stands for that text: its HTML rendering, or the same text again, shown
// inline with no file name. Anything else it holds (an invitation, a card,
// a text that differs, a document) is saved.
bool stands_for_text(const Parsed& p, GMimeObject* part) {
  if (!GMIME_IS_TEXT_PART(part)) return false;
  GMimePart* leaf = GMIME_PART(part);
  GMimeContentType* type = g_mime_object_get_content_type(part);
  if (!type || g_mime_part_is_attachment(leaf) || g_mime_part_get_filename(leaf)) return false;
  if (g_mime_content_type_is_type(type, "text", "html")) return true;
  if (!g_mime_content_type_is_type(type, "text", "plain")) return false;
  char* t = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
  std::string other = t ? t : "";
  g_free(t);
  return qv_trim(other, " \t\r\n") == qv_trim(p.text, " \t\r\n");
}

// Quoted-printable as RFC 2045 6.7 advises a robust decoder: a "=" that
// begins no escape of two hex digits and no soft line break is kept as it
// stands (written "=3D"), and the blanks between a soft break's "=" and its
// line end, which transports add, are dropped. "" when the text needs no
// mending.
std::string quoted_printable_mended(const std::string& body) {
  std::string out;
  bool mended = false;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '=') {
      out += body[i];
      continue;
    }
    if (i + 2 < body.size() && std::isxdigit(static_cast<unsigned char>(body[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(body[i + 2]))) {
      out.append(body, i, 3);
      i += 2;
      continue;
    }
    size_t j = i + 1;
    while (j < body.size() && (body[j] == ' ' || body[j] == '\t')) ++j;
    if (j == body.size() || body[j] == '\r' || body[j] == '\n') {
      // A soft line break (at the very end, too).
      out += '=';
      mended = mended || j > i + 1;
      i = j - 1;
      continue;
    }
    out += "=3D";
    mended = true;
  }
  return mended ? out : "";
}

// Why base64 text does not decode whole, "" when it does: of its alphabet
// only (line breaks and blanks aside), something when it holds anything,
// in whole groups of four, its padding only at its end.
std::string base64_fault(const std::string& body) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t digits = 0, padding = 0;
  bool after_padding = false;
  for (char c : body) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/') {
      ++digits;
      after_padding = after_padding || padding > 0;
    } else if (c == '=') {
      ++padding;
    } else if (!blank(c)) {
      return "base64 con caracteres fuera de su alfabeto";
    }
  }
  if (digits == 0 && padding > 0) return "base64 que no da nada";
  if (after_padding) return "base64 con datos tras su relleno";
  // A last group of 1, 2 or 3 characters without its padding, or padding
  // beyond it: the encoding was cut.
  if ((digits + padding) % 4 != 0 || padding > 2) return "base64 cortado";
  return "";
}

// The header of a block, as uudecode reads one: "begin" (or
// "begin-base64"), blanks, an octal mode, blanks and a name. Any other line,
// one starting "begin " in a text among them, is no block's.
enum class BlockHeader { None, Uuencode, Base64 };
BlockHeader block_header(const std::string& line) {
  BlockHeader kind = BlockHeader::Uuencode;
  size_t at = 5;
  if (line.rfind("begin-base64", 0) == 0) {
    kind = BlockHeader::Base64;
    at = 12;
  } else if (line.rfind("begin", 0) != 0) {
    return BlockHeader::None;
  }
  auto blanks = [&] {
    const size_t from = at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at > from;
  };
  if (!blanks()) return BlockHeader::None;
  const size_t mode = at;
  while (at < line.size() && line[at] >= '0' && line[at] <= '7') ++at;
  if (at == mode || !blanks() || qv_trim(line.substr(at), " \t").empty()) return BlockHeader::None;
  return kind;
}

// Uuencoded text decoded here, never by GMime (whose decoder takes whole
// groups of four only, carries a line's odd characters into the next and
// keeps what it had wherever the text stops): `fault` says why it does not
// decode whole, "" when `bytes` are exactly what was encoded. After its
// "begin" line, each line gives the bytes its length character says, from
// the characters that carry them; characters past those are ignored, as
// uudecode ignores them, and the padding of a last group left off stands
// for its zeros. Every character is in the encoding's alphabet (" " to
// "`"), then a line of length 0 ("`", or " " as older encoders write it;
// empty lines aside) and "end", nothing but such lines after it. A line
// short of characters that carry its bytes is refused, except in the older
// style (" " for a zero, no "`" anywhere), whose end blanks transports cut
// off: those are taken back as the zeros they were. After "end", a
// second block is refused and any other text passed over. The part holds
// one block, a begin-base64 one instead (base64 to its "====" line), or
// it is refused: each block would be a file of its own, which one part
// can't be saved as, and none is taken for the part alone. Text around
// the block, lines beginning "begin " that are no header among it, is
// passed over, as uudecode passes it over.
struct Uudecoded {
  std::string bytes, fault;
};
// A begin-base64 block from its first line of data to its "====" line.
Uudecoded base64_block(const std::vector<std::string>& lines, size_t first) {
  std::string text;
  size_t end = first;
  for (; end < lines.size() && qv_trim(lines[end], " \t") != "===="; ++end) text += lines[end] + "\n";
  if (end == lines.size()) return {"", "uuencode cortado: su bloque begin-base64 no llega a su línea ===="};
  if (std::string fault = base64_fault(text); !fault.empty()) return {"", "uuencode con un bloque " + fault};
  gsize n = 0;
  guchar* d = g_base64_decode(text.c_str(), &n);
  Uudecoded out{std::string(reinterpret_cast<const char*>(d), n), ""};
  g_free(d);
  return out;
}

Uudecoded uudecoded(const std::string& body) {
  std::vector<std::string> lines;
  {
    std::istringstream in(body);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
    }
  }
  size_t at = lines.size(), blocks = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (block_header(lines[i]) != BlockHeader::None && blocks++ == 0) at = i;
  if (blocks == 0) return {"", "uuencode sin su línea begin"};
  if (blocks > 1) return {"", "uuencode con más de un bloque begin … end (o begin-base64 … ====)"};
  if (block_header(lines[at]) == BlockHeader::Base64) return base64_block(lines, at + 1);
  const size_t first = ++at;
  size_t end = first;
  while (end < lines.size() && qv_trim(lines[end], " \t") != "end") ++end;
  bool older_style = true;  // no "`" in any line up to "end"
  for (size_t i = first; i < end && older_style; ++i) older_style = lines[i].find('`') == std::string::npos;
  auto value = [](char c) { return static_cast<unsigned>((c - ' ') & 0x3F); };
  Uudecoded out;
  bool last = false;  // the line of length 0 was met
  for (size_t i = first; i < end; ++i) {
    std::string line = lines[i];
    if (qv_trim(line, " \t").empty()) {
      // An empty line the decoder passes over; one that begins with " " is
      // of length 0 to it, and it stops there.
      if (!line.empty() && line[0] == ' ') last = true;
      continue;
    }
    const size_t bytes = value(line[0]);
    if (last && bytes != 0) return {"", "uuencode con datos tras su última línea"};
    for (char c : line)
      if (c < ' ' || c > '`') return {"", "uuencode con caracteres fuera de su alfabeto"};
    if (bytes == 0) {
      last = true;
      continue;
    }
    const size_t carrying = (bytes * 4 + 2) / 3;
    if (line.size() - 1 < carrying && !older_style)
      return {"", "uuencode cortado: una línea más corta de lo que dice su largo"};
    line.resize(std::max(line.size(), 1 + (bytes + 2) / 3 * 4), ' ');
    for (size_t g = 1, left = bytes; left > 0; g += 4) {
      const unsigned v = value(line[g]) << 18 | value(line[g + 1]) << 12 | value(line[g + 2]) << 6 | value(line[g + 3]);
      for (int k = 0; k < 3 && left > 0; ++k, --left) out.bytes += static_cast<char>(v >> (16 - 8 * k) & 0xFF);
    }
  }
  if (end == lines.size()) return {"", "uuencode cortado: no llega a su línea end"};
  return out;
}

// A part's content replaced by `bytes` as they are, for GMime to write
// without decoding them.
void replace_content(GMimePart* leaf, const std::string& bytes, GMimeContentEncoding encoding) {
  GMimeStream* kept = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
  GMimeDataWrapper* wrapper = g_mime_data_wrapper_new_with_stream(kept, encoding);
  g_mime_part_set_content(leaf, wrapper);
  g_object_unref(wrapper);
  g_object_unref(kept);
}

// Whether a part's content, in its transfer encoding, decodes whole: base64
// of its alphabet only (line breaks and blanks aside) that decodes to
// something when it holds anything, in whole groups of four, its padding
// only at its end; uuencode as uudecoded says (the part's content becomes
// the bytes decoded); quoted-printable always does, a stray "=" kept as it
// stands (the part's content is mended for that). GMime's decoders pass over what they can't read, so a broken body
// would be saved as less than it was, or as nothing. "" when it decodes,
// else why not.
std::string undecodable(GMimePart* leaf) {
  GMimeDataWrapper* content = g_mime_part_get_content(leaf);
  GMimeStream* stream = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
  if (!stream) return "";
  GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
  if (encoding != GMIME_CONTENT_ENCODING_BASE64 && encoding != GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE &&
      encoding != GMIME_CONTENT_ENCODING_UUENCODE)
    return "";
  std::string body;
  g_mime_stream_reset(stream);
  char buf[8192];
  for (ssize_t n; (n = g_mime_stream_read(stream, buf, sizeof buf)) > 0;) body.append(buf, static_cast<size_t>(n));
  g_mime_stream_reset(stream);
  if (encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
    const Uudecoded decoded = uudecoded(body);
    if (decoded.fault.empty()) replace_content(leaf, decoded.bytes, GMIME_CONTENT_ENCODING_DEFAULT);
    return decoded.fault;
  }
  if (encoding == GMIME_CONTENT_ENCODING_BASE64) return base64_fault(body);
  if (const std::string mended = quoted_printable_mended(body); !mended.empty())
    replace_content(leaf, mended, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
  return "";
}

// Whether the part decodes whole; when it doesn't, the message is not read.
bool decodes(Parsed& p, GMimeObject* part) {
  std::string why = undecodable(GMIME_PART(part));
  if (why.empty()) return true;
  GMimeContentType* type = g_mime_object_get_content_type(part);
  char* mime = type ? g_mime_content_type_get_mime_type(type) : nullptr;
  p.unreadable = "una parte " + std::string(mime ? mime : "") + " no se puede decodificar (" + why + ")";
  g_free(mime);
  return false;
}

// Every part of the message: the first plain text is its text, every other
// part is saved, wherever it nests (a message inside it as its own ".eml",
// an HTML-only text as a file). Of an alternative, the plain text is the
// message's text and its HTML rendering beside it is that same text;
// anything else an alternative holds is saved. A part that does not decode
// whole leaves the message unread.
void walk(Parsed& p, GMimeObject* part, int depth = 0) {
  if (!p.saved_all || !p.unreadable.empty() || !part) return;
  if (GMIME_IS_MULTIPART(part)) {
    if (depth >= k_max_nesting) {
      p.unreadable = "tiene más de " + std::to_string(k_max_nesting) + " niveles de partes";
      return;
    }
    GMimeMultipart* multi = GMIME_MULTIPART(part);
    int n = g_mime_multipart_get_count(multi);
    GMimeContentType* type = g_mime_object_get_content_type(part);
    int text_at = -1;
    if (!p.have_text && type && g_mime_content_type_is_type(type, "multipart", "alternative"))
      for (int i = 0; i < n && text_at < 0; ++i)
        if (GMimeObject* child = g_mime_multipart_get_part(multi, i); body_text(child)) {
          if (!decodes(p, child)) return;
          take_text(p, child);
          text_at = i;
        }
    for (int i = 0; i < n; ++i) {
      GMimeObject* child = g_mime_multipart_get_part(multi, i);
      if (text_at >= 0 && (i == text_at || stands_for_text(p, child))) continue;
      walk(p, child, depth + 1);
    }
    return;
  }
  if (GMIME_IS_MESSAGE_PART(part)) {
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
    p.saved_all = save_part(p, part_name(p, part, true), [&](GMimeStream* out) {
      return !inner || g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, out) >= 0;
    });
    return;
  }
  if (!GMIME_IS_PART(part) || !decodes(p, part)) return;
  if (!p.have_text && body_text(part)) {
    take_text(p, part);
    return;
  }
  GMimePart* leaf = GMIME_PART(part);
  p.saved_all = save_part(p, part_name(p, part, false), [&](GMimeStream* out) {
    GMimeDataWrapper* content = g_mime_part_get_content(leaf);
    return !content || g_mime_data_wrapper_write_to_stream(content, out) >= 0;
  });
}

// What the parser met that leaves part of the message unread: a boundary
// that never closes (the message cut short), a multipart with no parts or
// no boundary, nesting past the parser's own limit, a part with neither
// headers nor content. The first such finding is kept. Nothing may unwind
// through GMime's frames: an exception is kept for after the parse.
void parser_warning(gint64, GMimeParserWarning code, const gchar*, gpointer data) noexcept {
  auto* p = static_cast<Parsed*>(data);
  if (!p->unreadable.empty() || p->error) return;
  try {
    switch (code) {
      case GMIME_WARN_TRUNCATED_MESSAGE: p->unreadable = "una parte no termina (falta el cierre de sus partes)"; break;
      case GMIME_WARN_MALFORMED_MULTIPART: p->unreadable = "un grupo de partes no se cierra"; break;
      case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY: p->unreadable = "un grupo de partes no tiene separador"; break;
      case GMIME_CRIT_NESTING_OVERFLOW:
        p->unreadable = "tiene más de " + std::to_string(k_max_nesting) + " niveles de partes";
        break;
      case GMIME_CRIT_PART_WITHOUT_HEADERS_OR_CONTENT:
        p->unreadable = "una parte no tiene encabezado ni contenido";
        break;
      default: break;
    }
  } catch (...) {
    p->error = std::current_exception();
  }
}

// The date of the last hop's Received line (the first one in the header).
std::string received_date(GMimeMessage* m) {
  const char* received = g_mime_object_get_header(GMIME_OBJECT(m), "Received");
  if (!received) return "";
  std::string r = received;
  size_t semi = r.rfind(';');
  if (semi == std::string::npos) return "";
  GDateTime* d = g_mime_utils_header_decode_date(r.substr(semi + 1).c_str());
  std::string out = date_text(d);
  if (d) g_date_time_unref(d);
  return out;
}

// Whether received attachments are shared with the attachment folder's
// group (BREVANT_MAIL_ATTACH_GROUP_READ 1), and that group.
void attachment_group(const fs::path& folder, Parsed& p) {
  long shared = 0;
  try {
    shared = setting_number("BREVANT_MAIL_ATTACH_GROUP_READ", 0);
  } catch (const SettingError&) {
    shared = 0;  // the programs refuse such a value at start
  }
  struct stat st {};
  if (shared == 1 && ::stat(folder.c_str(), &st) == 0) {
    p.group_read = true;
    p.folder_group = st.st_gid;
  }
}

// The attachment folder when none is set: the program's own data folder
// ($XDG_DATA_HOME/brevant/adjuntos, else ~/.local/share/brevant/adjuntos),
// made private when missing, never the folder the program was started
// from. "" in `why` when it may be used.
fs::path default_attach_folder(std::string& why) {
  fs::path base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') base = data;
  else if (const char* home = std::getenv("HOME"); home && *home == '/') base = fs::path(home) / ".local" / "share";
  if (base.empty()) {
    why = "no hay carpeta de datos del usuario (HOME)";
    return {};
  }
  fs::path dir = base / "brevant" / "adjuntos";
  why = own_folder(dir.string(), 022, true);
  return dir;
}

}  // namespace

QvMail& QvMailApp() {
  static QvMail m;
  static bool started = [] {
    g_mime_init();
    return true;
  }();
  (void)started;
  return m;
}

MailEditor set_mail_editor(MailEditor e) { return std::exchange(editor(), std::move(e)); }

int qvMMode(const std::string& mode) {
  std::string m = qv_trim(mode, k_blanks);
  std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::toupper(c); });
  if (m != "S" && m != "M") return fail(k_bad_mode, "Modo de correo desconocido: " + m);
  QvMailApp().mode = m;
  return fail(0, "");
}

int qvMLoginPOP3(const std::string& server, const std::string& user, const std::string& password,
                 int new_messages, int delete_received, int timeout) {
  if (QvMailApp().mode != "S") return fail(k_bad_mode, "En el modo de perfiles se entra con un perfil.");
  Mailbox& b = box();
  b.new_only = new_messages == 1;
  b.remove = delete_received == 1;
  b.skip_read = true;
  b.mark_read = true;
  return open_mailbox(server, qv_trim(user, k_blanks), password, timeout);
}

int qvMLoginMAPI(const std::string& profile, int skip_read, int mark_read) {
  if (QvMailApp().mode != "M") return fail(k_bad_mode, "Los perfiles de correo se usan en el modo M.");
  std::string p;
  for (char c : qv_trim(profile, k_blanks)) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      return fail(k_no_profile, "Perfil de correo no válido: " + profile);
    p += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::string pre = p.empty() ? "BREVANT_MAIL_" : "BREVANT_MAIL_" + p + "_";
  std::string server = setting(pre + "SERVER", ""), from = setting(pre + "FROM", "");
  if (server.empty() || from.empty()) return fail(k_no_profile, "El perfil de correo no está configurado: " + p);
  std::string user = setting(pre + "USER", ""), password = setting(pre + "PASSWORD", "");
  int timeout = static_cast<int>(setting_number(pre + "TIMEOUT", 30));
  int rc = qvMLoginSMTP(server, setting(pre + "NAME", ""), from, user, password, timeout);
  if (rc != 0) return rc;
  std::string inbox = setting(pre + "INBOX", "");
  if (inbox.empty()) return fail(0, "");
  Mailbox& b = box();
  b.new_only = true;
  b.remove = false;
  b.skip_read = skip_read == 1;
  b.mark_read = mark_read == 1;
  return open_mailbox(inbox, setting(pre + "INBOX_USER", user), setting(pre + "INBOX_PASSWORD", password), timeout);
}

int qvMChangeFolder(const std::string& folder, int skip_read, int mark_read) {
  Mailbox& b = box();
  if (!b.on) return fail(k_not_logged, "No hay sesión con un buzón.");
  std::string f = qv_trim(folder, k_blanks);
  if (f.empty()) f = "INBOX";
  if (!b.imap && f != "INBOX") return fail(k_no_such_folder, "Un buzón POP3 sólo tiene la carpeta INBOX.");
  if (!plain_folder(f)) return fail(k_no_such_folder, "La carpeta no existe: " + f);
  // A folder that cannot be opened leaves the open one as it was.
  std::string old = b.folder;
  bool old_skip = b.skip_read, old_mark = b.mark_read;
  b.folder = f;
  b.skip_read = skip_read == 1;
  b.mark_read = mark_read == 1;
  int rc = list_pending(b);
  if (rc != 0) {
    b.folder = old;
    b.skip_read = old_skip;
    b.mark_read = old_mark;
  }
  // The server refuses to open a folder it does not have.
  if (rc == k_curl_base + CURLE_LOGIN_DENIED || rc == k_curl_base + CURLE_REMOTE_FILE_NOT_FOUND)
    return fail(k_no_such_folder, "La carpeta no existe: " + f);
  return rc;
}

namespace {

// The subject as GMime decodes it, but an encoded word that does not decode
// (base64 outside its alphabet or cut, a charset unknown here) is kept as it
// came, where GMime drops it unsaid.
std::string subject_of(GMimeMessage* message) {
  const char* decoded = g_mime_message_get_subject(message);
  GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(message)), "Subject");
  const char* raw = header ? g_mime_header_get_raw_value(header) : nullptr;
  if (raw && std::strstr(raw, "=?")) {
    std::string unfolded;
    for (const char* c = raw; *c; ++c)
      if (*c != '\r' && *c != '\n') unfolded += *c;
    size_t first = unfolded.find_first_not_of(" \t");
    unfolded = first == std::string::npos ? "" : unfolded.substr(first);
    while (!unfolded.empty() && (unfolded.back() == ' ' || unfolded.back() == '\t')) unfolded.pop_back();
    bool kept = false;
    std::optional<std::string> text = without_encoded_words(unfolded, &kept);
    if (kept && text) return *text;
  }
  return decoded ? decoded : "";
}

}  // namespace

int qvMReceive(std::string& from, std::string& to, std::string& cc, std::string& subject, std::string& text,
               const std::string&, std::string& date_sent, std::string& date_received) {
  Mailbox& b = box();
  QvMail& m = QvMailApp();
  if (!b.on) return fail(k_not_logged, "No hay sesión con un buzón.");
  if (b.pending.empty()) return fail(k_no_more, "No hay más mensajes.");
  std::string refused;
  fs::path folder = m.attachdir.empty() ? default_attach_folder(refused) : fs::path(m.attachdir);
  std::error_code ec;
  if (refused.empty() && (!fs::is_directory(folder, ec) || access(folder.c_str(), W_OK) != 0))
    refused = "no se puede escribir en ella";
  if (!refused.empty())
    return fail(k_bad_folder, "La carpeta de adjuntos " + folder.string() + " no se usa: " + refused);
  std::string number, raw;
  for (;;) {
    if (b.pending.empty()) return fail(k_no_more, "No hay más mensajes.");
    number = b.pending.front();
    if (b.imap) {
      std::string why;
      if (int v = ids_unchanged(b, why); v != 0)
        return fail(v, v == k_not_mime ? why + "; sus mensajes quedan en el buzón para la próxima sesión." : why);
    }
    CURLcode rc = b.imap ? request(b, "/" + url_escaped(b.folder) + "/;UID=" + number, "", raw)
                         : request(b, "/" + number, "", raw);
    bool gone = b.imap && rc == CURLE_REMOTE_FILE_NOT_FOUND;  // expunged by another client since the search
    if (rc != CURLE_OK && !gone) return fail(k_curl_base + rc, curl_easy_strerror(rc));
    b.pending.pop_front();
    m.count = static_cast<int>(b.pending.size());
    if (!gone) break;
  }

  // The message is taken apart and its attachments saved before the server
  // is told it was received; one that is not kept whole stays there as it
  // was (on POP3 not deleted, and received again at the next login).
  int result = 0;
  std::string why;
  Parsed parsed;
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(raw.data(), raw.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeParserOptions* options = g_mime_parser_options_new();
  g_mime_parser_options_set_warning_callback(options, parser_warning, &parsed);
  GMimeMessage* message = g_mime_parser_construct_message(parser, options);
  g_mime_parser_options_free(options);
  g_object_unref(parser);
  g_object_unref(stream);
  if (parsed.error) {
    if (message) g_object_unref(message);
    std::rethrow_exception(parsed.error);
  }
  if (!message) {
    result = k_not_mime;
    why = "El mensaje no se pudo leer; queda en el buzón.";
  } else {
    from = addresses(g_mime_message_get_from(message));
    to = addresses(g_mime_message_get_to(message));
    cc = addresses(g_mime_message_get_cc(message));
    subject = subject_of(message);
    date_sent = date_text(g_mime_message_get_date(message));
    date_received = received_date(message);
    if (date_received.empty()) date_received = date_sent;
    parsed.folder = folder;
    long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit > 0) parsed.name_limit = static_cast<size_t>(limit);
    attachment_group(folder, parsed);
    walk(parsed, g_mime_message_get_mime_part(message));
    text = parsed.text;
    g_object_unref(message);
    if (!parsed.unreadable.empty()) {
      result = k_not_mime;
      why = "El mensaje no se pudo leer entero: " + parsed.unreadable + "; queda en el buzón.";
    } else if (!parsed.saved_all) {
      result = k_bad_folder;
      why = "Un mensaje no se guardó entero: " + parsed.why + "; el mensaje queda en el buzón.";
    }
  }

  std::string ignored;
  if (b.imap) {
    // Reading marked it read: a message not kept is left unread again. One
    // the server does not set back would look received: it is not kept here
    // either, and the receive says so.
    // A folder whose ids changed since the search is not marked by them.
    if (!b.mark_read || result != 0) {
      std::string changed;
      if (int v = ids_unchanged(b, changed); v != 0) {
        std::string unread = v == k_not_mime ? changed + "; no se deja sin leer por ellos."
                                             : "No se pudo dejar sin leer (" + changed + ").";
        if (result == 0) {
          result = v;
          why = "El mensaje no se guarda. " + unread;
        } else {
          why += " " + unread;
        }
      } else if (CURLcode store = request(b, "/" + url_escaped(b.folder), "UID STORE " + number + " -FLAGS (\\Seen)",
                                          ignored);
                 store != CURLE_OK) {
        std::string unread = std::string("el servidor no lo dejó sin leer (") + curl_easy_strerror(store) + ")";
        if (result == 0) {
          result = k_curl_base + store;
          why = "El mensaje no se guarda: " + unread + ".";
        } else {
          why += " Además " + unread + ".";
        }
      }
    }
  } else if (result == 0) {
    if (b.remove) {
      // A deletion the server did not take leaves the message there: it is
      // not kept here either, and comes again at the next login.
      CURLcode dele = request(b, "/" + number, "DELE", ignored, true);
      if (dele != CURLE_OK) {
        result = k_curl_base + dele;
        why = std::string("El servidor no borró el mensaje (") + curl_easy_strerror(dele) +
              "); no se guarda y queda en el buzón.";
      }
    }
    if (result == 0)
      for (const auto& [n, id] : b.uids)
        if (n == number) b.received_ids.insert(b.base + " " + b.user + " " + id);
  }
  if (result != 0)
    for (const fs::path& f : parsed.saved) fs::remove(f, ec);
  // A message that could not be read whole is not received: nothing of
  // what was read of it is given as if it were.
  if (result == k_not_mime)
    for (std::string* field : {&from, &to, &cc, &subject, &text, &date_sent, &date_received}) field->clear();
  return fail(result, why);
}

int qvMEditWindow(int value) {
  QvMailApp().editwindow = value;
  return fail(0, "");
}

int qvMAddressFormat(int value) {
  QvMailApp().addressformat = value;
  return fail(0, "");
}

int qvMDspMsg(int value) {
  QvMailApp().displaymessages = value;
  return fail(0, "");
}

int qvMAttachDir(const std::string& folder) {
  QvMailApp().attachdir = qv_trim(folder, k_blanks);
  return fail(0, "");
}

int qvMCount(int& count) {
  count = QvMailApp().count;
  return fail(0, "");
}

int qvMErrorLegacy() {
  int error = 0;
  return qvMError(error) == 0 ? 1 : 0;
}

int qvMLgin(const std::string& login_name) {
  qvMMode("M");
  qvMLoginMAPI(login_name);
  return qvMErrorLegacy();
}

int qvMLgout() {
  qvMMode("M");
  qvMLogout();
  return qvMErrorLegacy();
}

int qv_mail_component_send(const std::string& to, const std::string& cc, const std::string& bcc,
                           const std::string& subject, const std::string& text, const std::string& attachments) {
  std::string t = qv_trim(to, k_blanks), c = qv_trim(cc, k_blanks), b = qv_trim(bcc, k_blanks),
              s = qv_trim(subject, k_blanks), x = qv_trim(text, k_blanks), a = qv_trim(attachments, k_blanks);
  if (QvMailApp().editwindow != 1) return qvMSend(t, c, b, s, x, a);
  std::vector<std::string> argv{"xdg-email", "--utf8"};
  auto each = [](const std::string& list, const std::function<void(const std::string&)>& f) {
    std::string item;
    for (char ch : list + ";") {
      if (ch == ';' || ch == ',') {
        if (!qv_trim(item, k_blanks).empty()) f(qv_trim(item, k_blanks));
        item.clear();
      } else {
        item += ch;
      }
    }
  };
  each(c, [&](const std::string& v) { argv.insert(argv.end(), {"--cc", v}); });
  each(b, [&](const std::string& v) { argv.insert(argv.end(), {"--bcc", v}); });
  if (!s.empty()) argv.insert(argv.end(), {"--subject", s});
  if (!x.empty()) argv.insert(argv.end(), {"--body", x});
  each(a, [&](const std::string& v) { argv.insert(argv.end(), {"--attach", v}); });
  // "--" ends the options, so an address cannot pass for one.
  argv.push_back("--");
  each(t, [&](const std::string& v) { argv.push_back(v); });
  if (!editor()(argv))
    return fail(k_no_editor, "No hay un programa de correo configurado en el escritorio para mostrar el mensaje.");
  return fail(0, "");
}

int qvMSend(const std::string& to, const std::string& cc, const std::string& bcc, const std::string& subject,
            const std::string& text, const std::string& attachments, int login, int window,
            const std::string& login_name) {
  if (login == -1) return qv_mail_component_send(to, cc, bcc, subject, text, attachments);
  qvMMode("M");
  if (login == 0) qvMLgin(login_name);
  QvMailApp().editwindow = 1 - window;
  qv_mail_component_send(to, cc, bcc, subject, text, attachments);
  int error = 0;
  qvMError(error);
  if (login == 0) {
    qvMLgout();
    qv_mail_set_error(error, error == 0 ? "" : qvMErrorText());
  }
  return error;
}

void qv_mail_receive_logout() {
  Mailbox& b = box();
  std::fill(b.password.begin(), b.password.end(), '\0');
  b.password.clear();
  b.curl.reset();  // POP3's QUIT applies the deletions
  b.on = false;
  b.pending.clear();
  QvMailApp().count = 0;
}

}  // namespace brevant
