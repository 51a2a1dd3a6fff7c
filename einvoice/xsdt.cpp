// xsdt and xObjIndex: schema objects driven by the rows of `_sdtdata`,
// writing their XML through QVXMLWriter and reading it with libxml2.
#include "einvoice/xsdt.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "einvoice/xbye.h"
#include "runtime/support/xmlwriter.h"

namespace brevant::einvoice {

namespace {

// Holds schema objects whose members come from a class description and whose XML form comes from
// metadata rows. Creation builds the members, nested objects included, and then fetches the
// class's rows from the shared index into tbl_. Writing, reading, clearing and copying walk those
// rows and look each member up by name, so row order sets element order and a member without a row
// takes no part. Nested objects and lists are owned by their parent and handled recursively.
bool blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

std::string two(int n) {
  char buf[8];
  // The remainder keeps the text within the buffer whatever n holds.
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

std::string date_text(const Date& d) {
  if (d.empty()) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", d.year % 10000, d.month % 100, d.day % 100);
  return buf;
}

// Reads digits into n; returns how many were read.
std::size_t digits(std::string_view s, std::size_t& pos, int& n, std::size_t max) {
  std::size_t start = pos;
  // n restarts at 0, and max bounds its size: four digits give at most 9999, so it cannot
  // overflow.
  n = 0;
  while (pos < s.size() && pos - start < max && s[pos] >= '0' && s[pos] <= '9') n = n * 10 + (s[pos++] - '0');
  return pos - start;
}

// A date written year first, its parts separated by "-" or "/". `rest` gets
// the position after the date.
Date read_date(std::string_view s, std::size_t& rest) {
  std::size_t pos = 0;
  while (pos < s.size() && s[pos] == ' ') ++pos;
  int y = 0, m = 0, d = 0;
  if (digits(s, pos, y, 4) == 0) return Date();
  if (pos >= s.size() || (s[pos] != '-' && s[pos] != '/')) return Date();
  char sep = s[pos++];
  if (digits(s, pos, m, 2) == 0) return Date();
  // Both separators must be the same: "2024-03-05" and "2024/3/5" are read, "2024-03/05" is not.
  if (pos >= s.size() || s[pos] != sep) return Date();
  ++pos;
  if (digits(s, pos, d, 2) == 0) return Date();
  Date out(y, m, d);
  if (!out.valid()) return Date();
  // rest is set only on success, so callers must test the date before they use it.
  rest = pos;
  return out;
}

Date read_date(std::string_view s) {
  std::size_t rest = 0;
  Date d = read_date(s, rest);
  // Only blanks may follow the date: "2024-03-05 x" gives an empty date.
  return blank(s.substr(d.empty() ? 0 : rest)) ? d : Date();
}

DateTime read_datetime(std::string_view s) {
  std::size_t pos = 0;
  Date d = read_date(s, pos);
  if (d.empty()) return DateTime();
  DateTime out(d);
  // The time is optional, and so are its minutes and seconds: "2024-03-05T10:30" gives 10:30:00,
  // and a date alone keeps the time that DateTime(d) starts with.
  if (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) {
    ++pos;
    int h = 0, mi = 0, se = 0;
    if (digits(s, pos, h, 2) == 0) return DateTime();
    if (pos < s.size() && s[pos] == ':') {
      ++pos;
      if (digits(s, pos, mi, 2) == 0) return DateTime();
      if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (digits(s, pos, se, 2) == 0) return DateTime();
      }
    }
    if (h > 23 || mi > 59 || se > 59) return DateTime();
    out.hour = h;
    out.minute = mi;
    out.second = se;
  }
  return blank(s.substr(std::min(pos, s.size()))) ? out : DateTime();
}

// The leading number of a text, "." as decimal point; 0 when there is none.
Decimal leading_number(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\r' || s[pos] == '\n')) ++pos;
  std::string num;
  if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) num += s[pos++];
  // A second point ends the number, so "1.2.3" yields 1.2 and "12.5 kg" yields 12.5. A sign or
  // point without a digit counts as no number.
  bool point = false, any = false;
  for (; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c >= '0' && c <= '9') {
      num += c;
      any = true;
    } else if (c == '.' && !point) {
      num += c;
      point = true;
    } else {
      break;
    }
  }
  if (!any) return Decimal();
  return Decimal::from_text(num);
}

std::string qualified_name(const xmlNode* n) {
  std::string name = n->name ? reinterpret_cast<const char*>(n->name) : "";
  if (n->ns && n->ns->prefix) return std::string(reinterpret_cast<const char*>(n->ns->prefix)) + ":" + name;
  return name;
}

// The tag name without its prefix: everything after the first ":".
std::string local_name(const xmlNode* n) {
  // libxml2 leaves an undeclared prefix inside the node's name, so the name is cut at the colon
  // rather than read from n->name: "ns0:CFE" gives "CFE" either way.
  std::string q = qualified_name(n);
  auto colon = q.find(':');
  return colon == std::string::npos ? q : q.substr(colon + 1);
}

// The text of an element and its descendants. Entity references are not
// expanded: only the document's own text counts.
void collect_text(const xmlNode* n, std::string& out) {
  // Text is gathered in document order, so "a<b>c</b>d" under n gives "acd". Comments and
  // processing instructions add nothing.
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      if (c->content) out += reinterpret_cast<const char*>(c->content);
    } else if (c->type == XML_ELEMENT_NODE) {
      collect_text(c, out);
    }
  }
}

std::string node_text(const xmlNode* n) {
  std::string out;
  collect_text(n, out);
  return out;
}

// Parsing never reaches the network, loads no DTD and substitutes no entity.
constexpr int k_parse_options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

DocPtr parse_text(std::string_view xml) {
  // The size is checked before the cast to int, and the result is null for an oversized text just
  // as for one that does not parse.
  if (xml.size() > k_sdt_max_xml_bytes) return nullptr;
  return DocPtr(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, k_parse_options));
}

// Counts the create calls now in progress, across all classes, since each nested object is created
// inside its parent's constructor.
int& creation_depth() {
  static int depth = 0;
  return depth;
}

}  // namespace

std::string sdt_text_form(const SdtValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        // A date and time loses its seconds: 5 March 2024 at 10:30:45 becomes "2024/03/05 10:30".
        // An empty date gives "", not a row of zeros.
        if constexpr (std::is_same_v<T, std::string>) return x;
        else if constexpr (std::is_same_v<T, Decimal>) return x.to_string();
        else if constexpr (std::is_same_v<T, Date>) return date_text(x);
        else if constexpr (std::is_same_v<T, DateTime>)
          return x.empty() ? "" : date_text(x.date) + " " + two(x.hour) + ":" + two(x.minute);
        else return x ? "true" : "false";
      },
      v);
}

// ---------------------------------------------------------------- xObjIndex

xObjIndex::xObjIndex() : _sdtcursor(_sdtdata()) { _tope = _sdtcursor.size(); }

// Builds the index on first use and keeps it among the public variables. xBye destroys it, so the
// reference must not be held across that call; the next call here builds a new one.
xObjIndex& objidx() {
  if (auto* idx = publics().find<xObjIndex>("_objidx")) return *idx;
  return publics().store("_objidx", std::make_shared<xObjIndex>());
}

// --------------------------------------------------------------------- xsdt

std::unique_ptr<xsdt> xsdt::create(std::string_view class_name) {
  const ClassDef* def = sdt_find_class(class_name);
  if (!def) return nullptr;
  // A description whose classes hold one another would never end.
  if (creation_depth() > 64) return nullptr;
  // The depth must go up before the constructor runs, because the constructor calls create again
  // for object members. The outermost call sees 0, and a call that sees 65 is refused.
  ++creation_depth();
  std::unique_ptr<xsdt> obj(new xsdt(def));
  --creation_depth();
  return obj;
}

// Gives each described member a starting value of its kind: empty text, zero, a nested object or
// an empty list. No member starts as a date or a logical; those kinds arrive later through set or
// CopyTo.
xsdt::xsdt(const ClassDef* def) : _xmlname(def->xmlname), _xmlnspace(def->xmlnspace), _sdtid(def->sdtid), def_(def) {
  members_.reserve(def->members.size());
  for (const MemberDef& m : def->members) {
    switch (m.kind) {
      case MemberKind::text: members_.push_back({m.name, std::string()}); break;
      case MemberKind::number: members_.push_back({m.name, Decimal()}); break;
      case MemberKind::object: {
        auto child = create(m.cls);
        // A child that cannot be created leaves its member out altogether, so find returns null
        // for it and the row loops pass over it.
        if (!child) break;
        // Replaces the class's own element name with the one this member uses, so one class can
        // appear under different tags.
        child->_xmlname = m.element;
        members_.push_back({m.name, std::move(child)});
        break;
      }
      case MemberKind::list: {
        auto coll = std::make_unique<sdtCollection>();
        coll->_xmlname = m.element;
        members_.push_back({m.name, std::move(coll)});
        break;
      }
    }
  }
  Init();
}

xsdt::~xsdt() = default;

// Takes this class's rows from the index in their order there. The object then works from tbl_
// alone and outlives the release of the index. _sdtid must be set before the call.
void xsdt::Init() {
  const xObjIndex& idx = objidx();
  std::string_view id = sdt_rtrim(_sdtid);
  tbl_.clear();
  for (const SdtRow& row : idx._sdtcursor)
    if (sdt_rtrim(row.padre) == id) tbl_.push_back(row);
}

// Ignores case and trailing blanks in the name asked for; the first match wins. The pointer refers
// into members_, so adding members could invalidate it.
xsdt::Member* xsdt::find(std::string_view name) {
  name = sdt_rtrim(name);
  for (Member& m : members_)
    if (sdt_iequals(m.name, name)) return &m;
  return nullptr;
}

const xsdt::Member* xsdt::find(std::string_view name) const { return const_cast<xsdt*>(this)->find(name); }

SdtKind xsdt::kind(std::string_view member) const {
  const Member* m = find(member);
  if (!m) return SdtKind::absent;
  // These numbers follow the order of the variant's alternatives. The tests for index() > 4 in
  // set, read_version and CopyTo rely on the same order to tell plain values from objects and
  // lists, so a reordering must change them all.
  switch (m->value.index()) {
    case 0: return SdtKind::text;
    case 1: return SdtKind::number;
    case 2: return SdtKind::date;
    case 3: return SdtKind::datetime;
    case 4: return SdtKind::logical;
    case 5: return SdtKind::object;
    default: return SdtKind::collection;
  }
}

std::vector<std::string> xsdt::member_names() const {
  std::vector<std::string> out;
  for (const Member& m : members_) out.push_back(m.name);
  return out;
}

std::string xsdt::text(std::string_view member) const {
  const Member* m = find(member);
  if (!m) return "";
  auto p = std::get_if<std::string>(&m->value);
  // No conversion takes place: a number member reads as "" here, the same as a missing one.
  return p ? *p : "";
}

Decimal xsdt::number(std::string_view member) const {
  const Member* m = find(member);
  if (!m) return Decimal();
  auto p = std::get_if<Decimal>(&m->value);
  return p ? *p : Decimal();
}

std::optional<SdtValue> xsdt::value(std::string_view member) const {
  const Member* m = find(member);
  if (!m) return std::nullopt;
  // Objects and lists are held by unique_ptr and cannot be copied out, so they give nullopt like
  // an absent member; kind tells the two apart.
  return std::visit(
      [](const auto& x) -> std::optional<SdtValue> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::unique_ptr<xsdt>> || std::is_same_v<T, std::unique_ptr<sdtCollection>>)
          return std::nullopt;
        else
          return SdtValue(x);
      },
      m->value);
}

// Replaces the value together with its kind: a text member given a Date is a date member from then
// on, and FromNode and write_members treat it so. Objects and lists are refused.
bool xsdt::set(std::string_view member, SdtValue v) {
  Member* m = find(member);
  if (!m || m->value.index() > 4) return false;
  // Two variant types are involved, so the held alternative has to be moved across by a visit.
  std::visit([&](auto&& x) { m->value = std::move(x); }, std::move(v));
  return true;
}

// The returned object stays owned by this one, so the pointer must not be deleted or outlive it.
xsdt* xsdt::child(std::string_view member) const {
  const Member* m = find(member);
  if (!m) return nullptr;
  auto p = std::get_if<std::unique_ptr<xsdt>>(&m->value);
  return p ? p->get() : nullptr;
}

sdtCollection* xsdt::list(std::string_view member) const {
  const Member* m = find(member);
  if (!m) return nullptr;
  auto p = std::get_if<std::unique_ptr<sdtCollection>>(&m->value);
  return p ? p->get() : nullptr;
}

// Tells whether a row takes part in the XML: it must belong to this class and name an element.
// Rows without an element name describe members that stay out of the XML.
bool xsdt::counts(const SdtRow& row) const {
  std::string_view padre = sdt_rtrim(row.padre);
  return !padre.empty() && padre == sdt_rtrim(_sdtid) && !sdt_rtrim(row.xml_name).empty();
}

void xsdt::Clear() {
  for (const SdtRow& row : tbl_) {
    Member* m = find(row.member);
    if (!m) continue;
    // Values are emptied in their present kind, so a member that holds a Date becomes an empty
    // Date rather than text. Nested objects are cleared in place, which keeps pointers from child
    // valid.
    std::visit(
        [](auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::unique_ptr<xsdt>>) x->Clear();
          else if constexpr (std::is_same_v<T, std::unique_ptr<sdtCollection>>) x->clear();
          else x = T{};
        },
        m->value);
  }
}

void xsdt::write_members(QVXMLWriter& w, bool document) const {
  if (tbl_.empty()) {
    // A bare list type: its element encloses the items of its first list.
    if (document) return;
    // The first list or object member decides: a list writes its items, an object ends the search
    // with nothing written. esNulo applies the same rule.
    for (const Member& m : members_) {
      if (auto c = std::get_if<std::unique_ptr<sdtCollection>>(&m.value)) {
        if ((*c)->count() > 0) (*c)->write_items(w);
        return;
      }
      if (std::holds_alternative<std::unique_ptr<xsdt>>(m.value)) return;
    }
    return;
  }
  for (const SdtRow& row : tbl_) {
    if (!counts(row)) continue;
    std::string name(sdt_rtrim(row.xml_name));
    // The version travels as an attribute, the signature is inserted by the
    // signing step.
    if (sdt_iequals(name, "version") || sdt_iequals(name, "signature")) continue;
    const Member* m = find(row.member);
    if (!m) continue;
    if (auto c = std::get_if<std::unique_ptr<sdtCollection>>(&m->value); c && row.collection == 1) {
      if ((*c)->esNulo()) continue;
      // With xml_name "Detalle" and item_name "Item" the items stand inside <Detalle>; with "Item"
      // for both they follow one another with no enclosing element. FromNode tells the two layouts
      // apart by the same comparison.
      bool wrap = name != sdt_rtrim(row.item_name);
      if (wrap) w.writestartelement(name);
      (*c)->write_items(w);
      if (wrap) w.writeendelement();
      continue;
    }
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::string>) {
            // write_empty brings out a blank text only at the top level of toXml, whereas the
            // number branch below honours it at any depth.
            if (!blank(x) || (document && row.write_empty == 1)) w.writeelement(name, x);
          } else if constexpr (std::is_same_v<T, Decimal>) {
            if (!x.is_zero() || row.write_empty == 1) w.writeelement(name, x.to_string());
          } else if constexpr (std::is_same_v<T, Date> || std::is_same_v<T, DateTime>) {
            // Dates are written without a test for content, so an empty one gives an element with
            // empty text.
            w.writeelement(name, sdt_text_form(x));
          } else if constexpr (std::is_same_v<T, std::unique_ptr<xsdt>> ||
                               std::is_same_v<T, std::unique_ptr<sdtCollection>>) {
            // Written into the same writer, so a refused text inside
            // fails this document too.
            if constexpr (std::is_same_v<T, std::unique_ptr<xsdt>>) {
              // An object without content leaves no element at all, not an empty one.
              if (!x->esNulo()) x->write_element(w);
            } else if (!x->esNulo()) {
              x->write_items(w);
            }
          }
        },
        m->value);
  }
}

// Ends the elements still open and records the writer's error in error_. On an error the result is
// "", so a partial document is never handed out.
std::string xsdt::result_of(QVXMLWriter& w) const {
  w.close();
  error_ = w.outputerror();
  return error_ == 0 ? w.resultingstring() : std::string();
}

std::string xsdt::toXml() const {
  QVXMLWriter w;
  w.opentostring();
  w.writerawtext("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
  // The root element is written here rather than by write_element because only the root of a full
  // document carries xmlns.
  w.writestartelement(_xmlname);
  if (const Member* v = find("version"); v && std::holds_alternative<std::string>(v->value))
    w.writeattribute("version", std::get<std::string>(v->value));
  w.writeattribute("xmlns", _xmlnspace);
  // The flag marks the top level: blank texts may be written, and a class without rows writes no
  // items.
  write_members(w, true);
  w.writeendelement();
  std::string out = result_of(w);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

// Writes the object as a nested element, with its version but no xmlns, since inside a document
// the root's default namespace already covers it.
void xsdt::write_element(QVXMLWriter& w) const {
  w.writestartelement(_xmlname);
  if (const Member* v = find("version"); v && std::holds_alternative<std::string>(v->value))
    w.writeattribute("version", std::get<std::string>(v->value));
  write_members(w, false);
  w.writeendelement();
}

// Gives a bare fragment without declaration or namespace. Unlike toXml it writes the items of a
// class that has no rows.
std::string xsdt::toString() const {
  QVXMLWriter w;
  w.opentostring();
  write_element(w);
  return result_of(w);
}

bool xsdt::has_version_row() const {
  for (const SdtRow& row : tbl_)
    if (sdt_iequals(sdt_rtrim(row.xml_name), "version") || sdt_iequals(sdt_rtrim(row.member), "version"))
      return true;
  return false;
}

// An element without the attribute leaves the member as it was.
void xsdt::read_version(const _xmlNode* element) {
  // Reading needs a row for the version, while the writers need only a text member of that name.
  if (!has_version_row()) return;
  Member* m = find("version");
  if (!m || m->value.index() > 4) return;
  // Only an attribute without a namespace prefix is matched. libxml2 returns an allocated copy,
  // which has to go back through xmlFree.
  xmlChar* v = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>("version"));
  if (!v) return;
  m->value = std::string(reinterpret_cast<const char*>(v));
  xmlFree(v);
}

// Reads an element on top of what the object already holds: plain values are replaced, list items
// are appended and members without an element stay as they were. Reading twice into one object
// doubles its lists unless it is cleared between.
void xsdt::FromNode(const _xmlNode* element) {
  if (!element) return;
  read_version(element);
  for (const xmlNode* child = element->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    std::string local = local_name(child);
    for (const SdtRow& row : tbl_) {
      // Element names must match in case, although member names need not. The loop does not stop
      // at a match, so several rows can read the same element.
      if (!counts(row) || sdt_rtrim(row.xml_name) != local) continue;
      Member* m = find(row.member);
      if (!m) continue;
      if (row.collection == 1) {
        auto c = std::get_if<std::unique_ptr<sdtCollection>>(&m->value);
        std::string_view type = sdt_rtrim(row.type);
        // The type is "sdt", one separator character and the class name: "sdt:Item" gives "Item".
        // Five characters is the shortest text with a name in it.
        if (!c || type.size() < 5 || !sdt_iequals(type.substr(0, 3), "sdt")) continue;
        std::string cls(sdt_rtrim(type.substr(4)));
        std::string item(sdt_rtrim(row.item_name));
        if (!item.empty() && item != local) {
          // The items stand inside an enclosing element: one item per item
          // element within it, as the writer put them.
          for (const xmlNode* g = child->children; g; g = g->next) {
            if (g->type != XML_ELEMENT_NODE || local_name(g) != item) continue;
            auto obj = create(cls);
            // An unknown class would fail for each further item as well, so the loop ends here.
            if (!obj) break;
            obj->FromNode(g);
            (*c)->add(std::move(obj));
          }
        } else if (auto obj = create(cls)) {
          obj->FromNode(child);
          (*c)->add(std::move(obj));
        }
        continue;
      }
      std::visit(
          [&](auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::unique_ptr<xsdt>>) {
              x->FromNode(child);
            } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Decimal> ||
                                 std::is_same_v<T, Date> || std::is_same_v<T, DateTime>) {
              std::string t = node_text(child);
              // A blank element keeps the earlier value. Other text always replaces it, even when
              // unreadable: "abc" makes a number 0 and a date empty.
              if (blank(t)) return;
              if constexpr (std::is_same_v<T, std::string>) x = t;
              else if constexpr (std::is_same_v<T, Decimal>) x = leading_number(t);
              else if constexpr (std::is_same_v<T, Date>) x = read_date(t);
              else x = read_datetime(t);
            }
          },
          m->value);
    }
  }
}

// False means only that the path is empty or nothing exists there. A folder, an oversized file or
// XML that does not parse still returns true with the object unchanged, so true does not prove
// that anything was read.
bool xsdt::FromXml(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return false;
  try {
    if (!std::filesystem::is_regular_file(path, ec)) return true;
    // The size is checked before the file is read, so an oversized file is never loaded into
    // memory.
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > k_sdt_max_xml_bytes) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DocPtr doc = parse_text(text);
    if (!doc) return true;
    FromNode(xmlDocGetRootElement(doc.get()));
  } catch (...) {
    // A failure while the document is walked is not the caller's concern.
  }
  return true;
}

bool xsdt::FromXmlText(std::string_view xml) {
  DocPtr doc = parse_text(xml);
  // Unlike FromXml, a text that does not parse is reported as false. An exception during the walk
  // still gives true, with the values read up to then kept.
  if (!doc) return false;
  try {
    FromNode(xmlDocGetRootElement(doc.get()));
  } catch (...) {
  }
  return true;
}

// Copies by member name, so the target may be of another class and receives only the members both
// have. Lists are appended to and plain values overwritten, so an exact copy needs a fresh target,
// as clone uses.
void xsdt::CopyTo(xsdt& target) const {
  for (const SdtRow& row : tbl_) {
    const Member* m = find(row.member);
    Member* t = target.find(row.member);
    if (!m || !t) continue;
    if (auto obj = std::get_if<std::unique_ptr<xsdt>>(&m->value)) {
      // The target keeps its own nested object and takes over the contents, so neither side shares
      // ownership.
      if (auto tobj = std::get_if<std::unique_ptr<xsdt>>(&t->value)) (*obj)->CopyTo(**tobj);
      continue;
    }
    if (auto coll = std::get_if<std::unique_ptr<sdtCollection>>(&m->value)) {
      auto tcoll = std::get_if<std::unique_ptr<sdtCollection>>(&t->value);
      if (!tcoll) continue;
      sdtCollection& dst = **tcoll;
      // Items are numbered from 1, so the last one is count() itself.
      for (long k = 1; k <= (*coll)->count(); ++k) {
        const sdtCollection::Slot& s = (*coll)->Item(k);
        if (auto item = std::get_if<std::unique_ptr<xsdt>>(&s)) {
          // Each item is duplicated through a new object of its own class, so later changes to one
          // list do not reach the other.
          auto copy = (*item)->New();
          (*item)->CopyTo(*copy);
          dst.add(std::move(copy));
        } else if (auto x = std::get_if<std::string>(&s)) {
          dst.add(SdtValue(*x));
        } else if (auto n = std::get_if<Decimal>(&s)) {
          dst.add(SdtValue(*n));
        } else if (auto d = std::get_if<Date>(&s)) {
          dst.add(SdtValue(*d));
        } else if (auto dt = std::get_if<DateTime>(&s)) {
          dst.add(SdtValue(*dt));
        }
      }
      dst.raise_count((*coll)->count());
      continue;
    }
    if (t->value.index() > 4) continue;  // a plain value never replaces an object
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (!std::is_same_v<T, std::unique_ptr<xsdt>> && !std::is_same_v<T, std::unique_ptr<sdtCollection>>)
            t->value = x;
        },
        m->value);
  }
}

// Creates an empty object of the same class. It bears the class's own element name, not one that a
// parent gave this object.
std::unique_ptr<xsdt> xsdt::New() const { return create(def_->name); }

std::unique_ptr<xsdt> xsdt::clone() const {
  auto copy = New();
  if (copy) CopyTo(*copy);
  return copy;
}

// Tells whether the object has nothing worth writing; write_members uses it to leave out empty
// nested objects. It descends into children, so an object whose nested objects are all empty is
// empty too.
bool xsdt::esNulo() const {
  if (tbl_.empty()) {
    for (const Member& m : members_) {
      if (auto c = std::get_if<std::unique_ptr<sdtCollection>>(&m.value)) return (*c)->count() == 0;
      if (std::holds_alternative<std::unique_ptr<xsdt>>(m.value)) return true;
    }
    return true;
  }
  for (const SdtRow& row : tbl_) {
    if (!counts(row)) continue;
    const Member* m = find(row.member);
    if (!m) continue;
    bool content = std::visit(
        [](const auto& x) -> bool {
          using T = std::decay_t<decltype(x)>;
          // Blank text, zero and empty dates are no content, and a logical never is, not even when
          // true. One filled member is enough to end the search.
          if constexpr (std::is_same_v<T, std::string>) return !blank(x);
          else if constexpr (std::is_same_v<T, Decimal>) return !x.is_zero();
          else if constexpr (std::is_same_v<T, Date> || std::is_same_v<T, DateTime>) return !x.empty();
          else if constexpr (std::is_same_v<T, bool>) return false;
          else if constexpr (std::is_same_v<T, std::unique_ptr<xsdt>>) return !x->esNulo();
          else return x->count() > 0;
        },
        m->value);
    if (content) return false;
  }
  return true;
}

}  // namespace brevant::einvoice
