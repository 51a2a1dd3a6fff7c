// Parser of type descriptions and the process-wide catalogue they fill.
#include "einvoice/sdtcatalog.h"

#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace brevant::einvoice {

// Turns type descriptions into class definitions and metadata rows, and keeps them in one
// catalogue for the whole process. Each public lookup goes through catalogue(), which reads the
// compiled-in text on first use. add_to parses a text into local containers, gathers its faults
// and merges the result only when there are none. Class names are keyed in lower case, changing
// only the letters A to Z. Definitions are never removed, so pointers to them last as long as the
// catalogue.
std::string sdt_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Folds letters as sdt_lower does but builds no strings; bytes outside A to Z must match exactly.
bool sdt_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The result points into the caller's characters, so these must outlive it. Line feeds are not
// trimmed.
std::string_view sdt_rtrim(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

namespace {

// classes owns the definitions and by_name points at them. As they are held by unique_ptr, growth
// of the vector does not move them and the pointers stay good.
struct Catalogue {
  std::vector<std::unique_ptr<ClassDef>> classes;
  std::map<std::string, const ClassDef*> by_name;  // lower-case name
  std::vector<SdtRow> rows;
  std::vector<std::string> builtin_faults;
  bool builtin_loaded = false;
};

Catalogue& raw_catalogue() {
  static Catalogue c;
  return c;
}

std::vector<std::string> add_to(Catalogue& cat, std::string_view text);

// The compiled-in description is read on first use of the catalogue.
Catalogue& catalogue() {
  Catalogue& c = raw_catalogue();
  if (!c.builtin_loaded) {
    // Set before the parse, so a call of catalogue() from within it would not start a second one.
    // Faults are kept and not tried again.
    c.builtin_loaded = true;
    c.builtin_faults = add_to(c, sdt_builtin_description());
  }
  return c;
}

// Words are split at white space and there is no quoting, so a value cannot hold blanks and an
// empty one is written as "-".
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

std::vector<std::string> add_to(Catalogue& cat, std::string_view text) {
  std::vector<std::string> faults;
  // Namespace keys hold for this text only; a later description has to declare its own. A key
  // given again takes the new value.
  std::map<std::string, std::string> spaces;
  std::vector<std::unique_ptr<ClassDef>> classes;
  std::vector<SdtRow> rows;
  std::set<std::string> names, ids;
  // Ids already in the catalogue are loaded here; names are not, since the checks below ask
  // cat.by_name as well.
  for (const auto& c : cat.classes) ids.insert(c->sdtid);
  ClassDef* current = nullptr;
  std::set<std::string> member_names;

  auto fault = [&](int line_no, const std::string& what) {
    faults.push_back("line " + std::to_string(line_no) + ": " + what);
  };

  std::istringstream in{std::string(text)};
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    // "#" starts a comment where it starts a word (namespaces may end in "#").
    for (std::size_t i = 0; i < line.size(); ++i)
      if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        line.erase(i);
        break;
      }
    std::vector<std::string> w = words_of(line);
    if (w.empty()) continue;
    const std::string& head = w[0];
    // namespace, class and row are matched before members, so no member can bear these names in
    // lower case.
    if (head == "namespace") {
      if (w.size() != 3) { fault(line_no, "namespace needs a key and a value"); continue; }
      spaces[w[1]] = w[2];
    } else if (head == "class") {
      // A bad class line leaves current on the class before it, so the members that follow may be
      // reported against that one. Nothing is merged after a fault, so they do not reach the
      // catalogue.
      if (w.size() != 5) { fault(line_no, "class needs a name, an element, a namespace and an id"); continue; }
      auto def = std::make_unique<ClassDef>();
      def->name = w[1];
      def->xmlname = w[2] == "-" ? "" : w[2];
      if (w[3] != "-") {
        auto ns = spaces.find(w[3]);
        if (ns == spaces.end()) fault(line_no, "unknown namespace " + w[3]);
        else def->xmlnspace = ns->second;
      }
      def->sdtid = w[4];
      std::string key = sdt_lower(def->name);
      // The class is kept in spite of the fault, so its members are still checked and one run
      // reports as much as it can.
      if (names.count(key) || cat.by_name.count(key)) fault(line_no, "class " + def->name + " given twice");
      if (ids.count(def->sdtid)) fault(line_no, "type id " + def->sdtid + " given twice");
      names.insert(key);
      ids.insert(def->sdtid);
      // Points at the definition itself, which stays where it is when its unique_ptr moves into
      // the vector.
      current = def.get();
      member_names.clear();
      classes.push_back(std::move(def));
    } else if (!current) {
      fault(line_no, "member outside a class");
    } else if (head == "row") {
      if (w.size() != 3) { fault(line_no, "row needs a member and an element"); continue; }
      // Adds to the table only: no MemberDef is made and the name is not checked for repeats.
      SdtRow r;
      r.member = sdt_lower(w[1]);
      r.padre = current->sdtid;
      r.type = "C";
      r.xml_name = w[2] == "-" ? "" : w[2];
      rows.push_back(r);
    } else {
      if (w.size() < 3) { fault(line_no, "member needs a kind and an element"); continue; }
      MemberDef m;
      m.name = sdt_lower(w[0]);
      if (!member_names.insert(m.name).second) fault(line_no, "member " + m.name + " given twice");
      bool always = false, norow = false;
      // The flags are taken off the end in either order, but never from the first three words. "x
      // text always" therefore has an element called always, while "x text X always" sets the
      // flag.
      while (w.size() > 3 && (w.back() == "always" || w.back() == "norow")) {
        (w.back() == "always" ? always : norow) = true;
        w.pop_back();
      }
      SdtRow r;
      r.member = m.name;
      r.padre = current->sdtid;
      const std::string& kind = w[1];
      if (kind == "text" || kind == "number") {
        if (w.size() != 3) { fault(line_no, "a " + kind + " member has one element"); continue; }
        m.kind = kind == "text" ? MemberKind::text : MemberKind::number;
        r.type = kind == "text" ? "C" : "N";
        r.xml_name = w[2];
      } else if (kind == "object") {
        if (w.size() != 4) { fault(line_no, "an object member needs a class and an element"); continue; }
        m.kind = MemberKind::object;
        m.cls = w[2];
        m.element = w[3];
        r.type = "sdt:" + m.cls;
        r.xml_name = w[3];
      } else if (kind == "list") {
        if (w.size() != 4 && w.size() != 5) {
          fault(line_no, "a list member needs an item class, an item element and maybe an enclosing element");
          continue;
        }
        m.kind = MemberKind::list;
        m.cls = w[2];
        m.element = w[3];
        r.type = m.cls == "text" ? "C" : "sdt:" + m.cls;
        r.collection = 1;
        r.item_name = w[3];
        // Without a fifth word the item element serves for both: "tags list text Tag" gives Tag
        // twice, "items list cat_Item Item Items" gives Item and Items.
        r.xml_name = w.size() == 5 ? w[4] : w[3];
      } else {
        fault(line_no, "unknown member kind " + kind);
        continue;
      }
      // Only the row's element is cleared; an item name, or the element kept in the member, stays
      // as written.
      if (r.xml_name == "-") r.xml_name.clear();
      r.write_empty = always ? 1 : 0;
      current->members.push_back(m);
      // norow keeps the member in its class and out of the table.
      if (!norow) rows.push_back(r);
    }
  }

  // Every class a member names must exist, in this text or before it.
  for (const auto& c : classes)
    for (const auto& m : c->members) {
      // Done after the last line, so a class may name itself or one described further down. Text
      // and number members have no class to look up.
      if (m.kind == MemberKind::text || m.kind == MemberKind::number) continue;
      if (m.kind == MemberKind::list && m.cls == "text") continue;
      std::string key = sdt_lower(m.cls);
      if (!names.count(key) && !cat.by_name.count(key))
        faults.push_back("class " + c->name + ": member " + m.name + " names the unknown class " + m.cls);
    }
  // Nothing has been written to cat up to here, which is why a faulty text adds nothing at all.
  if (!faults.empty()) return faults;

  for (auto& c : classes) {
    // The pointer must be taken before the next statement moves c and leaves it null.
    cat.by_name[sdt_lower(c->name)] = c.get();
    cat.classes.push_back(std::move(c));
  }
  cat.rows.insert(cat.rows.end(), rows.begin(), rows.end());
  return faults;
}

}  // namespace

std::vector<std::string> sdt_add_description(std::string_view text) { return add_to(catalogue(), text); }

const ClassDef* sdt_find_class(std::string_view name) {
  Catalogue& c = catalogue();
  // Blanks after the name are ignored; blanks before it are not.
  auto it = c.by_name.find(sdt_lower(sdt_rtrim(name)));
  return it == c.by_name.end() ? nullptr : it->second;
}

std::vector<const ClassDef*> sdt_classes() {
  std::vector<const ClassDef*> out;
  for (const auto& c : catalogue().classes) out.push_back(c.get());
  return out;
}

// This is the live table: adding a description can move its rows, so references to rows must not
// be kept across that.
const std::vector<SdtRow>& _sdtdata() { return catalogue().rows; }

const std::vector<std::string>& sdt_builtin_faults() { return catalogue().builtin_faults; }

}  // namespace brevant::einvoice
