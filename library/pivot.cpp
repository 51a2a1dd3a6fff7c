// Pivot-table definitions and their static layout over micursor's rows.
#include "library/pivot.h"

#include <algorithm>
#include <map>
#include <set>

#include "library/text.h"

namespace brevant::xkernel {

namespace {

// Collects pivot-table definitions in one list shared by the whole program, then turns a
// definition into either a sheet of computed cells or a description for the office component. A
// table must be begun before its fields, since the field functions all append to the last table in
// the list. The layout sorts the fields by orientation, groups the cursor's rows into accumulators
// and writes headers, data and totals in that order. The component's description takes its
// position and freeze setting from the laid-out sheet, so the layout has to be built first.
std::vector<PivotTable>& tables() {
  static std::vector<PivotTable> t;
  return t;
}

bool add(PivotField f) {
  if (tables().empty()) return false;
  tables().back().fields.push_back(std::move(f));
  return true;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string label(const Value& v) { return trim_blanks(plain_text(v)); }

// A group key: the labels' values, ordered as the values order.
using Key = std::vector<Value>;
// Orders keys by the first position where they differ, turned round where that position is marked
// descending. Positions beyond the flags are ascending, which is how row keys, given no flags, are
// sorted.
struct KeyLess {
  std::vector<bool> descending;
  bool operator()(const Key& a, const Key& b) const {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      int c = compare_values(a[i], b[i]);
      if (c != 0) return i < descending.size() && descending[i] ? c > 0 : c < 0;
    }
    return a.size() < b.size();
  }
};

// Gathers everything the summary functions need in one pass, so the function is chosen only when
// the result is read.
struct Accumulator {
  Decimal sum;
  long count = 0;
  bool any = false;
  Decimal min, max;
  void add(const Value& v) {
    if (v.is_number()) {
      Decimal d = v.number();
      sum += d;
      // The first number sets both limits whatever its value; without the test on any, the initial
      // min and max would compete with the data.
      if (!any || d < min) min = d;
      if (!any || d > max) max = d;
      any = true;
    }
    // The second test makes sure that a number is counted even if its value is regarded as empty,
    // such as a zero.
    if (!v.empty() || v.is_number()) ++count;
  }
  // Maximum and minimum give an empty text when no number came in. A code not listed here is
  // treated as a sum, and function_caption falls back in the same way, so caption and figure
  // agree.
  Value result(int function) const {
    switch (function) {
      case k_pivot_count:
        return Value(static_cast<long long>(count));
      case k_pivot_average:
        return any ? Value(sum / Decimal(static_cast<long long>(count))) : Value("");
      case k_pivot_max:
        return any ? Value(max) : Value("");
      case k_pivot_min:
        return any ? Value(min) : Value("");
      default:
        return Value(sum);
    }
  }
};

std::string function_caption(int function) {
  switch (function) {
    case k_pivot_count: return "Cuenta de ";
    case k_pivot_average: return "Promedio de ";
    case k_pivot_max: return "Máx. de ";
    case k_pivot_min: return "Mín. de ";
    default: return "Suma de ";
  }
}

}  // namespace

const std::vector<PivotTable>& pivot_tables() { return tables(); }
void clear_pivot_tables() { tables().clear(); }

void xBeginTable(const std::string& name, std::optional<int> format, int totals, const std::string& freeze, int autofit,
                 int heading_column) {
  PivotTable t;
  t.name = name;
  t.format = format.value_or(21);
  t.totals = totals;
  t.freeze = freeze;
  // Zero stands for "not given" here and for the heading column, which counts from 1.
  t.autofit = autofit == 0 ? 2 : autofit;
  t.heading_column = heading_column == 0 ? 1 : heading_column;
  tables().push_back(std::move(t));
}

bool xNewField(const std::string& field, int orientation, const std::string& text, const Value& subtotals,
               const Value& brk, int kind, const std::string& item) {
  // The two flags are set by any value that is not empty, and kind 0 becomes 1, which means
  // ascending for a column field and a number format for a setting.
  return add({field, orientation, text, !subtotals.empty(), !brk.empty(), kind == 0 ? 1 : kind, item});
}
bool xRowField(const std::string& field, const Value& subtotals, const Value& page_break) {
  return xNewField(field, 1, "", subtotals, page_break);
}
bool xColField(const std::string& field, const Value& subtotals, bool descending) {
  return xNewField(field, 2, "", subtotals, Value(), descending ? 2 : 1);
}
bool xPageField(const std::string& field) { return xNewField(field, 3); }
bool xDataField(const std::string& field, std::optional<int> operation) {
  int code = k_pivot_sum;
  if (operation) {
    switch (*operation) {
      case 1: code = k_pivot_average; break;
      case 2: code = k_pivot_count; break;
      case 3: code = k_pivot_max; break;
      case 4: code = k_pivot_min; break;
      case 0: code = k_pivot_sum; break;
      default: code = *operation;
    }
  }
  // The function code travels in the text member, so operation 2 is stored as "-4112"; the layout
  // and pilot_of both read it back with atoi.
  return xNewField(field, 4, std::to_string(code));
}
bool xNumberFormat(const std::string& field, const std::string& format, int scope) {
  // The scope is kept as text in item. Only pilot_of passes it on; the static layout does not read
  // it.
  return xNewField(field, 0, format, Value(), Value(), 1, std::to_string(scope));
}
bool xFieldText(const std::string& field, const std::string& caption) { return xNewField(field, 0, caption, Value(), Value(), 2); }
bool xFieldAlign(const std::string& field, const std::string& alignment) {
  return xNewField(field, 0, upper(alignment), Value(), Value(), 3);
}
bool xItemText(const std::string& field, const std::string& item, const std::string& caption) {
  return xNewField(field, 0, caption, Value(), Value(), 20, item);
}
bool xItemHidden(const std::string& field, const std::string& item) {
  return xNewField(field, 0, "", Value(), Value(), 21, item);
}
bool xFieldHidden(const std::string& field) { return xNewField(field, 0, "", Value(), Value(), 22); }
bool xFieldBlankLine(const std::string& field, const Value& flag) { return xNewField(field, 0, "", Value(), flag, 23); }

PivotSheet build_pivot_sheet(const PivotTable& table, const ResultCursor& rows, const ResultDefinition& texts) {
  using S = SheetCell::Style;
  PivotSheet sheet;
  sheet.name = table.name;
  // Rows and columns count from 0. Cells are only appended, so writing twice to one position
  // leaves two entries in the list.
  auto put = [&](int row, int col, Value v, S style, std::string fmt = "") {
    sheet.cells.push_back({row, col, std::move(v), style, std::move(fmt)});
  };

  // Heading lines above the table; j counts the rows they take.
  int j = 0;
  const int hc = table.heading_column - 1;
  if (!texts.heading.empty()) {
    put(j++, hc, Value(texts.heading), S::Heading);
    ++j;
  }
  if (!texts.title.empty()) {
    put(j++, hc, Value(texts.title), S::Title);
    ++j;
  }
  if (!table.name.empty()) {
    // After a title, j already includes the row below it and the name takes that row: with heading
    // and title, the title is on row 2, the name on row 3 and j becomes 5. Without a title a row
    // has to be opened first. Either way one blank row follows the name.
    if (texts.title.empty()) ++j;
    put(j - 1, hc, Value(table.name), S::TableName);
    ++j;
  }
  if (!texts.comment.empty()) {
    ++j;
    for (const std::string& line : trimmed_lines(texts.comment)) {
      put(j - 1, hc, Value(line), S::Comment);
      ++j;
    }
  }
  if (!texts.cell_comment.empty() && texts.cell_row > 0 && texts.cell_column > 0) {
    int line = 0;
    for (const std::string& text : trimmed_lines(texts.cell_comment))
      put(texts.cell_row - 1 + line++, texts.cell_column - 1, Value(text), S::CellComment);
    // The table must start below the cell comment wherever that was placed. Two lines from
    // cell_row 10 fill rows 9 and 10, so j becomes at least 12 and row 11 stays blank.
    j = std::max(j, texts.cell_row - 1 + line) + 1;
  }
  // The last row above the table stays outside the outline group.
  if (j > 0) sheet.group_rows = j - 1;
  sheet.table_row = j;

  // The fields and settings.
  std::vector<std::string> row_fields, col_fields, page_fields;
  std::vector<std::pair<std::string, int>> data_fields;
  std::vector<bool> col_descending;
  std::map<std::string, std::string> captions;                        // field -> caption
  std::map<std::pair<std::string, std::string>, std::string> item_captions;
  std::set<std::pair<std::string, std::string>> hidden_items;
  std::set<std::string> hidden_fields;
  std::map<std::string, std::string> formats;  // data field (or "data") -> number format
  int row_field_count = 0;
  for (const PivotField& f : table.fields) {
    // All the maps below are keyed by the lowered name, so a setting finds its field whatever case
    // either was written in.
    std::string name = lower(f.field);
    switch (f.orientation) {
      case 1: row_fields.push_back(name); ++row_field_count; break;
      // The two lists grow together, because KeyLess matches a flag to a key position by index.
      case 2: col_fields.push_back(name); col_descending.push_back(f.kind == 2); break;
      case 3: page_fields.push_back(name); break;
      case 4: data_fields.push_back({name, std::atoi(f.text.c_str())}); break;
      default:
        switch (f.kind) {
          // Names that begin with "data" share one entry, which data_format uses for data fields
          // without a format of their own. A later setting for the same key replaces the earlier
          // one.
          case 1: formats[name.rfind("data", 0) == 0 ? std::string("data") : name] = f.text; break;
          case 2: captions[name] = f.text; break;
          // The item is trimmed because label trims the values it is compared with.
          case 20: item_captions[{name, trim_blanks(f.item)}] = f.text; break;
          case 21: hidden_items.insert({name, trim_blanks(f.item)}); break;
          case 22: hidden_fields.insert(name); break;
          default: break;  // alignment, blank lines: no effect on a static sheet
        }
    }
  }
  auto column_of = [&](const std::string& name) { return rows.column_index(name); };
  // A caption setting wins, then the cursor's own column name, and a field that the cursor lacks
  // shows its name in capitals.
  auto caption = [&](const std::string& name) {
    auto it = captions.find(name);
    if (it != captions.end()) return it->second;
    int i = column_of(name);
    return i < 0 ? upper(name) : rows.columns()[static_cast<size_t>(i)].name;
  };
  auto item_label = [&](const std::string& field, const Value& v) {
    std::string l = label(v);
    auto it = item_captions.find({field, l});
    return it == item_captions.end() ? l : it->second;
  };
  // A field that the cursor lacks reads as an empty text, so its rows still fall into one group
  // instead of indexing a column at -1.
  auto value_at = [&](size_t r, const std::string& field) {
    int i = column_of(field);
    return i < 0 ? Value("") : rows.row(r)[static_cast<size_t>(i)];
  };

  // Groups.
  KeyLess row_less, col_less{col_descending};
  std::map<Key, std::map<Key, std::vector<Accumulator>, KeyLess>, KeyLess> cells(row_less);
  std::set<Key, KeyLess> col_keys(col_less);
  std::map<Key, std::vector<Accumulator>, KeyLess> col_totals(col_less), row_totals(row_less);
  std::vector<Accumulator> grand(data_fields.size());
  for (size_t r = 0; r < rows.row_count(); ++r) {
    bool hidden = false;
    // The test runs before any accumulator is touched, so a row with a hidden item is missing from
    // the totals as well. The field need not be placed in the table for this to apply.
    for (const auto& [field, item] : hidden_items) hidden = hidden || label(value_at(r, field)) == item;
    if (hidden) continue;
    // Without row or column fields the key stays empty, and all rows then share one group on that
    // side.
    Key rk, ck;
    for (const auto& f : row_fields) rk.push_back(value_at(r, f));
    for (const auto& f : col_fields) ck.push_back(value_at(r, f));
    col_keys.insert(ck);
    // A new inner map has to be handed the column order; operator[] on the outer map would create
    // it with a plain ascending one.
    auto& acc = cells.try_emplace(rk, std::map<Key, std::vector<Accumulator>, KeyLess>(col_less)).first->second[ck];
    // Sizes a vector that was just created and leaves one that already holds figures unchanged.
    acc.resize(data_fields.size());
    auto& ct = col_totals[ck];
    ct.resize(data_fields.size());
    auto& rt = row_totals[rk];
    rt.resize(data_fields.size());
    for (size_t d = 0; d < data_fields.size(); ++d) {
      Value v = value_at(r, data_fields[d].first);
      // Each value goes into the cell and into all three kinds of total, since totals cannot be
      // derived from cell results: for cells holding 2, 4 and 9 the averages are 3 and 9, but the
      // total must be 15 / 3 = 5, not 6.
      acc[d].add(v);
      ct[d].add(v);
      rt[d].add(v);
      grand[d].add(v);
    }
  }

  // Page fields above the table, shown with all their items.
  int row = j;
  for (const auto& p : page_fields) {
    put(row, 0, Value(caption(p)), S::Header);
    put(row++, 1, Value("(Todas)"), S::Label);
  }
  if (!page_fields.empty()) ++row;

  // One label column is kept even without row fields, to hold the word "Total".
  const int labels = std::max<int>(1, static_cast<int>(row_fields.size()));
  // Row totals form an extra column on the right, column totals an extra row at the bottom.
  const bool row_grand = table.totals == 2 || table.totals == 3;
  const bool col_grand = table.totals == 1 || table.totals == 3;
  auto data_caption = [&](size_t d) {
    auto it = captions.find(data_fields[d].first);
    return it != captions.end() ? it->second : function_caption(data_fields[d].second) + caption(data_fields[d].first);
  };
  auto data_format = [&](size_t d) {
    auto it = formats.find(data_fields[d].first);
    if (it != formats.end()) return it->second;
    it = formats.find("data");
    return it == formats.end() ? std::string() : it->second;
  };

  // Header rows.
  if (!col_fields.empty()) {
    put(row, 0, Value(data_fields.size() == 1 ? data_caption(0) : std::string()), S::Header);
    put(row++, labels, Value(caption(col_fields.front())), S::Header);
  }
  for (size_t i = 0; i < row_fields.size(); ++i) put(row, static_cast<int>(i), Value(caption(row_fields[i])), S::Header);
  int col = labels;
  // Records the order in which value columns are written. The data rows, the total row and the
  // hidden columns all follow this list, so figures stay under their headers.
  std::vector<std::pair<Key, size_t>> value_columns;  // column key, data field
  for (const Key& ck : col_keys) {
    for (size_t d = 0; d < data_fields.size(); ++d) {
      std::string head;
      for (size_t i = 0; i < ck.size(); ++i) head += (i ? " " : "") + item_label(col_fields[i], ck[i]);
      // The data caption is added only where the column key does not identify the column: two data
      // fields under the key "2023" give "2023 - Suma de ..." and so on, while a single one gives
      // just "2023".
      if (data_fields.size() > 1 || col_fields.empty()) head += (head.empty() ? "" : " - ") + data_caption(d);
      put(row, col++, Value(head), S::Header);
      value_columns.push_back({ck, d});
    }
  }
  // Without column fields a row's total would only repeat its value columns.
  if (row_grand && !col_fields.empty())
    for (size_t d = 0; d < data_fields.size(); ++d)
      put(row, col++, Value(data_fields.size() > 1 ? "Total " + data_caption(d) : std::string("Total general")), S::Header);
  ++row;
  sheet.first_data_row = row;
  sheet.first_data_column = labels;

  // Data rows.
  for (const auto& [rk, by_col] : cells) {
    for (size_t i = 0; i < rk.size(); ++i) put(row, static_cast<int>(i), Value(item_label(row_fields[i], rk[i])), S::Label);
    if (rk.empty()) put(row, 0, Value("Total"), S::Label);
    int c = labels;
    for (const auto& [ck, d] : value_columns) {
      auto it = by_col.find(ck);
      // A combination with no rows gets no cell at all, but c still moves on so that the later
      // figures keep their columns.
      if (it != by_col.end()) put(row, c, it->second[d].result(data_fields[d].second), S::Number, data_format(d));
      ++c;
    }
    if (row_grand && !col_fields.empty())
      for (size_t d = 0; d < data_fields.size(); ++d)
        put(row, c++, row_totals[rk][d].result(data_fields[d].second), S::Number, data_format(d));
    ++row;
  }
  // This row is written even when the cursor gave no rows.
  if (col_grand && !data_fields.empty()) {
    put(row, 0, Value("Total general"), S::Total);
    int c = labels;
    for (const auto& [ck, d] : value_columns)
      put(row, c++, col_totals[ck][d].result(data_fields[d].second), S::Total, data_format(d));
    if (row_grand && !col_fields.empty())
      for (size_t d = 0; d < data_fields.size(); ++d) put(row, c++, grand[d].result(data_fields[d].second), S::Total, data_format(d));
  }

  // Hidden fields: their label or value columns.
  for (size_t i = 0; i < row_fields.size(); ++i)
    if (hidden_fields.count(row_fields[i])) sheet.hidden_columns.push_back(static_cast<int>(i));
  // Index k is a place in value_columns, so the sheet column is k past the labels. The row-total
  // columns are not in that list and stay visible.
  for (size_t k = 0; k < value_columns.size(); ++k)
    if (hidden_fields.count(data_fields[value_columns[k].second].first))
      sheet.hidden_columns.push_back(labels + static_cast<int>(k));

  // With no choice given, panes are frozen for up to three row fields.
  std::string freeze = table.freeze.empty() ? (row_field_count <= 3 ? "S" : "N") : table.freeze;
  sheet.freeze = freeze == "S" || freeze == "s";
  return sheet;
}

// Splits the definition in two: entries with an orientation become fields, and those with 0 become
// settings, both in the order they were added and with names as written.
QvExcel::Pilot pilot_of(const PivotTable& table, const PivotSheet& sheet, const std::string& sheet_name,
                        const std::string& source, int first_row, int last_row, int last_column) {
  QvExcel::Pilot p;
  p.sheet = sheet_name;
  p.name = table.name.empty() ? sheet_name : table.name;
  p.source = source;
  p.first_row = first_row;
  p.last_row = last_row;
  p.last_column = last_column;
  // The layout counts rows from 0 and the component's position from 1.
  p.at_row = sheet.table_row + 1;
  p.grand = table.totals;
  p.autofit_depth = table.autofit;
  p.autoformat = table.format != 21;
  p.freeze = sheet.freeze;
  for (const PivotField& f : table.fields) {
    if (f.orientation != 0) {
      QvExcel::PilotField pf;
      pf.name = f.field;
      pf.orientation = f.orientation;
      if (f.orientation == 4) pf.function = std::atoi(f.text.c_str());
      pf.subtotals = f.subtotals;
      // The brk flag counts only on row fields here, and kind 2 means descending only on column
      // fields.
      pf.page_break = f.orientation == 1 && f.brk;
      pf.descending = f.orientation == 2 && f.kind == 2;
      p.fields.push_back(pf);
    } else {
      p.settings.push_back({f.field, f.kind, f.text, f.item, f.brk});
    }
  }
  return p;
}

}  // namespace brevant::xkernel
