// Files, temporary files, programs and printing on std::filesystem and
// argument vectors.
#include "library/files.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "library/text.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvform.h"
#include "runtime/support/operator.h"
#include "runtime/support/private_files.h"
#include "runtime/support/qvshell.h"

#ifndef BREVANT_VERSION
#define BREVANT_VERSION ""
#endif

namespace brevant::xkernel {

namespace fs = std::filesystem;

namespace {

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which bytes above 127 give where char is signed.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Local date and time of a file's last change.
DateTime modified(const fs::path& p, std::error_code& ec) {
  // ec is written only on failure and never cleared, so a caller that tests it must pass in a
  // clean one.
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) {
    ec = std::error_code(errno, std::generic_category());
    return {};
  }
  std::tm tm{};
  localtime_r(&st.st_mtime, &tm);
  // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2 and becomes
  // 2024 and 3.
  return DateTime(Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string hms(const DateTime& t) {
  return two_digits(t.hour) + ":" + two_digits(t.minute) + ":" + two_digits(t.second);
}

std::string exe_path() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

// The folder made in place of a refused one, for the rest of the run.
std::string& made_folder() {
  static std::string dir;
  return dir;
}

// Must match the start of the names create_private_file builds for the kind "temp"; otherwise
// cleanTempFiles would no longer find them.
std::string temp_prefix() { return getprogramname() + "-temp-"; }

ProgramRunner& print_runner() {
  static ProgramRunner r = [](const std::vector<std::string>& argv) { return QVShellModal(argv); };
  return r;
}

PrinterChooser& printer_chooser() {
  // The default answers with an empty name, which xxprint takes as "no particular printer". An
  // empty optional would cancel the print instead.
  static PrinterChooser c = [] { return std::optional<std::string>(std::string()); };
  return c;
}

TextPrinter& text_printer() {
  static TextPrinter p;
  return p;
}

std::map<std::string, std::function<void()>>& popups() {
  static std::map<std::string, std::function<void()>> m;
  return m;
}

// Sends a file of the text to lp with the given options; the file is removed
// after the spooler took it.
bool spool(const std::string& text, std::vector<std::string> argv) {
  std::string file = getTempFile("prn");
  if (file.empty() || WriteFileFromString(file, text) != static_cast<long>(text.size())) return false;
  // Ends the options, so lp takes what follows as a file name.
  argv.push_back("--");
  argv.push_back(file);
  int rc = print_runner()(argv);
  std::error_code ec;
  fs::remove(file, ec);
  return rc == 0;
}

}  // namespace

// Returns the number of bytes written. Since 0 means failure but is also the result for an empty
// text, callers compare with the text's size.
long WriteFileFromString(const std::string& path, const std::string& text) {
  return replace_file(path, text, 0666) ? static_cast<long>(text.size()) : 0;
}

// A file that cannot be opened and an empty one both give an empty string. Binary mode keeps the
// bytes as they are.
std::string ReadStringfromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns 0 on success and 1 on failure, the reverse of xrename.
int copyfile(const std::string& source, const std::string& target) {
  std::error_code ec;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  return ec ? 1 : 0;
}

int xrename(const std::string& file) {
  fs::path from(file);
  std::error_code ec;
  if (!fs::exists(from, ec)) return 0;
  fs::path to = from;
  // Replaces the last extension or adds one: "a.rtf" and "a" both become "a.bak". For a name
  // already ending in .bak both paths are equal, so link() fails and the result is 0.
  to.replace_extension(".bak");
  // link() refuses an existing target, so a .bak already there stays as it
  // was; only then is the old name removed.
  if (::link(from.c_str(), to.c_str()) != 0) return 0;
  // If the old name cannot be removed, the new link is taken back, so the file is left under its
  // old name only.
  if (::unlink(from.c_str()) != 0) {
    ::unlink(to.c_str());
    return 0;
  }
  return 1;
}

bool ChkParms(std::string& file) {
  // The size test comes first because size() - 4 would wrap around for shorter names. The match is
  // case-sensitive: "a.RTF" is refused.
  if (file.size() < 4 || file.compare(file.size() - 4, 4, ".rtf") != 0) return false;
  if (file.find('/') == std::string::npos) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return false;
    // Writes the full path back to the caller, even if the file then proves not to exist. A name
    // containing a slash is left as given, relative or not.
    file = (cwd / file).string();
  }
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

// Fills one row per match, counted from 1, with name, size, date and time, and returns the number
// of matches. Wildcards work only in the last path component. A folder that cannot be read gives
// 0.
long xadir(const std::string& pattern, const ArrayRef& rows) {
  fs::path p(pattern);
  fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::string glob = p.filename().string();
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code fec;
    if (!e.is_regular_file(fec)) continue;
    if (::fnmatch(glob.c_str(), name.c_str(), 0) == 0) found.push_back(e.path());
  }
  // Directory iteration has no defined order; sorting makes the row numbers repeatable.
  std::sort(found.begin(), found.end());
  long n = 0;
  for (const fs::path& f : found) {
    std::error_code fec;
    auto size = fs::file_size(f, fec);
    DateTime t = modified(f, fec);
    ++n;
    rows->assign(n, {Value(f.filename().string()), Value(static_cast<long long>(size)), Value(t.date), Value(hms(t))});
  }
  return n;
}

// The result ends in a slash so that callers can append a file name directly; it is empty when no
// folder can be had.
std::string getTempDir() {
  std::vector<fs::path> candidates;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) candidates.push_back(fs::path(run) / "brevant");
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  fs::path shared = tmp / ("brevant-" + std::to_string(::geteuid()));
  candidates.push_back(shared);
  std::string why;
  for (const fs::path& dir : candidates) {
    // own_folder returns an empty string for an accepted folder and otherwise the reason. After
    // the loop, why holds the reason for the last candidate, the shared folder, which is the one
    // named in the status message.
    why = own_folder(dir.string(), 077);
    if (why.empty()) return dir.string() + "/";
  }
  // The usual folder in the shared temporary folder is refused (another
  // user may have planted it): a new one of the program's own is made
  // beside it, once for the run, and the user is told why.
  std::string& made = made_folder();
  // The folder made earlier is checked again on each call, and replaced if it is refused or the
  // temporary folder has changed.
  if (!made.empty() && fs::path(made).parent_path() == tmp && own_folder(made, 077).empty()) return made + "/";
  std::string name = shared.string() + "-XXXXXX";
  // mkdtemp overwrites the six X in place, so name holds the real path afterwards.
  if (!::mkdtemp(name.data())) return "";
  made = name;
  op().status("La carpeta temporal " + shared.string() + " no se usa (" + why + "); se usa " + made);
  return made + "/";
}

std::string program_name_of(const std::string& path) {
  std::string p = path;
  size_t slash = p.find_last_of("/\\");
  if (slash != std::string::npos) p = p.substr(slash + 1);
  size_t dot = p.rfind('.');
  // A dot in first position does not start an extension, so ".profile" stays whole. Only the last
  // extension goes: "/opt/Ventas.v2.exe" gives "ventas.v2".
  if (dot != std::string::npos && dot > 0) p = p.substr(0, dot);
  return lower(p);
}

std::string getprogramname() { return program_name_of(exe_path()); }

// Creates an empty file and returns its path, such as "ventas-temp-001.prn" inside the folder for
// program "ventas", kind "temp" and extension "prn". The caller must remove it, unless its kind is
// "temp", which cleanTempFiles also sweeps.
std::string create_private_file(const std::string& kind, const std::string& extension) {
  std::string dir = getTempDir();
  if (dir.empty()) return "";
  std::string base = dir + getprogramname() + "-" + kind + "-";
  for (int i = 1; i <= 100; ++i) {
    // Room for three digits and the terminator; a loop limit above 999 would need more.
    char num[4];
    std::snprintf(num, sizeof num, "%03d", i);
    std::string name = base + num + "." + extension;
    // O_EXCL makes the test for an existing name and the creation one step, so two processes
    // cannot get the same file. Any failure, not just a taken name, moves on to the next number.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
  }
  return "";
}

// Each call first deletes the earlier temporary files, so a path from a previous call must no
// longer be needed. Files needed side by side should come from create_private_file with another
// kind.
std::string getTempFile(const std::string& extension) {
  cleanTempFiles();
  return create_private_file("temp", extension);
}

void cleanTempFiles() {
  std::string dir = getTempDir();
  if (dir.empty()) return;
  std::string prefix = temp_prefix();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st {};
    // lstat looks at the entry itself, so symbolic links are skipped, as are folders and files of
    // other users.
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    std::error_code rec;
    fs::remove(e.path(), rec);
  }
}

std::string xGetVersion() { return BREVANT_VERSION; }

std::string xGetExeDate() {
  std::error_code ec;
  DateTime t = modified(exe_path(), ec);
  if (ec) return "";
  return date_dmy(t.date) + " " + hms(t);
}

ArrayRef xdir() {
  ArrayRef a = xarray(1, 5);
  fs::path exe = exe_path();
  std::error_code ec;
  auto size = fs::file_size(exe, ec);
  if (ec) return a;
  DateTime t = modified(exe, ec);
  struct stat st {};
  // "R" means the owner has no write permission; everything else, including a failed stat, gives
  // "A".
  std::string attributes = (::stat(exe.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) ? "R" : "A";
  a->assign(1, {Value(exe.filename().string()), Value(static_cast<long long>(size)), Value(t.date), Value(hms(t)),
                Value(attributes)});
  return a;
}

void regionalSettings(std::string& decimal_mark, std::string& thousands_mark) {
  auto no_blanks = [](std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
    // Keeps at most four bytes, not characters.
    return s.substr(0, 4);
  };
  std::string dec, thou;
  // A separate locale object reads the user's environment without changing the program's global
  // locale. The strings are copied before it is freed, since they belong to it.
  if (locale_t loc = ::newlocale(LC_MONETARY_MASK, "", nullptr)) {
    dec = no_blanks(::nl_langinfo_l(MON_DECIMAL_POINT, loc));
    thou = no_blanks(::nl_langinfo_l(MON_THOUSANDS_SEP, loc));
    ::freelocale(loc);
  }
  // The fallbacks also apply when only blanks were found: a thousands mark that is a plain space
  // becomes ".".
  decimal_mark = dec.empty() ? "," : dec;
  thousands_mark = thou.empty() ? "." : thou;
}

// Matches by prefix, so "cli" finds a form tagged "clientes". The first match in the application's
// list wins, and an empty tag matches the first form not released.
QVForm* findFormByTag(const std::string& tag) {
  for (QVForm* form : QVApplication::get().forms)
    if (!form->released && form->Tag.compare(0, tag.size(), tag) == 0) return form;
  return nullptr;
}

int xShellOpen(const std::string& file) {
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  // Nothing that would run: no execute bit, no desktop entry or script.
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return 0;
  static const char* const k_runnable[] = {"desktop", "sh", "bash", "py", "pl", "rb", "jar", "exe", "bat", "cmd",
                                           "com", "run", "appimage", "bin", "so", "deb", "msi", "ps1", "vbs"};
  // Brought to the list's form, lower case without the dot: "run.SH" gives "sh".
  std::string ext = lower(fs::path(file).extension().string());
  if (!ext.empty()) ext.erase(0, 1);
  for (const char* r : k_runnable)
    if (ext == r) return 0;
  std::string head = ReadStringfromFile(file).substr(0, 4);
  // Checks the content too, for programs under a harmless name. The literal is split because E is
  // a hex digit and would otherwise be read as part of the \x7f escape.
  if (head.rfind("#!", 0) == 0 || head == "\x7f" "ELF") return 0;
  return qv_spawn_detached({"xdg-open", qv_file_argument(file)}) ? 1 : 0;
}

int xrun(const std::vector<std::string>& argv) { return QVShellModal(argv); }

void register_popup(const std::string& name, std::function<void()> builder) {
  // Names are trimmed and lowercased here and in xPopUp, so both must change together. Registering
  // a name again replaces its builder.
  popups()[lower(trim_blanks(name))] = std::move(builder);
}

bool xPopUp(const std::string& name) {
  auto it = popups().find(lower(trim_blanks(name)));
  if (it == popups().end() || !it->second) return false;
  it->second();
  return true;
}

// Returns the runner that was replaced, so a caller can put it back later; the other two setters
// do the same.
ProgramRunner set_print_runner(ProgramRunner runner) { return std::exchange(print_runner(), std::move(runner)); }

PrinterChooser set_printer_chooser(PrinterChooser chooser) {
  return std::exchange(printer_chooser(), std::move(chooser));
}

// Bypasses both the text printer and the printer chooser, and adds no leading line break, unlike
// xxprint.
bool lpr(const std::string& text) { return spool(text, {"lp", "-s", "-o", "raw"}); }

TextPrinter set_text_printer(TextPrinter printer) { return std::exchange(text_printer(), std::move(printer)); }

bool xxprint(const std::string& text) {
  // An installed text printer takes the whole job: the chooser is not asked and no file is
  // written.
  if (text_printer()) return text_printer()("\r\n" + text);
  std::optional<std::string> printer = printer_chooser()();
  if (!printer) return false;
  std::vector<std::string> argv{"lp", "-s"};
  // Without -d, lp picks its default destination.
  if (!printer->empty()) {
    argv.push_back("-d");
    argv.push_back(*printer);
  }
  return spool("\r\n" + text, argv);
}

OutputDocument outputfile(const std::string& name, const std::string& format, QVPrintObject* qvprnobj,
                          long qvhdc) {
  OutputDocument doc;
  doc.name = name.empty() ? "dummy" : name;
  std::string f = upper(format.empty() ? std::string("QVR") : format);
  // Only the start counts, in any case: "rtf" and "RTF2" give 1, everything else gives 0,
  // including the "QVR" used for an empty format.
  doc.format = f.rfind("RTF", 0) == 0 ? 1 : 0;
  if (qvprnobj) {
    qvprnobj->QvSetDocName(qvhdc, doc.name);
    qvprnobj->QvSetDocFormat(qvhdc, doc.format);
  }
  return doc;
}

}  // namespace brevant::xkernel
