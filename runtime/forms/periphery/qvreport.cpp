// The report dialog's questions and life cycle, and the page geometry.
#include "runtime/forms/periphery/qvreport.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/forms/model/qvvalue.h"
#include "runtime/support/text.h"

namespace brevant {

// Works one way only: true switches the confirmation off, false leaves the setting as it stands
// and does not switch it on again.
void CQVReport::Init(bool qv_conf_mode) {
  if (qv_conf_mode) qv_confirm_exits = false;
}

namespace {

// The text's characters, each as its UTF-8 bytes.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length: 0xC3, which starts "ñ", shifted right by 5 gives 6, so 2
    // bytes. A byte that starts no sequence counts as one character, so n is never 0 and the loop
    // always moves on.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// Mask characters that take a typed character; all others are literals. A character added here
// needs its case in fit, which otherwise refuses whatever is typed there.
bool is_place(char m) { return std::string_view("X9#ANL!Y").find(m) != std::string_view::npos; }

// Letters: the ASCII ones and every other alphabet's (accented Latin, ñ).
bool is_letter(const std::string& c) {
  return c.size() > 1 || std::isalpha(static_cast<unsigned char>(c[0]));
}
bool is_digit(const std::string& c) { return c.size() == 1 && std::isdigit(static_cast<unsigned char>(c[0])); }

// The character as mask place m takes it, or nothing.
std::optional<std::string> fit(char m, const std::string& c) {
  switch (m) {
    case 'X': return c;
    case '9': return is_digit(c) ? std::optional(c) : std::nullopt;
    case '#': return is_digit(c) || c == " " || c == "+" || c == "-" ? std::optional(c) : std::nullopt;
    case 'A': return is_letter(c) ? std::optional(c) : std::nullopt;
    case 'N': return is_letter(c) || is_digit(c) ? std::optional(c) : std::nullopt;
    case '!': return qv_upper(c);
    case 'Y':
    case 'L': {
      std::string u = qv_upper(c);
      std::string_view allowed = m == 'Y' ? "YN" : "TFYN";
      return u.size() == 1 && allowed.find(u[0]) != std::string_view::npos ? std::optional(u) : std::nullopt;
    }
  }
  return std::nullopt;
}

bool has_code(const QVAsk& a, char code) { return a.format.find(code) != std::string::npos; }

}  // namespace

// Walks the typed characters along the mask, j being the next mask position. "01022024" on
// "99/99/9999" takes "01", puts in "/" when the next "0" arrives, and ends as "01/02/2024". One
// character that does not fit refuses the whole text.
std::optional<std::string> CQVReport::TypedText(const QVAsk& a, const std::string& typed) {
  const std::string& m = a.mask;
  std::string out;
  size_t j = 0;
  for (std::string c : characters(typed)) {
    if (has_code(a, '!')) c = qv_upper(c);
    if (has_code(a, 'A') && !is_letter(c)) return std::nullopt;
    if (m.empty()) {
      out += c;
      continue;
    }
    // Literals before the character's place: typed as they are, or put in.
    bool literal_typed = false;
    // Literals are put in only when a further character comes, so text ending before a literal is
    // not extended. A typed character equal to the literal stands for it and uses up no place.
    while (j < m.size() && !is_place(m[j])) {
      if (c == std::string(1, m[j])) {
        literal_typed = true;
        out += c;
        ++j;
        break;
      }
      out += m[j++];
    }
    if (literal_typed) continue;
    if (j >= m.size()) return std::nullopt;
    std::optional<std::string> taken = fit(m[j], c);
    if (!taken) return std::nullopt;
    out += *taken;
    ++j;
  }
  return out;
}

// Relies on the layout TypedText makes, one shown character per mask position: in "12-345" on
// "99-999" the third is a literal and drops out, leaving "12345". Trimming comes last, on what
// remains.
std::string CQVReport::KeptValue(const QVAsk& a, const std::string& shown) {
  std::string value;
  if (has_code(a, 'R') && !a.mask.empty()) {
    std::vector<std::string> cs = characters(shown);
    for (size_t i = 0; i < cs.size(); ++i)
      if (i >= a.mask.size() || is_place(a.mask[i])) value += cs[i];
  } else {
    value = shown;
  }
  return has_code(a, 'T') ? qv_trim(value) : value;
}

// Puts back the literals KeptValue dropped: "1234" on "(999) 999" becomes "(123) 4". It does not
// check the characters against their places. Without "R" the value still has its literals and is
// shown as it is.
std::string CQVReport::ShownText(const QVAsk& a, const std::string& value) {
  if (!has_code(a, 'R') || a.mask.empty()) return value;
  std::string out;
  size_t j = 0;
  for (const std::string& c : characters(value)) {
    while (j < a.mask.size() && !is_place(a.mask[j])) out += a.mask[j++];
    out += c;
    ++j;
  }
  return out;
}

bool CQVReport::MovesOn(const QVAsk& a, const std::string& shown) const {
  return !qv_confirm_exits && a.qvlength > 0 && static_cast<int>(characters(shown).size()) >= a.qvlength;
}

// The flag drops before Ask runs, so an activation that comes during or after it does not ask or
// print a second time.
void CQVReport::Activate() {
  if (!qv_init_activate) return;
  qv_init_activate = false;
  Ask();
}

// A report without questions prints straight away, through ReleaseAll and Destroy. An override
// that asks must end with EndAsk and leave the release to the buttons.
void CQVReport::Ask() {
  qvtoprint = true;
  ReleaseAll();
}

void CQVReport::SplitPic(const std::string& picture, std::string& mask, std::string& format) {
  mask.clear();
  format.clear();
  if (!picture.empty() && picture[0] == '@') {
    size_t blank = picture.find(' ');
    if (blank == std::string::npos) {
      format = picture;
    } else {
      format = picture.substr(0, blank);
      mask = picture.substr(blank + 1);
    }
  } else {
    mask = picture;
  }
}

// Descriptions and values take turns at every separator, and a blank separates just as ";" does:
// "Por fecha;F" gives the descriptions "Por" and "F" and the single value "fecha". An empty last
// item is dropped.
void CQVReport::ParseRange(const std::string& range, std::vector<std::string>& descriptions,
                           std::vector<std::string>& values) {
  descriptions.clear();
  values.clear();
  std::string item;
  bool description = true;
  auto flush = [&] {
    (description ? descriptions : values).push_back(item);
    item.clear();
    description = !description;
  };
  for (char c : range) {
    if (c == ';' || c == ' ') flush();
    else item += c;
  }
  if (!item.empty()) flush();
}

// Keeps the variable's address, not a copy, so the variable must live as long as the question.
void CQVReport::AddAsk(const std::string& text, std::string& variable, const std::string& picture) {
  QVAsk a;
  ++qvlastask;
  a.label_name = "qv_l" + std::to_string(qvlastask);
  a.input_name = "qv_tb" + std::to_string(qvlastask);
  a.text = text;
  a.variable = &variable;
  SplitPic(picture, a.mask, a.format);
  a.qvlength = static_cast<int>(characters(a.mask).size());
  a.top = 20 * qvlastask;
  asks.push_back(a);
}

void CQVReport::AddAskCombo(const std::string& text, std::string& variable, const std::string& range) {
  QVAsk a;
  ++qvlastask;
  a.label_name = "qv_l" + std::to_string(qvlastask);
  a.input_name = "qv_cb" + std::to_string(qvlastask);
  a.text = text;
  a.variable = &variable;
  a.combo = true;
  ParseRange(range, a.items, a.qv_data);
  a.top = 20 * qvlastask;
  asks.push_back(a);
}

void CQVReport::choose(int ask, int item) {
  if (ask < 1 || ask > static_cast<int>(asks.size())) return;
  QVAsk& a = asks[ask - 1];
  // Checked against the values, not the descriptions, since a range with an odd number of parts
  // has one description more than it has values.
  if (item < 1 || item > static_cast<int>(a.qv_data.size()) || !a.variable) return;
  *a.variable = a.qv_data[item - 1];
}

void CQVReport::EndAsk() {
  shown = true;
  if (on_shown) on_shown(*this);
}

void CQVReport::OkClick() {
  qvtoprint = true;
  ReleaseAll();
}

void CQVReport::CancelClick() {
  qvtoprint = false;
  ReleaseAll();
}

void CQVReport::QueryUnload() {
  qvtoprint = false;
  usercancel = true;
  ReleaseAll();
}

// Marked as released before Destroy, so a release asked for while the report is being laid out
// returns at once and the body runs only once. Callers set qvtoprint first, because Destroy
// decides by it.
void CQVReport::ReleaseAll() {
  if (released) return;
  released = true;
  shown = false;
  Destroy();
}

void CQVReport::Destroy() {
  if (qvtoprint) {
    InitRPT();
    Layout();
  }
  usercancel = !qvtoprint;
}

// Sizes are in points, 72 to the inch. A listed code wins over the twips given; any other code
// takes them, at 1440 to the inch, with fractions of a point cut off.
void QVRptPage::getPaperSize(int code, double& width, double& height, long width_twips, long length_twips) {
  struct Paper { int code; double w, h; };
  static const Paper papers[] = {
      {1, 612, 792}, {5, 612, 1008}, {7, 522, 756}, {9, 595, 842}, {11, 421, 595},
      {13, 515, 728}, {19, 279, 639}, {20, 297, 684}, {27, 312, 624},
      {28, 459, 649},  // C5 envelope, 162 x 229 mm
      {34, 498, 708},
      {37, 279, 540},  // Monarch envelope, 3 7/8 x 7 1/2 in
  };
  for (const Paper& p : papers)
    if (p.code == code) {
      width = p.w;
      height = p.h;
      return;
    }
  width = std::trunc(width_twips / 1440.0 * 72);
  height = std::trunc(length_twips / 1440.0 * 72);
}

void QVRptPage::setup(int paper, long width_twips, long length_twips, long& xpage, long& ypage) {
  // The scales must be taken before xpage and ypage are overwritten below with the page's size. A
  // resolution of zero or less gives scale 1, which avoids dividing by zero.
  pt_scalex = xpage > 0 ? 72.0 / xpage : 1;
  pt_scaley = ypage > 0 ? 72.0 / ypage : 1;
  getPaperSize(paper, pt_pagewidth, pt_pageheight, width_twips, length_twips);
  ypage = static_cast<long>(pt_pageheight / pt_scaley);
  xpage = static_cast<long>(pt_pagewidth / pt_scalex);
}

// Needs setup first for the scales and the page height. Report y grows downwards and page y
// upwards, so heights are subtracted: at 1440 units an inch on a page 842 high, y 1440 becomes 842
// - 72 = 770.
void QVRptPage::translate(long& left, long& top, long& right, long& bottom) const {
  left = static_cast<long>(left * pt_scalex);
  right = static_cast<long>(right * pt_scalex);
  top = static_cast<long>(pt_pageheight - top * pt_scaley);
  bottom = static_cast<long>(pt_pageheight - bottom * pt_scaley);
}

// The extension starts after the first dot, so "a.b.png" is looked up as "B.PNG" and gives an
// empty type, as does a name without a dot.
std::string PDFLibTypefromExt(const std::string& file) {
  size_t dot = file.find('.');
  std::string ext = dot == std::string::npos ? "" : qv_upper(qv_trim(file.substr(dot + 1)));
  if (ext == "JPG" || ext == "JPEG" || ext == "JPE") return "jpeg";
  if (ext == "TIF" || ext == "TIFF") return "tiff";
  if (ext == "GIF") return "gif";
  if (ext == "PNG") return "png";
  return "";
}

}  // namespace brevant
