// The spreadsheet wrappers.
#include "runtime/office/qvexcel.h"

#include <filesystem>
#include <memory>

#include "runtime/support/operator.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// Gives the spreadsheet component a plain procedural face: the wrappers forward to one run-wide
// object, which keeps the settings, the last error, the last value read and the last macro result
// between calls. Most return the component's own result code, while the setters and the macro
// calls return the stored error through qvXError. The procedures at the end build on these
// wrappers: they complete the file name, check that the workbook exists, open it, then write to it
// or show it, and report a failed open in a message box.
constexpr size_t k_macro_arguments = 25;

void say(const std::string& text) { op().message_box(text, "", Icon::None, Buttons::Ok, Answer::Ok); }

}  // namespace

QvExcel& QvExcelApp() {
  static std::unique_ptr<QvExcel> qvexcelinstance;
  if (!qvexcelinstance) qvexcelinstance = std::make_unique<QvExcel>();
  return *qvexcelinstance;
}

int qvXOpen(const std::string& file, long& handle) { return QvExcelApp().open(file, handle); }
int qvXShow(long handle) { return QvExcelApp().show(handle); }
int qvXHide(long handle) { return QvExcelApp().hide(handle); }
int qvXClose(long handle) { return QvExcelApp().close(handle); }
int qvXClear(long handle) { return QvExcelApp().clear(handle); }
int qvXSave(long handle) { return QvExcelApp().save(handle); }

// Like the other setters here, it returns the error the object holds afterwards, so a nonzero
// result can stem from an earlier call: after a failed macro, qvXDspMsg(1) still gives the macro
// error.
int qvXReadOnly(int value) {
  QvExcelApp().set_readonly(value);
  int e = 0;
  return qvXError(e);
}

int qvXTemplate(const std::string& templ) {
  QvExcelApp().set_template(qv_trim(templ));
  int e = 0;
  return qvXError(e);
}

int qvXGet(long handle, int row, int column, OfficeValue& value) {
  QvExcel& x = QvExcelApp();
  int rc = x.get(handle, row, column);
  // Assigned whatever the read returned, so check the result before using the value.
  value = x.lastvalue;
  return rc;
}

int qvXGet(long handle, OfficeValue& value, int row, int column, std::string& font, double& size, long& colour) {
  QvExcel& x = QvExcelApp();
  int rc = x.get(handle, row, column);
  value = x.lastvalue;
  // On a failed read, colour, font and size keep what the caller had in them.
  if (rc != 0) return rc;
  return x.getformat(handle, row, column, colour, font, size);
}

int qvXGetFormat(long handle, int row, int column, long& colour, std::string& font, double& size) {
  return QvExcelApp().getformat(handle, row, column, colour, font, size);
}

int qvXPut(long handle, int row, int column, const OfficeValue& value) {
  return QvExcelApp().put(handle, row, column, value);
}

int qvXPut(long handle, const OfficeValue& value, int row, int column, const std::string& font, double size,
           long colour) {
  QvExcel& x = QvExcelApp();
  int rc = x.put(handle, row, column, value);
  // The format is set only once the value is in; if the format then fails, its error is returned
  // and the value stays in the cell.
  if (rc != 0) return rc;
  return x.putformat(handle, row, column, 1, 1, colour, qv_trim(font), size);
}

int qvXPutFormat(long handle, int row, int column, int height, int width, long colour, const std::string& font,
                 double size) {
  return QvExcelApp().putformat(handle, row, column, height, width, colour, qv_trim(font), size);
}

int qvXType(long handle, int row, int column, int& type) { return QvExcelApp().type(handle, row, column, type); }
int qvXPrint(long handle, int preview) { return QvExcelApp().printout(handle, preview); }
int qvXSelectSheet(long handle, const std::string& sheet) { return QvExcelApp().selectsheet(handle, qv_trim(sheet)); }
int qvXRenameSheet(long handle, const std::string& name) { return QvExcelApp().renamesheet(handle, name); }

int qvXError(int& error) {
  error = QvExcelApp().error;
  return error;
}

int qvXDspMsg(int value) {
  QvExcelApp().set_displaymessages(value);
  int e = 0;
  return qvXError(e);
}

int qvXAutoFit(int value) {
  QvExcelApp().set_autofit(value);
  int e = 0;
  return qvXError(e);
}

int qvXDelimiter(const std::string& value) {
  // Passed on untrimmed, so a delimiter that is itself a blank or a tab survives.
  QvExcelApp().set_delimiter(value);
  int e = 0;
  return qvXError(e);
}

int qvXRunMacro(long handle, const std::string& macro, const std::vector<OfficeValue>& arguments) {
  QvExcel& x = QvExcelApp();
  // Exactly 25 arguments pass; with 26 the component isn't called, so the error is set here by
  // hand for qvXError to return.
  if (arguments.size() > k_macro_arguments) {
    x.error = k_office_arg;
    x.error_text = "a macro takes up to 25 arguments";
  } else {
    x.runmacro(handle, macro, arguments);
  }
  int e = 0;
  return qvXError(e);
}

int qvXMacroReturnValue(OfficeValue& value) {
  value = QvExcelApp().macroreturnvalue;
  int e = 0;
  return qvXError(e);
}

std::string qvXGetWorkBook(long handle) { return QvExcelApp().document(handle); }

std::string qv_workbook_name(const std::string& file) {
  std::string name = qv_trim(file);
  // Tested before the current folder is put in front, so a dot in that folder's path can't
  // suppress the extension: "  informe " becomes "informe.XLS", then gets the folder.
  if (name.find('.') == std::string::npos) name += ".XLS";
  if (name.find('/') == std::string::npos) name = (std::filesystem::current_path() / name).string();
  return name;
}

// Opens a workbook that must already exist; false, with the reason said,
// when it doesn't or can't be opened.
static bool open_existing(const std::string& workbook, long& handle) {
  std::string file = qv_workbook_name(workbook);
  std::error_code ec;
  // Checked first because qvXOpen starts a new workbook under a name that doesn't exist. With the
  // error code overload, a failing check counts as not existing instead of throwing.
  if (!std::filesystem::exists(file, ec)) {
    say("Sheet does not exist");
    return false;
  }
  qvXOpen(file, handle);
  // Messages stay on after this call. Switching them on keeps the last error, so the qvXError
  // below still reports how the open went.
  qvXDspMsg(1);
  int e = 0;
  if (qvXError(e) != 0 || handle == 0) {
    say("Could not open sheet");
    return false;
  }
  return true;
}

// Row, column and visible that are missing or 0 become 1.
static int one_if_unset(const std::optional<int>& v) { return !v || *v == 0 ? 1 : *v; }

void QVXlsVal(const std::string& workbook, const OfficeValue& value, std::optional<int> row,
              std::optional<int> column, std::optional<int> visible, std::optional<std::string> font,
              std::optional<double> size, long colour) {
  // A missing visible becomes 1, but an explicit 0 stays 0 and leads to the close below; for row
  // and column, 0 also means 1.
  int r = one_if_unset(row), c = one_if_unset(column), v = visible ? *visible : 1;
  long handle = 0;
  if (!open_existing(workbook, handle)) return;
  qvXPut(handle, value, r, c, font ? *font : "Arial", size ? *size : 10, colour);
  qvXSave(handle);
  if (v == 1) qvXShow(handle);
  else qvXClose(handle);
}

void QVXlsVie(const std::string& workbook) {
  long handle = 0;
  if (open_existing(workbook, handle)) qvXShow(handle);
}

}  // namespace brevant
