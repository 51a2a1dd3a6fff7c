// Text scans of XML for the signature and the encryption.
#include "einvoice/pki/xmltext.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

#include "runtime/support/datetime.h"

namespace brevant::pki_text {
namespace {

// Position of the k-th occurrence (k from 1) of `what` in text[from, to).
size_t nth(const std::string& text, const std::string& what, int k, size_t from = 0,
           size_t to = std::string::npos) {
  // A match counts only when it lies wholly before the bound; clamping lets the default npos stand
  // for the text's end.
  size_t end = std::min(to, text.size());
  size_t pos = from;
  for (int i = 0; i < k; ++i) {
    pos = text.find(what, i == 0 ? pos : pos + 1);
    if (pos == std::string::npos || pos + what.size() > end) return std::string::npos;
  }
  return pos;
}

}  // namespace

std::string gettoken(const std::string& text, const std::string& name, int n, size_t* position) {
  // For n below 1 nth would search nothing and return 0, which would pass for an element at the
  // text's start.
  if (n < 1 || name.empty()) return "";
  // The space or ">" closing each pattern keeps "<ab>" from matching the name "a".
  const std::string with_attributes = "<" + name + " ";
  const std::string without = "<" + name + ">";
  const std::string end_tag = "</" + name + ">";
  size_t start = nth(text, with_attributes, n);
  if (start == std::string::npos) start = nth(text, without, n);
  if (start == std::string::npos) return "";
  size_t end = text.find(end_tag, start);
  if (end == std::string::npos) return "";
  end += end_tag.size();
  // Nested elements of the same name: take one more end tag for each further
  // start tag inside the candidate.
  for (int k = 2;; ++k) {
    // In "<r><a><a>x</a></a><a>y</a></r>" with n = 1 the start is 3 and the first end 14. The
    // second "<a>", at 6, lies inside, so the end moves to 18; the third begins at 18, outside,
    // and the loop stops.
    bool nested = nth(text, with_attributes, k, start, end) != std::string::npos ||
                  nth(text, without, k, start, end) != std::string::npos;
    if (!nested) break;
    size_t next = text.find(end_tag, end);
    if (next == std::string::npos) break;
    end = next + end_tag.size();
  }
  // Written only on success: every return of "" above leaves the caller's variable untouched.
  if (position) *position = start;
  return text.substr(start, end - start);
}

std::string getValue(const std::string& element) {
  size_t end = element.rfind("</");
  if (end == std::string::npos) return "";
  size_t close = element.find('>', end);
  if (close == std::string::npos) return "";
  std::string name = element.substr(end + 2, close - end - 2);
  // The name comes from the last end tag and its first start tag is sought before it, so inner
  // elements of the same name stay in the value.
  size_t start = element.substr(0, end).find("<" + name);
  if (start == std::string::npos) return "";
  // Skips "<", the name and one more character, whether that is ">" or the space before
  // attributes.
  size_t from = start + 1 + name.size() + 1;
  // "<a</a>" gets here with from 3 and end 2; without this check the length end - from would wrap
  // around.
  if (from > end) return "";
  return element.substr(from, end - from);
}

std::string Iso_DateString() {
  DateTime now = clock().now();
  // Loads the global `timezone` from TZ, so it must run before that is read.
  tzset();
  // Standard bias of the zone in minutes (UTC minus local), without summer time.
  long bias = static_cast<long>(timezone) / 60;
  long hours = std::lround(static_cast<double>(bias) / 60.0);
  char buf[48];
  // `timezone` counts seconds west of UTC, so a positive value prints "-": 10800 gives 180
  // minutes, 3 hours, "-03:00".
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:00", now.date.year, now.date.month,
                now.date.day, now.hour, now.minute, now.second, hours >= 0 ? '-' : '+',
                hours >= 0 ? hours : -hours);
  return buf;
}

long leading_number(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  // One sign at most is consumed; with no digit after it the loop adds nothing and the result is
  // 0.
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts, while a directory doesn't.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace brevant::pki_text
