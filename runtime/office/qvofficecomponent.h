// The office component behind the spreadsheet and word-processor wrappers:
// one headless LibreOffice for the run, started on first use and ended when
// the program ends, driven through its UNO interface by a small worker in
// the system's Python (python3-uno). The component talks to the worker over
// two pipes, one request and one answer per line. The worker starts the
// office and ends it with itself; it stands apart from the program's
// process group and watches the program (the end of its requests, the
// parent-death signal), so the office never outlives the program, however
// the program or its group ends. Its profile lies in a private folder named
// after the program's process id; a start removes those of programs that
// are gone.
//
// A document's macros run only when the document was read from a trusted
// folder, judged when it is opened (trusted_document in
// runtime/support/settings.h): its real path, every link resolved, lies in
// a folder that BREVANT_OFFICE_TRUSTED_DIRS lists (absolute folders without
// "..", not the root, separated by ":"; none by default; the programs
// refuse other entries at start), every folder from there down to it and
// the document itself are root's or the user's and closed to others, and it
// has no other link (a hard link's other name may lie anywhere). A new
// document from a template is judged by the template. The office's own
// libraries' macros ("app:") always run.
//
// LibreOffice that ends under the worker (killed, crashed) ends the worker
// too. One that ended (or a worker that died) while nothing was asked of it
// is started again by the next call, which is asked of the new office; one
// that ends in the middle of a call fails that call with its own error (5
// for a save, the file at its name as it was) or else 2, its text beginning
// "LibreOffice ended (killed or crashed)", and the next call starts a new
// office, as after a lost worker. Its documents are gone with it; their
// handles give 4. The locks (".~lock.<name>#") a dead office left beside
// its documents are removed: by its worker as it ends, by the next start
// (from the files its worker listed in the private folder), and at any
// open of a file whose lock names an office of this system's private
// folders that no process runs on any more.
// A call the office does not answer is waited for up to 5 minutes, then the
// office is ended (up to half a minute more) and the call gives 2.
// Every file the office saves (save, save as, the copies shown) is written
// into the run's private folder first and then takes its name whole: the
// file there stays as it was until the new one is complete, and a link at
// the name is replaced, never written through.
//
// Handles: whole numbers from 1, one per open document, never reused within
// a run (by an office started again either); 0 is no document.
// Error codes (the objects' `error`, 0 when the last operation succeeded):
//   1 LibreOffice or its UNO bridge could not be started
//   2 the worker was lost in the middle of a request, or LibreOffice ended
//     under it
//   3 a file could not be opened (missing folder, not a document of that kind)
//   4 no open document has that handle, or it is not of the object's kind
//   5 the document could not be saved (no file name, no filter for the type)
//   6 no sheet of that name, or a sheet name that cannot be used
//   7 a bad argument (row or column below 1, an unknown file type, a text
//     that is not UTF-8)
//   8 the document was opened read-only
//   9 the macro could not be run (no such macro, or it failed)
//  10 printing failed (no printer: none named so, or no default one)
//  11 not supported here (no spelling dictionary for the language)
//  12 the desktop could not show the document
//  13 the document's macros do not run: it does not lie in a trusted folder
// Files are written in the format their extension names (xls: Excel 97,
// xlsx, ods, csv and txt with the delimiter, pdf; doc, docx, odt, rtf, txt,
// html, pdf for text documents).
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace brevant {

inline constexpr int k_office_no_office = 1;
inline constexpr int k_office_lost = 2;
inline constexpr int k_office_open = 3;
inline constexpr int k_office_handle = 4;
inline constexpr int k_office_save = 5;
inline constexpr int k_office_sheet = 6;
inline constexpr int k_office_arg = 7;
inline constexpr int k_office_readonly = 8;
inline constexpr int k_office_macro = 9;
inline constexpr int k_office_print = 10;
inline constexpr int k_office_unsupported = 11;
inline constexpr int k_office_show = 12;
inline constexpr int k_office_untrusted = 13;

// The setting that lists the folders whose documents' macros may run.
inline constexpr const char* k_office_trusted_setting = "BREVANT_OFFICE_TRUSTED_DIRS";

// A cell's or a macro's value: empty, a number or a text.
using OfficeValue = std::variant<std::monostate, double, std::string>;

// The one LibreOffice of the run and its worker.
class OfficeProcess {
 public:
  static OfficeProcess& instance();
  ~OfficeProcess();
  // Sends a request (operation and arguments); the answer's values go to
  // `out`. 0, or the error code with its text in `text`.
  int call(const std::vector<std::string>& request, std::vector<std::string>& out, std::string& text);
  // Ends the worker and LibreOffice (the next call starts them again).
  void stop();
  // Starts them when they are not running: 0, or the error with its text.
  int ensure(std::string& text);
  bool running() const { return worker_ > 0; }
  // The folder of the run's private copies (shown and previewed documents).
  const std::string& private_dir() const { return dir_; }
  // The template the worker was last given ("" none): a new document is
  // read from it.
  const std::string& template_file() const { return template_; }
  void set_template_file(const std::string& file) { template_ = file; }

 private:
  OfficeProcess() = default;
  int start(std::string& text);
  // One request to the worker (call's one try).
  int send(const std::vector<std::string>& request, std::vector<std::string>& out, std::string& text);
  bool worker_alive() const;
  bool read_line(std::string& line);
  int worker_ = -1, to_ = -1, from_ = -1;
  long next_handle_ = 1;  // the first handle a new worker gives
  std::string buffer_, dir_, template_;
};

// What the spreadsheet and word-processor objects share: the last error,
// the message switch and the requests to the worker.
class OfficeObject {
 public:
  int error = 0;
  std::string error_text;
  int displaymessages = 0;
  OfficeValue macroreturnvalue;

  // Properties of the run-wide object (they apply to later opens).
  int set_readonly(int value);
  int set_template(const std::string& file);
  int set_displaymessages(int value);

  int close(long handle);
  int hide(long handle);
  // Stores a private copy and has the desktop's program show it.
  int show(long handle);
  int save(long handle);
  int clear(long handle);
  // Prints on the default printer (background 1: without waiting for the
  // printer to take it); with preview 1 the desktop's viewer shows a PDF of
  // it instead.
  int printout(long handle, int preview, int background = 0);
  // "Library.Module.Macro" of the document; "app:Library.Module.Macro" of
  // the office's own libraries (the user's and those LibreOffice ships). The
  // result goes to macroreturnvalue.
  int runmacro(long handle, const std::string& macro, const std::vector<OfficeValue>& arguments);
  // The document's file name ("" with the error for a bad handle).
  std::string document(long handle);

 protected:
  explicit OfficeObject(const char* kind) : kind_(kind) {}
  int request(const std::vector<std::string>& request, std::vector<std::string>* out = nullptr);
  // A save request (the worker's "save" or "saveas" with all its fields):
  // the office writes the document into a private file, which then takes
  // the document's name whole.
  int store(std::vector<std::string> request);
  // Shows the last error in a message box when messages are on; the error.
  int said();
  int open_document(const std::string& file, long& handle, const std::string& delimiter = "");
  const char* kind_;
};

class QvExcel : public OfficeObject {
 public:
  QvExcel() : OfficeObject("calc") {}
  int autofit = 0;
  std::string delimiter = ",";
  OfficeValue lastvalue;

  int set_autofit(int value);
  int set_delimiter(const std::string& value);
  // An existing file is opened (csv and txt with the delimiter); a missing
  // one is a new workbook, from the template when one is set, saved under
  // that name.
  int open(const std::string& file, long& handle);
  // Reads the cell into lastvalue.
  int get(long handle, int row, int column);
  // colour as 0xRRGGBB; size in points.
  int getformat(long handle, int row, int column, long& colour, std::string& font, double& size);
  // A text that begins with "=" is a formula.
  int put(long handle, int row, int column, const OfficeValue& value);
  // The range of height by width cells from (row, column): font colour
  // (-1 unchanged), font ("" unchanged), size (-1 unchanged).
  int putformat(long handle, int row, int column, int height, int width, long colour, const std::string& font,
                double size);
  // 0 empty, 1 number, 2 text, 3 formula.
  int type(long handle, int row, int column, int& type);
  int selectsheet(long handle, const std::string& sheet);
  int renamesheet(long handle, const std::string& name);

  // Beyond the wrappers, for the table export: one row of cells in one
  // request ("d" and "t" kinds are dates and date-times as day numbers),
  // bold cells, fitted columns, the sheets' names, a formula's text.
  struct Cell {
    char kind;  // 'e' empty (left as it is), 'n', 's', 'f', 'd', 't'
    std::string value;
  };
  int putrow(long handle, int row, int column, const std::vector<Cell>& cells);
  int bold(long handle, int row, int column, int height, int width, bool on);
  int fitcolumns(long handle, int first, int last);
  std::vector<std::string> sheets(long handle);
  std::string formula(long handle, int row, int column);
  // Stores the workbook under another name, in the format of its extension
  // or of the type given (xls, xlsx, ods, csv ...).
  int saveas(long handle, const std::string& file, const std::string& type = "");

  // A pilot table (a pivot table with its cache, refreshed from its source)
  // on a sheet of the workbook, over a range of another sheet whose first
  // row names the fields. What stood on the sheet from at_row down is
  // cleared first.
  struct PilotField {
    std::string name;
    int orientation = 0;  // 1 row, 2 column, 3 page, 4 data
    int function = -4157;  // data fields: -4157 sum, -4106 average, -4112 count, -4136 max, -4139 min
    bool subtotals = false, page_break = false, descending = false;
  };
  struct PilotSetting {
    std::string field;  // "data…" stands for the data area (number formats)
    int kind = 1;  // 1 number format, 2 caption, 3 alignment, 20 item caption, 21 item hidden,
                   // 22 field hidden, 23 blank line after each item
    std::string text, item;
    bool flag = false;
  };
  struct Pilot {
    std::string sheet, name, source;
    int first_row = 1, first_column = 1, last_row = 1, last_column = 1;
    int at_row = 1;
    int grand = 0;  // 1 column grand totals, 2 row grand totals, 3 both
    // Column widths fit the rows from this many above the data body down
    // (the whole table when it has fewer heading rows).
    int autofit_depth = 2;
    bool autoformat = false, freeze = false;
    std::vector<PilotField> fields;
    std::vector<PilotSetting> settings;
  };
  // Where the table landed: its first row and column, and those of its
  // data body.
  struct PilotPlace {
    int row = 0, column = 0, body_row = 0, body_column = 0;
  };
  int datapilot(long handle, const Pilot& pilot, PilotPlace* place = nullptr);
  // The current sheet's pilot tables, and one table's fields as
  // "name=orientation" (0 not placed).
  std::vector<std::string> datapilots(long handle);
  std::vector<std::string> datapilotfields(long handle, const std::string& name);
  // Refreshes every pilot table of the workbook from its source.
  int refresh(long handle);
  // Freezes the sheet's panes above row and left of column (the first
  // cell that scrolls; 1, 1 unfreezes). Workbooks saved as xlsx keep them.
  int freeze(long handle, const std::string& sheet, int row, int column);
};

class QvWord : public OfficeObject {
 public:
  QvWord() : OfficeObject("writer") {}
  // An existing file is opened; a missing one is a new document (from the
  // template when one is set) saved under that name.
  int open(const std::string& file, long& handle);
  // Replaces the text, or appends to it with append 1.
  int put(long handle, const std::string& text, int append);
  int get(long handle, std::string& text);
  // The number of replacements in `count`.
  int replace(long handle, const std::string& old_text, const std::string& new_text, int match_case, int whole_word,
              int* count = nullptr);
  // type: doc, docx, odt, rtf, txt, html, pdf. For txt, dos_text 1 writes
  // the DOS code page (850) and line_breaks 1 ends lines with CR LF.
  int saveas(long handle, const std::string& file, const std::string& type, int dos_text, int line_breaks);
  // The words the Spanish dictionary does not know, counted into `unknown`.
  int spellcheck(long handle, int* unknown = nullptr);
};

}  // namespace brevant
