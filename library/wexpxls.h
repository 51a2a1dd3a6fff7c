// The export dialog "Exportación a un archivo": asks for a file's full name
// and an export format and hands both back. This is its state and its
// events; the toolkit binding shows the fields, buttons, menus and keys and
// calls them. It offers only formats the export writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace brevant::xkernel {

struct ExportFormat {
  std::string value;
  std::string text;
  std::string extension;
};

// A button of the dialog: its caption (also its tooltip) and its picture.
struct DialogButton {
  std::string caption;
  std::string picture;
};

class CW549 {
 public:
  // The caller's file and format; a format given is shown and cannot be
  // changed.
  CW549(std::string file, std::string format);

  std::string av22arc;     // file handed back; 40 blanks until confirmed
  std::string av27format;  // format received and handed back
  std::string av23archiv;  // the file name field
  std::string av26fmt = "XLS";
  std::string av28ext;
  std::string av29lista;  // types for the file dialog; empty: the default list
  std::string av32pgmnam = "WExpXLS";
  bool format_enabled = true;
  bool program_name_visible = true;
  bool closed = false;
  // The window's icon, the banner across its top and its help topic.
  std::string Icon = "adv.ico";
  std::string banner = "confgra.bmp";
  int help_context = 262693;

  const std::vector<ExportFormat>& formats() const { return formats_; }
  // Seleccionar, Confirmar, Cerrar and Ayuda, in that order.
  static const std::vector<DialogButton>& buttons();

  void U11xpXLS();  // start
  // Confirm: completes the name, asks before replacing a file; true when
  // the dialog closes with the name and format handed back.
  bool U14xpXLS();
  void U12xpXLS();  // program name field shown or hidden
  // F4: the file dialog, when the file field had the focus last.
  void U13xpXLS(bool file_field_had_focus);
  // Closing without confirming hands back 40 blanks and the format received.
  void close();

 private:
  std::vector<ExportFormat> formats_;
};

// Runs the dialog modally (the binding's); without one the format stays
// empty, which exports nothing.
using ExportDialogRunner = std::function<void(CW549& dialog)>;
ExportDialogRunner set_export_dialog_runner(ExportDialogRunner runner);
// The dialog with the caller's file and format, both handed back.
void wexpxls(std::string& file, std::string& format);

}  // namespace brevant::xkernel
