// The schema object runtime: `xsdt`, the base of every fiscal-document schema
// type, the collection `sdtCollection` of repeated elements and the metadata
// index `xObjIndex`. What a type's XML looks like (members, order, element
// names, lists, members written when empty) comes from the rows of `_sdtdata`
// whose parent id is the type's `_sdtid`, not from code.
//
// Typical use: auto cfe = xsdt::create("dgi_CFEDefType"); fill members by
// name (cfe->child("efact")->child("encabezado")...->set("rucemisor", "...")),
// then cfe->toXml(); or create a root and fill it with FromXml(path).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "einvoice/sdtcatalog.h"
#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

struct _xmlNode;

namespace brevant {
class QVXMLWriter;
}

namespace brevant::einvoice {

class xsdt;

// What a member holds; the runtime tells a member's kind by its value.
enum class SdtKind { absent, text, number, date, datetime, logical, object, collection };

// A plain value: text, number, date, datetime or logical.
using SdtValue = std::variant<std::string, Decimal, Date, DateTime, bool>;

// Files larger than this are not read (a reader must not be made to swallow
// whatever it is given).
constexpr std::size_t k_sdt_max_xml_bytes = 64u * 1024u * 1024u;

// The metadata index: every row of `_sdtdata`, loaded once into `_sdtcursor`.
// One instance per process lives in the public variable `_objidx`; the first
// schema object creates it.
class xObjIndex {
 public:
  xObjIndex();  // loads the metadata
  std::size_t _tope = 0;
  std::vector<SdtRow> _sdtcursor;
};

// The process's index (created on first use, again after `xBye`).
xObjIndex& objidx();

class sdtCollection {
 public:
  // A slot holds nothing (a hole), a schema object or a plain value.
  using Slot = std::variant<std::monostate, std::unique_ptr<xsdt>, std::string, Decimal, Date, DateTime>;

  static constexpr long k_step = 1000;

  sdtCollection();
  ~sdtCollection();
  sdtCollection(const sdtCollection&) = delete;
  sdtCollection& operator=(const sdtCollection&) = delete;

  // The element name every added object takes.
  std::string _xmlname;

  // Appends an object (it takes the collection's `_xmlname`) or a plain value.
  void add(std::unique_ptr<xsdt> item);
  void add(SdtValue value);
  // Every slot becomes a hole; the capacity stays.
  void clear();
  // Slot index becomes a hole; 0 means the last slot in use. Only removing
  // the last slot shortens the collection, by one.
  void remove(long index = 0);
  // The elements of the objects, one after another; holes are passed over.
  // Empty, with errorcode() set, when the writer refused a text.
  std::string toString() const;
  // The writer's error code of the last toString: 0 when it was written
  // whole.
  int errorcode() const { return error_; }
  bool esNulo() const { return count_ == 0; }
  // The content of slot index (1-based); a hole outside the slots in use.
  const Slot& Item(long index) const;
  // The object in slot index, or nullptr.
  xsdt* object(long index) const;

  long count() const { return count_; }
  long _tope() const { return tope_; }

 private:
  friend class xsdt;
  void write_items(QVXMLWriter& w) const;
  void put(long index, Slot slot);
  void raise_count(long n);
  std::vector<Slot> arr_;  // slots 1..arr_.size(); slots past it are holes
  long count_ = 0;
  long tope_ = k_step;
  mutable int error_ = 0;
};

class xsdt {
 public:
  // An object of the named class (case ignored), with all its child objects
  // and empty lists; nullptr when no such class is known.
  static std::unique_ptr<xsdt> create(std::string_view class_name);
  ~xsdt();
  xsdt(const xsdt&) = delete;
  xsdt& operator=(const xsdt&) = delete;

  std::string _xmlname;
  std::string _xmlnspace;
  std::string _sdtid;

  const std::string& class_name() const { return def_->name; }
  // This type's member rows, as fetched at creation.
  const std::vector<SdtRow>& _tbl() const { return tbl_; }
  std::size_t _lastrec() const { return tbl_.size(); }

  // Members by name, case ignored.
  SdtKind kind(std::string_view member) const;
  bool has(std::string_view member) const { return kind(member) != SdtKind::absent; }
  std::vector<std::string> member_names() const;
  std::string text(std::string_view member) const;    // "" unless it holds text
  Decimal number(std::string_view member) const;      // 0 unless it holds a number
  std::optional<SdtValue> value(std::string_view member) const;  // none unless a plain value
  // Assigns a plain value; false when the member is absent or holds an
  // object or a collection (those are filled in place).
  bool set(std::string_view member, SdtValue v);
  bool set(std::string_view member, const char* text) { return set(member, SdtValue(std::string(text))); }
  bool set(std::string_view member, int n) { return set(member, SdtValue(Decimal(n))); }
  bool set(std::string_view member, long long n) { return set(member, SdtValue(Decimal(n))); }
  xsdt* child(std::string_view member) const;           // nullptr unless an object
  sdtCollection* list(std::string_view member) const;   // nullptr unless a collection

  void Clear();
  // The document, or its element. A member the XML writer refuses (a text
  // XML can't carry, a name that is no XML name) fails the whole: the result
  // is empty and errorcode() is the writer's error code.
  std::string toXml() const;
  std::string toString() const;
  // The writer's error code of the last toXml or toString: 0 when the text
  // holds every member.
  int errorcode() const { return error_; }
  // Fills this object from the XML file at path: false when no file exists
  // there; true otherwise, also when the file does not load as XML.
  bool FromXml(const std::string& path);
  // The same from XML text; false when it does not load as XML.
  bool FromXmlText(std::string_view xml);
  void FromNode(const _xmlNode* element);
  std::unique_ptr<xsdt> clone() const;
  void CopyTo(xsdt& target) const;
  std::unique_ptr<xsdt> New() const;
  bool esNulo() const;

 private:
  using Held = std::variant<std::string, Decimal, Date, DateTime, bool, std::unique_ptr<xsdt>,
                            std::unique_ptr<sdtCollection>>;
  struct Member {
    std::string name;
    Held value;
  };

  friend class sdtCollection;
  explicit xsdt(const ClassDef* def);
  void Init();
  Member* find(std::string_view name);
  const Member* find(std::string_view name) const;
  bool counts(const SdtRow& row) const;
  void write_members(QVXMLWriter& w, bool document) const;
  // This object's element, as toString gives it, into `w`.
  void write_element(QVXMLWriter& w) const;
  // The writer's text, or "" with the error kept when it refused a write.
  std::string result_of(QVXMLWriter& w) const;
  bool has_version_row() const;
  void read_version(const _xmlNode* element);

  const ClassDef* def_;
  std::vector<Member> members_;
  std::vector<SdtRow> tbl_;
  mutable int error_ = 0;
};

// The text form of a plain value as the writers put it in an element.
std::string sdt_text_form(const SdtValue& v);

}  // namespace brevant::einvoice
