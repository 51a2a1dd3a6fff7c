// The export dialog's state and events.
#include "library/wexpxls.h"

#include <filesystem>
#include <utility>

#include "library/export.h"
#include "library/text.h"
#include "runtime/support/operator.h"

namespace brevant::xkernel {

namespace {

// Keeps the export dialog's state and runs it for a caller. wexpxls builds a dialog from the
// caller's file and format, calls U11xpXLS for the start state, lets the installed runner drive
// the events, then copies av22arc and av27format back. The file handed back is reset to blanks at
// the start and gets a name only in U14xpXLS, so a dialog closed, or never shown, yields blanks.
const std::string k_blank_name(40, ' ');

ExportDialogRunner& runner() {
  static ExportDialogRunner r;
  return r;
}

}  // namespace

CW549::CW549(std::string file, std::string format) : av22arc(k_blank_name), av27format(std::move(format)) {
  av23archiv = std::move(file);
  formats_ = {{"XLS", "Microsoft Excel worksheet", "XLS"},
              {"XL5", "Microsoft Excel version 5.0 worksheet ", "XLS"},
              {"WK1", "Lotus 1-2-3 revision 2.x spreadsheet ", "WK1"},
              {"WKS", "Lotus 1-2-3 spreadsheet", "WKS"},
              {"TXT", "Texto delimitado por tabulaciones", "TXT"},
              {"DBF", "DBF (dBASE)", "DBF"},
              {"DAT", "Texto (DAT) sin delimitadores", "DAT"}};
}

const std::vector<DialogButton>& CW549::buttons() {
  static const std::vector<DialogButton> b = {{"Seleccionar", "elegir.bmp"},
                                              {"Confirmar", "Confirma.bmp"},
                                              {"Cerrar", "Cerrar.bmp"},
                                              {"Ayuda", "Ayuda.bmp"}};
  return b;
}

void CW549::U11xpXLS() {
  program_name_visible = false;
  av22arc = k_blank_name;
  std::string given = upper(trim_blanks(av27format));
  // A blank format leaves the choice open, with av26fmt at its initial XLS.
  if (given.empty()) return;
  if (given == "RTF") {
    // Each call appends an entry, so a dialog is started once.
    formats_.push_back({"RTF", "Riched Text Format (RTF)", "RTF"});
    av29lista = "Riched Text Format:RTF";
  } else {
    av29lista.clear();
  }
  av26fmt = given;
  format_enabled = false;
}

bool CW549::U14xpXLS() {
  // XL5 is the one format whose extension differs from its value.
  av28ext = av26fmt == "XL5" ? std::string("XLS") : av26fmt;
  av23archiv = xgetFullName(av23archiv, av28ext);
  std::error_code ec;
  if (std::filesystem::exists(av23archiv, ec)) {
    Answer a = op().message_box("El archivo " + av23archiv + " ya existe, ¿ desea sobreescribirlo ?", "QOR",
                                Icon::Question, Buttons::YesNo, Answer::No);
    // A refusal leaves the dialog open, with the completed name already in its field.
    if (a != Answer::Yes) return false;
  }
  av27format = av26fmt;
  av22arc = av23archiv;
  closed = true;
  return true;
}

void CW549::U12xpXLS() { program_name_visible = !program_name_visible; }

void CW549::U13xpXLS(bool file_field_had_focus) {
  if (file_field_had_focus) av23archiv = xgetFile(av29lista);
}

void CW549::close() { closed = true; }

// Returns the previous runner, so a caller can put it back.
ExportDialogRunner set_export_dialog_runner(ExportDialogRunner r) { return std::exchange(runner(), std::move(r)); }

void wexpxls(std::string& file, std::string& format) {
  CW549 dialog(file, format);
  dialog.U11xpXLS();
  if (runner()) runner()(dialog);
  file = dialog.av22arc;
  format = dialog.av27format;
}

}  // namespace brevant::xkernel
