// Help at a topic number.
#include "runtime/forms/model/qvhelp.h"

#include <cctype>
#include <cstdio>

#include "runtime/support/operator.h"
#include "runtime/support/settings.h"

namespace brevant {

namespace {

constexpr const char* k_placeholder = "{topic}";

bool starts_with_nocase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// An absolute path as the path of a file: URL.
std::string escape_path(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

bool qv_help_url_allowed(const std::string& url) {
  return starts_with_nocase(url, "file:") || starts_with_nocase(url, "http://") ||
         starts_with_nocase(url, "https://");
}

std::optional<std::string> qv_help_url(const std::string& pattern, int topic) {
  std::string number = std::to_string(topic < 0 ? 0 : topic);
  std::string url;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 7, k_placeholder) == 0) {
      url += number;
      i += 7;
    } else {
      url += pattern[i++];
    }
  }
  if (!url.empty() && url[0] == '/') url = "file://" + escape_path(url);
  if (!qv_help_url_allowed(url)) return std::nullopt;
  return url;
}

bool qv_open_help(int topic) {
  std::string pattern = setting("BREVANT_HELP_URL", "");
  if (pattern.empty()) {
    op().status(k_help_not_set_text);
    return false;
  }
  std::optional<std::string> url = qv_help_url(pattern, topic);
  if (!url) {
    op().status(k_help_bad_location_text);
    return false;
  }
  if (!op().open_url(*url)) {
    op().status(k_help_not_shown_text);
    return false;
  }
  return true;
}

}  // namespace brevant
