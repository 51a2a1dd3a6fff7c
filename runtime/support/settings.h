// Installation settings: an environment variable of the same name wins over
// the settings file. The file is the one named by BREVANT_SETTINGS (a path
// from "/"), else /etc/brevant/brevant.conf; lines "NAME = value", a line beginning with "#"
// is a comment (a "#" after a value is part of it); a byte-order mark in
// front is skipped. A value loses its
// leading and trailing blanks, from the file and from the environment.
// Values of secrets are never logged or shown.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brevant {

// A setting whose value can't be used; the message names the setting.
struct SettingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::optional<std::string> setting(const std::string& name);
std::string setting(const std::string& name, const std::string& fallback);
// A whole number; `fallback` when the setting is missing. A value that is
// not a whole number (an empty one among them), or is below `minimum`,
// throws SettingError.
long setting_number(const std::string& name, long fallback, long minimum = 0);
// The settings more than one layer reads, each with its default kept here
// once: how long a held row is waited for (BREVANT_LOCK_WAIT_SECONDS, 300)
// and how long a statement may run (BREVANT_QUERY_TIMEOUT_SECONDS, 120).
long lock_wait_seconds();
// How long the daemon's first look at a document, and each of its steps
// outside a document, waits for a held row (BREVANT_LOCK_TRY_SECONDS, 2).
long lock_try_seconds();
long query_timeout_seconds();
// Every problem with the settings the programs read as numbers, a
// BREVANT_SETTINGS that is empty or no path from "/", a settings file it
// names that can't be read, each line of the file that is no setting (no
// "=") and each name it gives twice, the workstation's name (one given
// empty among them) and the trusted folders, one message each; empty when
// all is well. Programs check this at start.
std::vector<std::string> settings_problems();
// Each entry of BREVANT_OFFICE_TRUSTED_DIRS that is no folder to trust: one
// that is not absolute, holds "..", or is the root; or a folder reached
// through a folder or a link that is another user's, or that others can
// write in (a sticky folder of root's or the user's holding it is allowed,
// as for the settings file); or a folder that is itself, or holds a folder
// that is, neither root's nor the user's, or that its group or others can
// write in, shared or not. A folder that is not there is none of these.
// Part of settings_problems().
std::vector<std::string> trusted_folders_problems();
// Whether the macros of the document at `path` may run, judged when it is
// opened: its real path (every link resolved) lies in a folder
// BREVANT_OFFICE_TRUSTED_DIRS lists that is one to trust (as above, but for
// the folders below it), every folder on the way to it is safe as for the
// settings file, those from the trusted folder down are root's or the
// user's and closed to others, and the document itself is a regular file
// of root's or the user's, closed to others, with no other name (a hard
// link). `real` is that path when they may, else "" and `refused` says why.
struct TrustedDocument {
  std::string real, refused;
};
TrustedDocument trusted_document(const std::string& path);
// Why the settings file is not used at all, "" when it is (as ssh treats
// its files): walked name by name from "/", through every link, a folder
// on the way belongs neither to the user running the program nor to root,
// or can be written by its group or others (unless it is sticky and the
// entry it holds is root's or the user's: nobody else can move that), or a
// link on the way is another user's; the file is not a regular file,
// belongs neither to that user nor to root, or its group or others can
// write it; others can read it while it holds a secret or a name that is no
// setting; or it is the default file and it is there but this user can't
// read it, or it is a link to nothing.
std::string settings_file_refused();
// Why a file others must not be able to replace (an SQLite database) is
// not safe at `path`, judged as the settings file's folders are and in the
// same words, `noun` naming it ("el archivo de la base de datos"): walked
// name by name from "/", through every link, a folder on the way that
// others can write without the sticky bit (a folder its group may write is
// allowed: a database may be a group's), or the file itself writable by
// others; a file not there by the folder it would be made in. "" when it
// is safe, or when the path can't be walked to its end (a missing folder is
// told otherwise).
std::string replaceable_file_problem(const std::string& path, const std::string& noun);
// The names of the settings file that are no setting of the programs, one
// line each (they are ignored).
std::vector<std::string> settings_warnings();
// The programs' exit codes for settings: bad ones (settings_problems()),
// and a settings file that is refused.
inline constexpr int k_exit_bad_settings = 2;
// The width of a workstation name (BREVANT_WORKSTATION): LOGIN.LogiWkSt,
// the key of its row.
inline constexpr size_t k_workstation_width = 10;
inline constexpr int k_exit_settings_file = 9;
// The check each program makes at start, on stderr as "program: ...": a
// refused settings file (k_exit_settings_file), then the warnings, then each
// of settings_problems() (k_exit_bad_settings); 0 when the program may go on.
int settings_check(const char* program);
// settings_check(program) == 0.
bool settings_usable(const char* program);
// Forgets the cached settings file (tests change it).
void reload_settings();

}  // namespace brevant
