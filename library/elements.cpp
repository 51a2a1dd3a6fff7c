// The element text scans. Positions are byte offsets from 0 here.
#include "library/elements.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace brevant::xkernel {

namespace {

// Finds and cuts elements out of markup held in a plain string, by searching for tag text rather
// than parsing it. The getters share the small search helpers below, take a tag name or a key as
// their anchor, and give back a copy of the piece found, or an empty string when the anchor or a
// needed tag is missing. The cleaners return an edited copy of the whole text, and the last two
// functions format a timestamp with its UTC offset. Tag names and keys are matched byte for byte,
// so case and spacing count.
constexpr size_t npos = std::string::npos;

// Offset of the n-th occurrence (from 1) of `what` at or after `from`.
size_t nth(const std::string& text, const std::string& what, long n, size_t from = 0) {
  // An empty `what` would match at every offset, so it counts as not found, as does n below 1.
  if (n < 1 || what.empty()) return npos;
  size_t at = from;
  for (long k = 1;; ++k) {
    at = text.find(what, at);
    if (at == npos || k == n) return at;
    // Moves on by one byte, not by the length of `what`, so overlapping occurrences count too.
    at += 1;
  }
}

long count_of(const std::string& text, const std::string& what) {
  long n = 0;
  for (size_t at = text.find(what); at != npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// End (one past) of the end tag "</name>" found at or after `from`; npos
// when there is none.
size_t end_after(const std::string& text, const std::string& end_tag, size_t from) {
  size_t at = text.find(end_tag, from);
  return at == npos ? npos : at + end_tag.size();
}

std::vector<size_t> all_of(const std::string& text, const std::string& what) {
  std::vector<size_t> out;
  for (size_t at = text.find(what); at != npos; at = text.find(what, at + 1)) out.push_back(at);
  return out;
}

}  // namespace

std::string gettoken(const std::string& text, const std::string& name, long n) {
  const std::string with_attrs = "<" + name + " ", bare = "<" + name + ">", end_tag = "</" + name + ">";
  size_t start = nth(text, with_attrs, n);
  // The two forms of start tag are counted apart: the bare form is tried only when there is no
  // n-th tag with attributes.
  if (start == npos) start = nth(text, bare, n);
  if (start == npos) return "";
  size_t end = end_after(text, end_tag, start);
  if (end == npos) return text.substr(start);
  // Grows the piece until its end tags balance the nested start tags. In "<a><a></a></a>" the
  // first candidate, "<a><a></a>", holds a second "<a>", so it is stretched to the next "</a>"; no
  // third one is found and the whole is returned.
  for (long k = 2;; ++k) {
    std::string candidate = text.substr(start, end - start);
    if (nth(candidate, with_attrs, k) == npos && nth(candidate, bare, k) == npos) return candidate;
    size_t next = end_after(text, end_tag, end);
    // When end tags run out, the longest piece reached is returned.
    if (next == npos) return candidate;
    end = next;
  }
}

std::string getValue(const std::string& element) {
  size_t end_tag = element.rfind("</");
  if (end_tag == npos) return "";
  size_t close = element.find('>', end_tag);
  std::string name = element.substr(end_tag + 2, close == npos ? npos : close - end_tag - 2);
  size_t start = element.substr(0, end_tag).find("<" + name);
  if (start == npos) return "";
  // Skips "<", the name and one more character, the ">" of a bare tag: in "<a>5</a>" the value
  // starts at 3 and the end tag at 4, giving "5".
  size_t from = start + 1 + name.size() + 1;
  // Also keeps the unsigned subtraction below from wrapping round.
  if (from >= end_tag) return "";
  return element.substr(from, end_tag - from);
}

std::string getEnvToken(const std::string& text, const std::string& key, const std::string& name,
                        long level) {
  size_t p = text.find(key);
  if (p == npos || level < 1) return "";
  const std::string start_tag = "<" + name + " ", end_tag = "</" + name + ">";

  // Outwards before the key: nearest tags first.
  std::string before = text.substr(0, p + 1);
  // `before` takes in the key's first byte, so a key that starts with the blank after "<name"
  // still completes that start tag.
  std::vector<size_t> starts = all_of(before, start_tag), ends = all_of(before, end_tag);
  size_t begin = npos;
  {
    long found = 0;
    size_t i = 0, j = 0;  // i-th and j-th from the nearest
    while (i < starts.size()) {
      size_t s = starts[starts.size() - 1 - i];
      // An end tag lying after this start tag closes an element before the key, so the two cancel;
      // a start tag left without one is open around the key and counts as a level.
      if (j < ends.size() && ends[ends.size() - 1 - j] > s) {
        ++i;
        ++j;
      } else if (++found == level) {
        begin = s;
        break;
      } else {
        ++i;
      }
    }
  }
  if (begin == npos) return "";

  // Outwards from the key: forwards.
  std::string after = text.substr(p);
  starts = all_of(after, start_tag);
  ends = all_of(after, end_tag);
  size_t finish = npos;
  {
    long found = 0;
    size_t i = 0, j = 0;
    while (j < ends.size()) {
      // The mirror of the walk above: a start tag ahead of the end tag opens a later element, and
      // the pair is skipped.
      if (i < starts.size() && starts[i] < ends[j]) {
        ++i;
        ++j;
      } else if (++found == level) {
        // Offsets in `after` count from the key, hence the added p.
        finish = p + ends[j] + end_tag.size();
        break;
      } else {
        ++j;
      }
    }
  }
  if (finish == npos) return "";
  return text.substr(begin, finish - begin);
}

std::string getOutToken(const std::string& text, const std::string& key, long n) {
  size_t p = text.find(key);
  if (p == npos) return "";
  // Counts end tags of any name, siblings' included. With "<a><b>key</b></a>", n = 2 picks "</a>"
  // and returns the whole text.
  size_t end_tag = nth(text, "</", n, p);
  if (end_tag == npos) return "";
  size_t close = text.find('>', end_tag);
  std::string name = text.substr(end_tag + 2, close == npos ? npos : close - end_tag - 2);
  size_t start = text.rfind("<" + name, p);
  if (start == npos) return "";
  size_t finish = close == npos ? text.size() : close + 1;
  return text.substr(start, finish - start);
}

std::string getNextToken(const std::string& text, const std::string& key, long n,
                         const std::string& name) {
  size_t p = nth(text, key, n);
  if (p == npos) return "";
  size_t start = text.rfind("<" + name, p);
  if (start == npos) return "";
  // Takes the first end tag after the key, with no count of nesting.
  size_t finish = end_after(text, "</" + name + ">", p);
  if (finish == npos) return "";
  return text.substr(start, finish - start);
}

std::string getInToken(const std::string& text, const std::string& key) {
  size_t p = text.find(key);
  if (p == npos) return "";
  size_t from = p + key.size();
  size_t second = nth(text, "\"", 2, from);
  std::string part = text.substr(from, second == npos ? npos : second + 1 - from);
  size_t b = part.find_first_not_of(' ');
  if (b == npos) return "";
  // Blanks go before the quotes do, so blanks inside the quotes are kept.
  part = part.substr(b, part.find_last_not_of(' ') - b + 1);
  if (!part.empty() && part.front() == '"') part.erase(0, 1);
  if (!part.empty() && part.back() == '"') part.pop_back();
  return part;
}

long getDepth(const std::string& text, const std::string& name) {
  long a = count_of(text, "<" + name + " "), b = count_of(text, "<" + name + ">");
  // The larger of the two counts plus one, so 1 when the name is absent; two "<a " and three "<a>"
  // give 4.
  return (a > b ? a : b) + 1;
}

std::string xCleanNS(const std::string& text, const std::string& name) {
  std::string out = text;
  const std::string marker = ":" + name + ">";
  for (size_t q = out.find(marker); q != npos; q = out.find(marker)) {
    size_t lt = out.rfind('<', q);
    if (lt == npos) break;  // no tag to clean: leave the rest as it is
    bool closing = lt + 1 < out.size() && out[lt + 1] == '/';
    // Drops the prefix and its colon, "</x:b>" becoming "</b>". Each pass removes a colon, so the
    // loop ends.
    out.replace(lt, q - lt + 1, closing ? "</" : "<");
  }
  return out;
}

namespace {
void replace_all(std::string& s, const std::string& what, const std::string& with) {
  for (size_t at = s.find(what); at != npos; at = s.find(what, at + with.size())) {
    s.replace(at, what.size(), with);
  }
}
}  // namespace

std::string xCleanPrefixes(const std::string& text) {
  std::string out = text;
  const std::string decl = " xmlns:";
  for (size_t at = out.find(decl); at != npos; at = out.find(decl)) {
    size_t eq = out.find('=', at + decl.size());
    if (eq == npos) break;  // a declaration without its value: nothing to strip
    std::string prefix = out.substr(at + decl.size(), eq - at - decl.size());
    replace_all(out, "<" + prefix + ":", "<");
    replace_all(out, "</" + prefix + ":", "</");
    // Searched again because the replacements above may have shortened the text ahead of the
    // declaration.
    size_t first = out.find(decl + prefix);
    out.replace(first, decl.size() + prefix.size(), " ");
  }
  return out;
}

std::string xCleanTags(const std::string& text) {
  std::string out;
  for (size_t gt = text.find('>'); gt != npos; gt = text.find('>', gt + 1)) {
    size_t lt = text.find('<', gt + 1);
    if (lt == npos) break;
    // Adjacent tags add nothing, and each piece is followed by a blank: "<a>1</a><b>2</b>" gives
    // "1 2 ".
    if (lt > gt + 1) out += text.substr(gt + 1, lt - gt - 1) + " ";
  }
  return out;
}

std::string iso_date_string(const DateTime& now, long bias_minutes) {
  char buf[64];
  long magnitude = bias_minutes < 0 ? -bias_minutes : bias_minutes;
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", now.date.year,
                now.date.month, now.date.day, now.hour, now.minute, now.second,
                bias_minutes < 0 ? '+' : '-', magnitude / 60, magnitude % 60);
  return buf;
}

std::string Iso_DateString() {
  // Sets `timezone` from the environment, so it must run before that is read.
  tzset();
  // `timezone` is the standard zone's seconds west of UTC, without daylight
  // saving, which is the bias the text carries.
  return iso_date_string(clock().now(), timezone / 60);
}

}  // namespace brevant::xkernel
