// The table export over the office component.
#include "runtime/forms/periphery/qvoffice.h"

#include <chrono>
#include <filesystem>
#include <utility>

#include "runtime/support/operator.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// Exports work tables to a spreadsheet through the office component. The QVXlsCre overloads find
// the table, whether passed in, held by a grid, open under an alias or read from a file, and all
// end in export_rows. That opens the workbook, writes the heading and the rows, saves, and then
// shows or closes it, with cell_of turning each value into a type letter and text. Failures are
// shown in a message and returned as false. The file reader is a replaceable callback that must be
// set before a table can be read from a file.
void say(const std::string& text) { op().message_box(text, "", Icon::None, Buttons::Ok, Answer::Ok); }

// A spreadsheet's day number: days since 30 December 1899.
double day_number(const Date& d) {
  using namespace std::chrono;
  // The base date itself gives 0, so 1 January 1900 gives 2.
  auto days = sys_days(year(d.year) / month(static_cast<unsigned>(d.month)) / day(static_cast<unsigned>(d.day))) -
              sys_days(year(1899) / December / 30);
  return static_cast<double>(days.count());
}

std::string number_text(double v) {
  char buf[64];
  // Seventeen significant digits are enough to read the same double back, at the price of longer
  // text: 0.1 prints as 0.10000000000000001.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// The letter tells the kind of cell: s text, n number, d date, t date with time, e empty. Minimum
// dates and value types not handled here become empty cells, and text loses its trailing blanks.
QvExcel::Cell cell_of(const QVValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return {'s', qv_rtrim(*s)};
  // A spreadsheet cell holds a binary number; amounts of up to 15 digits
  // come through exactly.
  if (const auto* d = std::get_if<Decimal>(&v)) return {'n', number_text(d->to_double())};
  if (const auto* dt = std::get_if<Date>(&v)) return dt->is_min() ? QvExcel::Cell{'e', ""} : QvExcel::Cell{'d', number_text(day_number(*dt))};
  if (const auto* t = std::get_if<DateTime>(&v)) {
    if (t->is_min()) return {'e', ""};
    // The time is added as a fraction of a day: noon is 43200 / 86400.0 = 0.5, so noon on 1
    // January 1900 gives 2.5. The divisor is a double so that the fraction is not cut to 0.
    double x = day_number(t->date) + (t->hour * 3600 + t->minute * 60 + t->second) / 86400.0;
    return {'t', number_text(x)};
  }
  if (const auto* b = std::get_if<bool>(&v)) return {'n', *b ? "1" : "0"};
  return {'e', ""};
}

// The heading row, then the live rows from position `from` to the end.
bool export_rows(const std::string& workbook, int row, int column, const std::vector<std::string>& titles,
                 int visible, const QVWorkTable& table, int from) {
  if (row < 1) row = 1;
  if (column < 1) column = 1;
  std::string file = qv_workbook_name(workbook);
  QvExcel& x = QvExcelApp();
  long h = 0;
  if (x.open(file, h) != 0) {
    say("No se pudo abrir la planilla " + file + ": " + x.error_text);
    return false;
  }
  const auto& fields = table.fields();
  std::vector<QvExcel::Cell> heading;
  // A field without a title is headed by its own name; titles beyond the last field are ignored.
  for (size_t i = 0; i < fields.size(); ++i) heading.push_back({'s', i < titles.size() ? titles[i] : fields[i].name});
  int r = row;
  bool ok = x.putrow(h, r, column, heading) == 0 &&
            x.bold(h, r, column, 1, static_cast<int>(fields.size()), true) == 0;
  ++r;
  // Sheet row and table position advance together from different starts: with row 3 and from 5,
  // the heading is in row 3 and position 5 lands in row 4. The first failed write ends the loop.
  for (int p = std::max(from, 1); ok && p <= table.live_count(); ++p, ++r) {
    std::vector<QvExcel::Cell> cells;
    for (size_t i = 0; i < fields.size(); ++i) cells.push_back(cell_of(table.cell(p, static_cast<int>(i))));
    ok = x.putrow(h, r, column, cells) == 0;
  }
  // The last column is inclusive: three fields starting at column 2 cover 2 to 4.
  if (ok) ok = x.fitcolumns(h, column, column + static_cast<int>(fields.size()) - 1) == 0;
  if (ok) ok = x.save(h) == 0;
  if (!ok) {
    // The message is built before the close, so it carries the error of the step that failed.
    say("No se pudo grabar la planilla " + file + ": " + x.error_text);
    x.close(h);
    return false;
  }
  // Only the value 1 leaves the workbook open on screen; with any other value the handle is closed
  // after the save.
  if (visible == 1) x.show(h);
  else x.close(h);
  return true;
}

QVTableFileReader& table_file_reader() {
  static QVTableFileReader reader;
  return reader;
}

// A table file's name: ".dbf" follows a file name without a dot.
std::string table_file_name(const std::string& name) {
  const std::string n = qv_trim(name);
  // Only the last part of the path is tested for a dot: "data.v1/items" becomes
  // "data.v1/items.dbf", while "items.txt" stays as it is.
  return std::filesystem::path(n).filename().string().find('.') == std::string::npos ? n + ".dbf" : n;
}

}  // namespace

bool QVXlsCre(const std::string& workbook, int row, int column, const std::vector<std::string>& titles,
              int visible, QVWorkTable& table) {
  return export_rows(workbook, row, column, titles, visible, table, 1);
}

bool QVXlsCre(const std::string& workbook, int row, int column, const std::vector<std::string>& titles,
              int visible, const CQvSubFile& grid) {
  if (!grid.table) {
    say("Subfile does not exist");
    return false;
  }
  return QVXlsCre(workbook, row, column, titles, visible, *grid.table);
}

bool QVXlsCre(const std::string& workbook, int row, int column, const std::vector<std::string>& titles,
              int visible, const std::string& table_name, const std::string& alias) {
  // A non-blank alias decides alone, and table_name is then not looked at. Without an alias, a
  // blank table_name means the current subfile, and otherwise it names a file.
  if (!qv_trim(alias).empty()) {
    if (auto open = qv_find_work_table(alias)) return export_rows(workbook, row, column, titles, visible, *open, 1);
    // No table under the alias: the current one, from its current row.
    auto current = qv_current_work_table();
    if (!current) {
      say("No hay una tabla abierta para exportar");
      return false;
    }
    // At end of file the start is one past the last live row, so only the heading is written.
    const int from = current->eof() ? current->live_count() + 1 : current->position();
    return export_rows(workbook, row, column, titles, visible, *current, from);
  }
  if (qv_trim(table_name).empty()) {
    const std::string subfile = qv_trim(CQvSubFile::qvsubf());
    if (subfile.empty()) {
      say("Subfile variable does not exist");
      return false;
    }
    auto open = qv_find_work_table(subfile);
    if (!open) {
      say("Subfile does not exist");
      return false;
    }
    return export_rows(workbook, row, column, titles, visible, *open, 1);
  }
  const std::string file = table_file_name(table_name);
  std::error_code ec;
  // The error_code form reports a path that cannot be examined as false instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) {
    say("File does not exist");
    return false;
  }
  std::optional<QVWorkTable> table;
  // With no reader set, table stays empty and the export ends in the same message as for a file
  // the reader turns down.
  if (table_file_reader()) table = table_file_reader()(file);
  if (!table) {
    say("No es una tabla dBASE: " + file);
    return false;
  }
  return export_rows(workbook, row, column, titles, visible, *table, 1);
}

QVTableFileReader qv_set_table_file_reader(QVTableFileReader reader) {
  // Hands back the previous reader, so a caller can put it back later.
  return std::exchange(table_file_reader(), std::move(reader));
}

void qv_install_grid_export() {
  qv_set_grid_exporter([](const CQvSubFile& grid, const std::string& sheet, int row, int column,
                          const std::vector<std::string>& titles, int visible) {
    return QVXlsCre(sheet, row, column, titles, visible, grid);
  });
}

}  // namespace brevant
