// Files and the operating system: whole-file reads and writes, copies and
// renames, the program's own temporary files, facts about the running
// program, the regional separators, opening documents, running programs,
// named pop-up menus and raw printing.
//
// Programs run with an argument vector, never through a shell, so no file
// name or argument can become a command. Temporary files live in a private
// folder of the user (mode 0700) and are created, not only named, so nobody
// else can place a file under a name the program is about to use.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/array.h"
#include "runtime/forms/periphery/qvreport.h"

namespace brevant {
class QVForm;
}

namespace brevant::xkernel {

// ---- files ----

// Creates (or replaces) the file with the text unchanged; the bytes written,
// 0 when the file cannot be created. The text goes to a new file that then
// takes the name, so a link or another user's file planted at the name is
// replaced, never written through.
long WriteFileFromString(const std::string& path, const std::string& text);
// The whole file; "" when it cannot be read.
std::string ReadStringfromFile(const std::string& path);
// 1 when the copy failed in any way, else 0.
int copyfile(const std::string& source, const std::string& target);
// Renames the file to the same name with its extension (the part after the
// last "." of the file name) replaced by "bak". 1 when it was renamed; 0 when
// the source is missing or a file of the new name exists already (that file
// is left untouched).
int xrename(const std::string& file);
// True for an existing file whose name ends in ".rtf" (lower case exactly);
// a name without a folder is completed with the current folder and handed
// back completed.
bool ChkParms(std::string& file);
// The files (not hidden, not folders) of the pattern's folder whose names
// match its last part ("*.txt", "datos?.dbf"), sorted by name: row n of the
// array holds name, size, date and time (hh:mm:ss). The number of files.
long xadir(const std::string& pattern, const ArrayRef& rows);

// ---- temporary files ----

// The user's private temporary folder, with a final "/": $XDG_RUNTIME_DIR/
// brevant when that is usable, else <temp>/brevant-<uid>. Created with mode
// 0700; a folder that is not the user's own or is open to others is not
// used: then a new private folder <temp>/brevant-<uid>-XXXXXX is made (once
// for the run) and the status line says why. "" only when none can be made.
std::string getTempDir();
// The running program's file name without folder and extension, in lower case.
std::string getprogramname();
// The program name of a path (the part after the last "/" or "\", up to its
// last ".").
std::string program_name_of(const std::string& path);
// Creates a new empty file "<program>-temp-NNN.<ext>" (NNN from 001 to 100)
// in the temporary folder and gives its full name; "" when none of the 100
// can be created. The program's earlier temporary files are removed first.
std::string getTempFile(const std::string& extension);
// Creates a new empty file "<program>-<kind>-NNN.<ext>" in the temporary
// folder without cleaning anything: for files the user keeps working on
// after the call (a workbook opened for them). "" when none can be made.
std::string create_private_file(const std::string& kind, const std::string& extension);
// Removes the program's own temporary files (regular files of the user whose
// names begin with "<program>-temp-") from the temporary folder; files that
// cannot be removed stay.
void cleanTempFiles();

// ---- running program and system ----

// The version compiled into the program.
std::string xGetVersion();
// The program file's last-modified date dd/mm/yyyy and time hh:mm:ss; "" when
// the file is not found.
std::string xGetExeDate();
// A 1-row, 5-column array with the program file's name, size, date, time
// and attributes.
ArrayRef xdir();
// The locale's monetary decimal and thousands separators without blanks; ","
// and "." when it gives none.
void regionalSettings(std::string& decimal_mark, std::string& thousands_mark);
// The first open form, in the order the forms were opened, whose Tag begins
// with `tag` (capitals count; an empty text matches the first form); null
// when none does.
QVForm* findFormByTag(const std::string& tag);

// ---- programs and shell ----

// Opens a document with the desktop's program for its type, without waiting:
// 1 when the file is a document it passed on, 0 when it does not exist or
// is something that would run (an executable, a script, a desktop entry).
int xShellOpen(const std::string& file);
// Runs the program of argv[0] (looked up in PATH) with the arguments as they
// are and waits for it: its exit status, -1 when it could not be started.
int xrun(const std::vector<std::string>& argv);

// Named pop-up menus: the program registers a builder per name, and xPopUp
// runs the one of the trimmed name (capitals ignored). False when no builder
// has that name.
void register_popup(const std::string& name, std::function<void()> builder);
bool xPopUp(const std::string& name);

// ---- printing ----

// Where print jobs go: a runner of argument vectors ("lp", ...). Tests
// install one that records the jobs; gives back the previous one.
using ProgramRunner = std::function<int(const std::vector<std::string>&)>;
ProgramRunner set_print_runner(ProgramRunner runner);
// Chooses the printer for xxprint: the printer's name, "" for the default
// destination, or false (nullopt) when the user gave up.
using PrinterChooser = std::function<std::optional<std::string>()>;
PrinterChooser set_printer_chooser(PrinterChooser chooser);
// Prints a text on a printer the user chooses (the toolkit's printing, when
// a binding installs one); false when the user gave up. Without one, xxprint
// asks the printer chooser and hands the text to lp.
using TextPrinter = std::function<bool(const std::string& text)>;
TextPrinter set_text_printer(TextPrinter printer);
// The text to the default printer raw, past the driver's formatting.
// True when the job was handed to the spooler.
bool lpr(const std::string& text);
// The text, after a line end, to the printer the user chooses; nothing is
// printed when the user gives up.
bool xxprint(const std::string& text);

// The document name and format number of the report being printed: an empty
// name is "dummy"; a format beginning with "RTF" is 1, any other (and none)
// 0, the report runtime's own. The report's print object (its `qvprnobj`,
// on its device handle `qvhdc`), when there is one, is handed the name and
// then the format number.
struct OutputDocument {
  std::string name;
  int format = 0;
};
OutputDocument outputfile(const std::string& name = "", const std::string& format = "",
                          QVPrintObject* qvprnobj = nullptr, long qvhdc = 0);

}  // namespace brevant::xkernel
