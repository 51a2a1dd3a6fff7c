// The table export over the office component.
#include "runtime/forms/periphery/qvoffice.h"

#include <chrono>

#include "runtime/support/operator.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

void say(const std::string& text) { op().message_box(text, "", Icon::None, Buttons::Ok, Answer::Ok); }

// A spreadsheet's day number: days since 30 December 1899.
double day_number(const Date& d) {
  using namespace std::chrono;
  auto days = sys_days(year(d.year) / month(static_cast<unsigned>(d.month)) / day(static_cast<unsigned>(d.day))) -
              sys_days(year(1899) / December / 30);
  return static_cast<double>(days.count());
}

std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

QvExcel::Cell cell_of(const QVValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return {'s', qv_rtrim(*s)};
  // A spreadsheet cell holds a binary number; amounts of up to 15 digits
  // come through exactly.
  if (const auto* d = std::get_if<Decimal>(&v)) return {'n', number_text(d->to_double())};
  if (const auto* dt = std::get_if<Date>(&v)) return dt->is_min() ? QvExcel::Cell{'e', ""} : QvExcel::Cell{'d', number_text(day_number(*dt))};
  if (const auto* t = std::get_if<DateTime>(&v)) {
    if (t->is_min()) return {'e', ""};
    double x = day_number(t->date) + (t->hour * 3600 + t->minute * 60 + t->second) / 86400.0;
    return {'t', number_text(x)};
  }
  if (const auto* b = std::get_if<bool>(&v)) return {'n', *b ? "1" : "0"};
  return {'e', ""};
}

}  // namespace

bool QVXlsCre(const std::string& workbook, int row, int column, const std::vector<std::string>& titles,
              int visible, QVWorkTable& table) {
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
  for (size_t i = 0; i < fields.size(); ++i) heading.push_back({'s', i < titles.size() ? titles[i] : fields[i].name});
  int r = row;
  bool ok = x.putrow(h, r, column, heading) == 0 &&
            x.bold(h, r, column, 1, static_cast<int>(fields.size()), true) == 0;
  ++r;
  for (int p = 1; ok && p <= table.live_count(); ++p, ++r) {
    std::vector<QvExcel::Cell> cells;
    for (size_t i = 0; i < fields.size(); ++i) cells.push_back(cell_of(table.cell(p, static_cast<int>(i))));
    ok = x.putrow(h, r, column, cells) == 0;
  }
  if (ok) ok = x.fitcolumns(h, column, column + static_cast<int>(fields.size()) - 1) == 0;
  if (ok) ok = x.save(h) == 0;
  if (!ok) {
    say("No se pudo grabar la planilla " + file + ": " + x.error_text);
    x.close(h);
    return false;
  }
  if (visible == 1) x.show(h);
  else x.close(h);
  return true;
}

bool QVXlsCre(const std::string& workbook, int row, int column, const std::vector<std::string>& titles,
              int visible, const CQvSubFile& grid) {
  if (!grid.table) {
    say("Subfile does not exist");
    return false;
  }
  return QVXlsCre(workbook, row, column, titles, visible, *grid.table);
}

void qv_install_grid_export() {
  qv_set_grid_exporter([](const CQvSubFile& grid, const std::string& sheet, int row, int column,
                          const std::vector<std::string>& titles, int visible) {
    return QVXlsCre(sheet, row, column, titles, visible, grid);
  });
}

}  // namespace brevant
