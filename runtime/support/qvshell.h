// Shell helpers: starting programs with an argument list (never through a
// command line a shell would read, so no file name can become a command),
// opening, printing and exploring files with the desktop's handler, copying
// files, and the four-byte packing of whole numbers.
#pragma once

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
// ("?user=u&password=pw").
bool holds_secret_value(std::string_view value);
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

// Opens the file with its associated application: 1 when the file does not
// exist, else 0. With modal 1 the file is run as a program and waited for.
int Shell(const std::string& file, int modal = 0);
void OpenDocument(const std::string& file);
void ExploreFolder(const std::string& folder);
void PrintDocument(const std::string& file);
// Opens the file with its application; the desktop's handler offers the
// choice of one when none is associated.
void ShellDoc(const std::string& file);

// Copies source to target; 1, or 0 when the copy failed.
int QVCOPYFILE(const std::string& source, const std::string& target, int& qverror);
int QVCOPYFI(const std::string& source, const std::string& target, int& qverror);

// A number's four bytes, least significant first, and back.
std::string long2str(long number);
long str2long(const std::string& bytes);

}  // namespace brevant
