// SMTP over libcurl's MIME interface.
#include "runtime/support/qvmail.h"

#include <curl/curl.h>

#include <filesystem>
#include <vector>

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

// A header text outside ASCII as an RFC 2047 encoded word (UTF-8, base64);
// raw 8-bit bytes are not allowed in headers.
std::string header_text(const std::string& s) {
  bool ascii = true;
  for (unsigned char c : s) ascii = ascii && c < 0x80;
  if (ascii) return s;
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
  return "=?UTF-8?B?" + out + "?=";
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
  // An encoded word may not stand inside quotes.
  std::string shown = header_text(one_line(l.name));
  std::string from = l.name.empty()        ? l.address
                     : shown != one_line(l.name) ? shown + " " + envelope(l.address)
                                                  : "\"" + shown + "\" " + envelope(l.address);
  headers = curl_slist_append(headers, ("From: " + from).c_str());
  if (!t.empty()) headers = curl_slist_append(headers, ("To: " + join(t)).c_str());
  if (!c.empty()) headers = curl_slist_append(headers, ("Cc: " + join(c)).c_str());
  headers = curl_slist_append(headers, ("Subject: " + header_text(one_line(subject))).c_str());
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

}  // namespace brevant
