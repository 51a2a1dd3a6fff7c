// The catalogue of schema types: the class declarations (members and their
// initial values) and the schema metadata table `_sdtdata` (how each type's
// XML looks), both read from a type description text. The compiled-in
// description is sdttypes.def; more can be added (a further schema, tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brevant::einvoice {

// One row of `_sdtdata`: the seven columns the runtime reads, by their
// position in the table.
struct SdtRow {
  std::string member;     // 3: the member (property) the row describes
  std::string padre;      // 6: the type id `_sdtid` of the owning type
  std::string type;       // 7: "C" text, "N" number, "sdt:<class>" objects
  int collection = 0;     // 11: 1 when the member is an sdtCollection
  std::string item_name;  // 12: a collection's item element
  std::string xml_name;   // 13: the member's element; empty: not written nor read
  int write_empty = 0;    // 17: 1 when written even when empty
};

enum class MemberKind { text, number, object, list };

struct MemberDef {
  std::string name;     // lower case
  MemberKind kind = MemberKind::text;
  std::string cls;      // object: the child's class; list: the item class or "text"
  std::string element;  // object: the element the child stands under; list: the item element
};

struct ClassDef {
  std::string name;
  std::string xmlname;    // the class's own element name (may be empty)
  std::string xmlnspace;  // may be empty
  std::string sdtid;
  std::vector<MemberDef> members;  // declaration order
};

// Reads a description (the grammar is at the head of sdttypes.def), adding
// its classes to the catalogue and its rows to `_sdtdata`. Returns the faults
// found, one text each; a description with faults adds nothing.
std::vector<std::string> sdt_add_description(std::string_view text);

// The class of that name, matched without regard to case; nullptr if none.
const ClassDef* sdt_find_class(std::string_view name);
// Every class, in the order of the descriptions.
std::vector<const ClassDef*> sdt_classes();
// The schema metadata table, in table order.
const std::vector<SdtRow>& _sdtdata();

// The compiled-in description and the faults it was found to have (none in a
// sound build).
std::string_view sdt_builtin_description();
const std::vector<std::string>& sdt_builtin_faults();

// Helpers shared by the runtime.
std::string sdt_lower(std::string_view s);
bool sdt_iequals(std::string_view a, std::string_view b);
std::string_view sdt_rtrim(std::string_view s);

}  // namespace brevant::einvoice
