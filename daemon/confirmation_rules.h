// The confirmation's tables, kept once for the code and the SQL that take
// them: the kinds of a queued line (KVENTA1.kvenflag), the document types the
// daemon handles, and how a document is known by its key.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "runtime/support/text.h"

namespace brevant {

// Kinds of a product line: stock, document line by the line writer, net and
// VAT in the totals, due dates (all but "E").
inline constexpr std::string_view k_product_kinds = "VCMEKF0";
// The product kind that plans no due dates.
inline constexpr char k_no_due_dates_kind = 'E';
// A direct line (a charge such as a delivery): its DOCULI row written by the
// confirmation itself, no stock, no VAT, its surcharge in its amount.
inline constexpr char k_direct_kind = 'R';
// Every other kind is passed over: no line number, no amounts, no rows.

// The product kinds as an SQL list, for `kvenflag IN ...`.
#define BREVANT_PRODUCT_KINDS_SQL "('V', 'C', 'M', 'E', 'K', 'F', '0')"

inline bool is_product_kind(std::string_view kind) {
  return kind.size() == 1 && k_product_kinds.find(kind[0]) != std::string_view::npos;
}
inline bool is_direct_kind(std::string_view kind) { return kind.size() == 1 && kind[0] == k_direct_kind; }
// A line that takes a line number and amounts: a product or a direct line.
inline bool is_processed_kind(std::string_view kind) { return is_product_kind(kind) || is_direct_kind(kind); }
inline bool plans_due_dates(std::string_view kind) {
  return is_direct_kind(kind) || (is_product_kind(kind) && kind[0] != k_no_due_dates_kind);
}

// The types the polling cycle hands to the confirmation, by their first
// letters: invoices, tickets and credit notes.
inline constexpr std::string_view k_handled_types[] = {"FC", "TI", "NC"};
#define BREVANT_HANDLED_TYPES_SQL "(kventip LIKE 'FC%' OR kventip LIKE 'TI%' OR kventip LIKE 'NC%')"

// Credit notes, by their first letters; the SQL test of a type column.
inline constexpr std::string_view k_credit_note_prefix = k_handled_types[2];
#define BREVANT_CREDIT_NOTE_LIKE "LIKE 'NC%'"
inline bool is_credit_note(std::string_view type) {
  return type.substr(0, k_credit_note_prefix.size()) == k_credit_note_prefix;
}

// Tickets, by their first letters.
inline bool is_ticket(std::string_view type) {
  return type.substr(0, k_handled_types[1].size()) == k_handled_types[1];
}

inline bool is_handled_type(std::string_view type) {
  for (std::string_view prefix : k_handled_types)
    if (type.substr(0, prefix.size()) == prefix) return true;
  return false;
}

namespace confirmation_rules_detail {
// True when `sql` lists exactly the characters of `kinds`, each quoted once,
// in that order.
constexpr bool sql_lists(std::string_view sql, std::string_view kinds) {
  size_t n = 0;
  for (size_t i = 0; i + 2 < sql.size(); ++i) {
    if (sql[i] != '\'' || sql[i + 2] != '\'') continue;
    if (n >= kinds.size() || sql[i + 1] != kinds[n]) return false;
    ++n;
    i += 2;
  }
  return n == kinds.size();
}
// True when `sql` names each prefix, in order, as "LIKE 'XX%'".
constexpr bool sql_names(std::string_view sql) {
  size_t at = 0;
  for (std::string_view prefix : k_handled_types) {
    size_t found = sql.find(prefix, at);
    if (found == std::string_view::npos || found == 0 || sql[found - 1] != '\'' ||
        sql.substr(found + prefix.size(), 2) != "%'")
      return false;
    at = found + prefix.size();
  }
  return sql.find("LIKE", at) == std::string_view::npos;
}
}  // namespace confirmation_rules_detail
static_assert(confirmation_rules_detail::sql_lists(BREVANT_PRODUCT_KINDS_SQL, k_product_kinds),
              "the SQL list of product kinds is the table's");
static_assert(confirmation_rules_detail::sql_names(BREVANT_HANDLED_TYPES_SQL), "the SQL handled types are the table's");
static_assert(std::string_view(BREVANT_CREDIT_NOTE_LIKE).substr(6, 2) == k_credit_note_prefix &&
                  std::string_view(BREVANT_CREDIT_NOTE_LIKE).size() == 10,
              "the SQL test of a credit note is the table's");

// A document as the queue, the credit notes' lines and the status lines name
// it: its type without the blanks on the right, and its number.
using DocumentKey = std::pair<std::string, long>;
inline DocumentKey key_of(const std::string& type, long number) { return {qv_rtrim(type), number}; }

}  // namespace brevant
