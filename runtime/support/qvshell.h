// Shell helpers: starting programs with an argument list (never through a
// command line a shell would read, so no file name can become a command),
// opening, printing and exploring files with the desktop's handler, copying
// files, and the four-byte packing of whole numbers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevant {

// An environment variable that holds a secret, by its name (the one list of
// them): the system's own BREVANT_CONNECT (it may carry a password) and its
// BREVANT_ settings ending in _IV; PostgreSQL's PGPASSFILE, which libpq and
// psqlODBC read; any name with a word (between "_" or other signs) that is
// or ends in PASS, PASSWD, PASSWORD, SECRET, TOKEN or KEY, any with PWD as
// a word after another, and any holding PASSWORD, PASSWD, SECRET, TOKEN,
// PASSPHRASE or CREDENTIAL anywhere (in any case).
bool is_secret_setting(std::string_view name);
// A value that holds a password, whatever its name: a URL with one in its
// login, as curl or libpq reads it ("postgres://u:pw@db/x", a "#" or "?"
// in the password too), or a "KEY=value" whose key is a secret's name by
// the rule above, or PWD: a connection string's ("...;UID=u;PWD=pw",
// "Password=pw"), libpq's options ("host=db password=pw") or a URL's query
// ("?user=u&password=pw"), the key read with its "%XX" escapes decoded, as
// a URL's reader reads it ("?%70assword=pw", "?sslpassw%6Frd=pw").
bool holds_secret_value(std::string_view value);
// A value that holds a URL with a password, by the same reading: in its
// login, or among its query's parameters.
bool holds_url_password(std::string_view value);
// This process's environment ("NAME=value") without the system's secrets:
// the environment of every program the system starts, so that no helper,
// viewer or office program inherits a password or a key. Left out besides:
// BREVANT_DSN (it may hold a whole connection string), and every variable
// whose value holds a password (above), except a proxy's (a name ending in
// _PROXY, any case) whose only password is its URL's login's: it is kept
// with the password taken out ("http://u@proxy:3128").
std::vector<std::string> environment_without_secrets();

// Starts argv[0] (looked up in PATH) with the arguments as they are, in the
// environment without secrets, and waits for it to end. The exit status, or -1 when it could not be started
// or ended by a signal.
int QVShellModal(const std::vector<std::string>& argv);
// Starts it without waiting; false when it could not be started.
bool qv_spawn_detached(const std::vector<std::string>& argv);
// Starts it as a child the caller waits for itself (its process id in
// `pid`), in a process group of its own whose id is that process id;
// quiet: its standard input and output are /dev/null.
bool qv_spawn(const std::vector<std::string>& argv, int& pid, bool quiet = true);
// Starts it with its standard input and output joined to pipes: the caller
// writes to `to_child` and reads `from_child` (both close on exec). With
// own_group the child leads a process group of its own, so that a signal to
// the caller's group does not reach it.
bool qv_spawn_piped(const std::vector<std::string>& argv, int& pid, int& to_child, int& from_child,
                    bool own_group = false);

// A path as it is handed to a program as the file to work on: one beginning
// with "-" is named from the current folder ("./-e"), so that the program
// opens that file rather than take the name for an option of its own.
std::string qv_file_argument(const std::string& path);

// The openers below hand the file to xdg-open as qv_file_argument names it.
// Opens the file with its associated application: 1 when the file does not
// exist, else 0. With modal 1 the file is run as a program and waited for.
int Shell(const std::string& file, int modal = 0);
void OpenDocument(const std::string& file);
void ExploreFolder(const std::string& folder);
void PrintDocument(const std::string& file);
// Opens the file with its application. When the desktop has none for it
// (xdg-open answers 3, no method for it, or 4, its opener failed, or is not
// there), the Open With dialog offers the programs the desktop knows; the
// file is opened with the one chosen, and nothing runs on a cancel.
void ShellDoc(const std::string& file);

// A program the desktop knows: an application entry (a ".desktop" file of a
// data folder's "applications"), by its desktop id ("gedit.desktop",
// "kde-okular.desktop" for kde/okular.desktop), name and command line.
struct DesktopProgram {
  std::string id;
  std::string name;
  std::string exec;  // its Exec, field codes and quotes as written
};
// The application entries of $XDG_DATA_HOME (else ~/.local/share) and then
// of $XDG_DATA_DIRS (else /usr/local/share:/usr/share), by name; an id found
// twice is the first folder's. Left out: an entry that is no Application,
// has no Exec, is hidden (which hides its id in the later folders too) or
// not shown (NoDisplay), and one whose TryExec program is not there.
std::vector<DesktopProgram> desktop_programs();
// The arguments that open `file` with a command line written as a desktop
// entry's Exec (arguments split at blanks, quoted with "…" and backslash
// escapes): %f, %F, %u and %U give the file, %% a "%", the other field codes
// nothing; without a file code the file comes last. Empty for an empty
// command or an unclosed quote.
std::vector<std::string> command_for_file(const std::string& exec, const std::string& file);

// The Open With dialog: given the file and the programs, it answers the
// command line to open the file with (a program's Exec, or one the operator
// typed), or nothing when cancelled. Without one installed (no window to
// show it in) nothing is chosen. Gives back the one it replaces.
using OpenWithDialog =
    std::function<std::optional<std::string>(const std::string& file, const std::vector<DesktopProgram>& programs)>;
OpenWithDialog set_open_with_dialog(OpenWithDialog dialog);

// Copies source to target; 1, or 0 when the copy failed.
int QVCOPYFILE(const std::string& source, const std::string& target, int& qverror);
int QVCOPYFI(const std::string& source, const std::string& target, int& qverror);

// A number's four bytes, least significant first, and back.
std::string long2str(long number);
long str2long(const std::string& bytes);

}  // namespace brevant
