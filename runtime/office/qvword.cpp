// The word-processor wrappers.
#include "runtime/office/qvword.h"

#include <memory>

#include "runtime/support/text.h"

namespace brevant {

// Forwards each word-processor call to one QvWord object, built on first use and kept until the
// program ends. Since every document shares that object, its last error, macro result and settings
// belong to the run, not to a handle. Most wrappers return the object's own result, while the
// setters and macro calls drop it and read the stored error through qvWError.
QvWord& QvWordApp() {
  static std::unique_ptr<QvWord> qvwordinstance;
  if (!qvwordinstance) qvwordinstance = std::make_unique<QvWord>();
  return *qvwordinstance;
}

int qvWOpen(const std::string& file, long& handle) { return QvWordApp().open(qv_trim(file), handle); }
int qvWClose(long handle) { return QvWordApp().close(handle); }
int qvWShow(long handle) { return QvWordApp().show(handle); }
int qvWHide(long handle) { return QvWordApp().hide(handle); }
int qvWSave(long handle) { return QvWordApp().save(handle); }
int qvWSpellCheck(long handle) { return QvWordApp().spellcheck(handle); }
std::string qvWGetDocument(long handle) { return QvWordApp().document(handle); }
int qvWPut(long handle, const std::string& text, int append) { return QvWordApp().put(handle, text, append); }
int qvWGet(long handle, std::string& text) { return QvWordApp().get(handle, text); }
int qvWPrint(long handle, int preview, int background) { return QvWordApp().printout(handle, preview, background); }

// Reading the error does not clear it.
int qvWError(int& error) {
  error = QvWordApp().error;
  return error;
}

// The switch leaves the stored error alone, so after a call that failed with 4 this returns 4
// though the switch was set.
int qvWDspMsg(int value) {
  QvWordApp().set_displaymessages(value);
  int e = 0;
  return qvWError(e);
}

int qvWReadOnly(int value) {
  QvWordApp().set_readonly(value);
  int e = 0;
  return qvWError(e);
}

int qvWTemplate(const std::string& templ) {
  QvWordApp().set_template(templ);
  int e = 0;
  return qvWError(e);
}

int qvWReplace(long handle, const std::string& old_text, const std::string& new_text, int match_case, int whole_word) {
  return QvWordApp().replace(handle, old_text, new_text, match_case, whole_word);
}

int qvWSaveAs(long handle, const std::string& file, const std::string& type, int dos_text, int line_breaks) {
  return QvWordApp().saveas(handle, qv_trim(file), qv_trim(type), dos_text, line_breaks);
}

int qvWRunMacro(long handle, const std::string& macro, const std::vector<OfficeValue>& arguments) {
  QvWord& w = QvWordApp();
  // With 26 arguments the macro is not run, and macroreturnvalue keeps its earlier value.
  if (arguments.size() > 25) {
    w.error = k_office_arg;
    w.error_text = "a macro takes up to 25 arguments";
  } else {
    w.runmacro(handle, macro, arguments);
  }
  int e = 0;
  return qvWError(e);
}

int qvWMacroReturnValue(OfficeValue& value) {
  // Copied whatever the error is, so check the macro's own result first.
  value = QvWordApp().macroreturnvalue;
  int e = 0;
  return qvWError(e);
}

}  // namespace brevant
