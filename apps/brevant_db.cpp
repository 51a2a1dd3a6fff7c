// brevant-db: maintenance of the configured data store.
//   brevant-db create   creates every table of the schema that is not there yet
//   brevant-db sample   loads a small sample of master data and queued till documents
//   brevant-db requeue TYPE NUMBER   a refused queued document back in the queue
//   brevant-db release WORKSTATION   a daemon's registration given back
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "daemon/cycle.h"
#include "daemon/registration.h"
#include "daemon/sample/sample_data.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/data/sqlite_name.h"
#include "runtime/data/statement.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace {

const std::string k_watch_minutes = std::to_string(brevant::k_daemon_watch_minutes);

const std::string k_usage =
    "usage: brevant-db create|sample|requeue TYPE NUMBER|release WORKSTATION\n"
    "  create   creates every table of the schema on the data store (existing tables are left as they are,\n"
    "           and the columns they lack are named)\n"
    "  sample   loads a small sample of master data and queued till documents (after create)\n"
    "  requeue  puts the refused queued document TYPE NUMBER (status -6) back in the queue (status 0)\n"
    "  release  gives back the daemon's registration (user 666) of the LOGIN row WORKSTATION\n"
    "The data store is BREVANT_CONNECT (an ODBC connection string) or the data source BREVANT_DSN.\n"
    "A new SQLite file is the user's own (0600), or readable by the group BREVANT_DB_GROUP names (0640).\n"
    "Exit codes:\n"
    "  0  done\n"
    "  1  requeue, release: no such refused document or registration (nothing changed); sample: the data\n"
    "     store lacks the system's tables (run brevant-db create first)\n"
    "  2  bad arguments or a setting that can't be used\n"
    "  3  release: a daemon runs (it holds the registration, or its heartbeat is less than " +
    k_watch_minutes + " minutes old); create: another create is making the new SQLite file (it is left to\n"
    "     that one)\n"
    "  5  a fault of the server or the schema, a database that can't be read (no file of a database, a\n"
    "     full disk); create: a new database that can't be made whole (a full disk, the file-size limit)\n"
    "     is removed\n"
    "  8  the connect was refused for a setting to mend (data source, driver, database, login, TLS, SQLite\n"
    "     file or folder)\n"
    "  9  the settings file is not safe, or others could replace the SQLite database file; create: the\n"
    "     database path is a symbolic link\n";

int usage() {
  std::fputs(k_usage.c_str(), stderr);
  return 2;
}

// The sample goes into the system's tables only: on a store without them it
// would stop at its first insert with the driver's words.
bool has_the_tables() {
  std::vector<std::string> missing = brevant::missing_tables(brevant::schema_files());
  if (missing.empty()) return true;
  std::string some;
  for (size_t i = 0; i < missing.size() && i < 3; ++i) some += (i ? ", " : "") + missing[i];
  std::fprintf(stderr,
               "brevant-db: the data store lacks %zu of the system's tables (%s%s); "
               "run brevant-db create first\n",
               missing.size(), some.c_str(), missing.size() > 3 ? ", ..." : "");
  return false;
}

// The group a new SQLite database is shared with for reading; nullopt
// when the setting names none. A name that is no group stops the command.
bool database_group(std::optional<gid_t>& gid) {
  std::string name = brevant::qv_trim(brevant::setting("BREVANT_DB_GROUP", ""));
  if (name.empty()) return true;
  struct group* g = ::getgrnam(name.c_str());
  if (!g) {
    std::fprintf(stderr, "brevant-db: BREVANT_DB_GROUP names no group of this system: %s\n", name.c_str());
    return false;
  }
  // A group the user is not in can't be given the file (only root may):
  // the database would be made with another group than the one named.
  std::vector<gid_t> mine(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)) + 1);
  mine.resize(static_cast<size_t>(std::max(::getgroups(static_cast<int>(mine.size()), mine.data()), 0)));
  if (::geteuid() != 0 && g->gr_gid != ::getegid() && std::find(mine.begin(), mine.end(), g->gr_gid) == mine.end()) {
    std::fprintf(stderr,
                 "brevant-db: BREVANT_DB_GROUP names the group %s, which the user running the command (uid %u) is "
                 "not in: run it as a member of that group, or name another\n",
                 name.c_str(), static_cast<unsigned>(::geteuid()));
    return false;
  }
  gid = g->gr_gid;
  return true;
}

// The files of a database made now (no table was there before) go to the
// group: the database, its WAL and its shared memory, which SQLite makes
// with the database's own mode.
void share_with_group(gid_t gid) {
  int kind = 0;
  if (brevant::QV_DB_GetDBMS(brevant::hconn_default, kind) != 1 || kind != brevant::k_dbms_sqlite) return;
  static const brevant::StatementDef files = {"XDBLST", "PRAGMA database_list",
                                              {brevant::b_long(9), brevant::b_char(30), brevant::b_char(4000)}, {}};
  brevant::Statement list(files, "BREVANT-DB");
  for (int rc = list.fetch_first(); rc == 0; rc = list.fetch_next()) {
    std::string path = brevant::qv_rtrim(list.s(3));
    if (brevant::qv_rtrim(list.s(2)) != "main" || path.empty()) continue;
    for (const char* ext : {"", "-wal", "-shm"}) {
      std::string f = path + ext;
      if (::chown(f.c_str(), static_cast<uid_t>(-1), gid) != 0 && ext[0] == '\0')
        std::fprintf(stderr, "brevant-db: the group of %s could not be set\n", f.c_str());
    }
  }
  list.closable();
}

// The SQLite file a connection string names (the file of a "file:" URI, as
// SQLite reads it); "" for another driver, and for a database kept nowhere
// or a URI SQLite would not read, which the connect refuses.
std::string sqlite_database_named() {
  const brevant::DataStoreSettings st = brevant::data_store_settings();
  const std::string cs = st.dsn.find('=') != std::string::npos ? st.dsn : "DSN=" + st.dsn;
  if (!brevant::odbc_sqlite_driver(brevant::odbc_attribute(cs, "Driver"))) return "";
  return brevant::sqlite_name(brevant::odbc_attribute(cs, "Database")).file;
}

// The SQLite file the schema command would make is never reached through
// a symbolic link (a dangling one would have the file made where it points).
bool database_file_no_link() {
  const std::string file = sqlite_database_named();
  struct stat s {};
  if (file.empty() || ::lstat(file.c_str(), &s) != 0 || !S_ISLNK(s.st_mode)) return true;
  std::fprintf(stderr,
               "brevant-db: the database file %s is a symbolic link: nothing is created through it; remove the link "
               "(rm '%s') or name the file itself\n",
               brevant::qv_visible(file).c_str(), brevant::qv_visible(file).c_str());
  return false;
}

// The new SQLite file the schema command makes, by itself and exclusively,
// before the driver opens it, so that the file it may remove is known to be
// its own: made under a name of its own (O_CREAT|O_EXCL), marked as being
// made, and then linked to the database's name, which fails when the name
// is there. The mark is a write lock on the file's first byte, held by the
// open file description (F_OFD_SETLK) to the command's end: SQLite never
// locks that byte (its locks lie at 1 GiB) and a daemon's hold (flock)
// never meets it. The descriptor is never closed: that would let go of
// SQLite's own locks on the file. A create that finds the name taken as it
// links its own, or the database marked, has met another create making it:
// it says so and leaves it. Nothing is made where the connect will refuse
// the file (no folder, one this user can't write in, one others could
// replace it in): the driver's refusal says why. 0, or the exit code of
// that refusal.
struct MadeFile {
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
};
struct flock being_made_mark() {
  struct flock mark {};
  mark.l_type = F_WRLCK;
  mark.l_whence = SEEK_SET;
  mark.l_start = 0;
  mark.l_len = 1;
  return mark;
}
int made_by_another(const std::string& file) {
  std::fprintf(stderr,
               "brevant-db: the database %s is being made by another command (another brevant-db create) that "
               "began just as this one: this create leaves it to that one; once it is done, run brevant-db create "
               "again to see its tables\n",
               brevant::qv_visible(file).c_str());
  return brevant::k_exit_refused;
}
int make_database_file(std::optional<MadeFile>& made) {
  const std::string file = sqlite_database_named();
  if (file.empty()) return 0;
  struct stat s {};
  if (::lstat(file.c_str(), &s) == 0) {
    if (!S_ISREG(s.st_mode)) return 0;
    // Asked without taking a lock; closed before the driver opens the file,
    // so no lock of SQLite's is lost.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct flock mark = being_made_mark();
    const bool marked = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &mark) == 0 && mark.l_type != F_UNLCK;
    if (fd >= 0) ::close(fd);
    return marked ? made_by_another(file) : 0;
  }
  if (errno != ENOENT || !brevant::replaceable_file_problem(file, "el archivo de la base de datos").empty()) return 0;
  const std::string own = file + ".brevant-db-" + std::to_string(::getpid());
  const int fd = ::open(own.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  struct flock mark = being_made_mark();
  (void)::fcntl(fd, F_OFD_SETLK, &mark);  // without locks on that file system, unmarked
  const bool linked = ::link(own.c_str(), file.c_str()) == 0;
  const int why = errno;
  ::unlink(own.c_str());
  if (!linked) {
    ::close(fd);
    return why == EEXIST ? made_by_another(file) : 0;
  }
  if (::fstat(fd, &s) == 0) made = MadeFile{file, s.st_dev, s.st_ino};
  return 0;
}

// A database the schema command made and can't finish (a full disk, the
// process's file-size limit) is removed at its fatal stop, with the files
// SQLite made beside it: no partial database is left to be taken for one.
// Only the file this command made is removed (never one that took its
// place), and said removed only once the connect had begun its tables; a
// connect refused before leaves the folder as it was. A database that was
// there before is left as it was (its tables' creation rolled back).
bool g_connected = false;
void remove_if_unfinished(const MadeFile& made) {
  brevant::set_fatal_handler([made](const std::string&) {
    struct stat s {};
    if (::lstat(made.path.c_str(), &s) != 0 || s.st_dev != made.dev || s.st_ino != made.ino ||
        ::unlink(made.path.c_str()) != 0)
      return;
    for (const char* ext : {"-wal", "-shm", "-journal"}) ::unlink((made.path + ext).c_str());
    if (g_connected)
      std::fprintf(stderr, "brevant-db: the database %s could not be made whole: it is removed\n",
                   brevant::qv_visible(made.path).c_str());
  });
}

// Whether the sample's queued documents are there already (a second load
// would insert nothing).
bool sample_loaded() {
  static const brevant::StatementDef queued = {"XDBSMP", "SELECT COUNT(*) FROM KVENTA WHERE kventip = ? AND kvennro = ?",
                                               {brevant::b_long(9)},
                                               {brevant::b_char(7), brevant::b_long(7)}};
  const auto& first = brevant::sample_documents().front();
  brevant::Statement s(queued, "BREVANT-DB");
  s.set(1, first.type).set(2, first.number);
  const bool there = s.fetch_first() == 0 && s.i(1) > 0;
  s.closable();
  return there;
}

// The operator's two changes of a row, on the programs' own connection and
// settings: a count under the row's condition, then the change, committed.
struct RowChange {
  brevant::StatementDef count, change;
  const char* done;
  const char* none;
};
const RowChange k_requeue = {
    {"XDBRQ1", "SELECT COUNT(*) FROM KVENTA WHERE kventip = ? AND kvennro = ? AND kvenstatus = -6",
     {brevant::b_long(9)}, {brevant::b_char(7), brevant::b_long(7)}},
    {"XDBRQ2", "UPDATE KVENTA SET kvenstatus = 0 WHERE kventip = ? AND kvennro = ? AND kvenstatus = -6", {},
     {brevant::b_char(7), brevant::b_long(7)}},
    "is back in the queue (status 0): the daemon confirms it at its next pass",
    "is not a refused document of the queue (KVENTA with status -6): nothing changed"};
const RowChange k_release = {
    {"XDBRL1", "SELECT COUNT(*) FROM LOGIN WHERE LogiWkSt = ? AND WkstUsua = 666", {brevant::b_long(9)},
     {brevant::b_char(brevant::k_workstation_width)}},
    {"XDBRL2", "UPDATE LOGIN SET WkstUsua = 0 WHERE LogiWkSt = ? AND WkstUsua = 666", {},
     {brevant::b_char(brevant::k_workstation_width)}},
    "is given back (WkstUsua 0)",
    "holds no daemon's registration (no LOGIN row with WkstUsua 666): nothing changed"};

// Exit codes: 0 changed, 1 no such row, 5 a fault of the server or of the
// schema (a missing table, a database locked past the lock wait, a lost
// connection), which says nothing about the row; `allowed`, asked once the
// row is known to be there, may refuse the change with a code of its own.
int change_row(const RowChange& c, const std::string& key, long number, const std::string& shown,
               const std::function<int()>& allowed = nullptr) {
  auto bind = [&](brevant::Statement& s) {
    s.set(1, key);
    if (number >= 0) s.set(2, number);
  };
  try {
    brevant::FaultScope scope(brevant::FaultScope::Document);
    brevant::Statement count(c.count, "BREVANT-DB");
    bind(count);
    const bool there = count.fetch_first() == 0 && count.i(1) > 0;
    count.closable();
    if (!there) {
      std::printf("%s %s\n", shown.c_str(), c.none);
      return 1;
    }
    if (allowed)
      if (const int refused = allowed(); refused != 0) return refused;
    brevant::Statement change(c.change, "BREVANT-DB");
    bind(change);
    change.execute();
    change.closable();
    brevant::qv_commit();
  } catch (const brevant::DataUnitError& e) {
    // A held row is said in the command's own words (the library's text
    // for it is the daemon's).
    if (e.fault == brevant::DataFault::Lock) {
      std::fprintf(stderr,
                   "brevant-db: %s: nothing changed: a row%s%s is held by another session past the lock wait "
                   "(BREVANT_LOCK_WAIT_SECONDS = %ld); run the command again once it is free\n",
                   shown.c_str(), e.table.empty() ? "" : " of ", e.table.c_str(), brevant::lock_wait_seconds());
      return brevant::k_exit_server_fault;
    }
    std::string why = brevant::qv_visible(e.reason);
    if (size_t nl = why.find_first_of("\r\n"); nl != std::string::npos) why.erase(nl);
    std::fprintf(stderr, "brevant-db: %s: the data store failed (%s%s%s): nothing changed\n", shown.c_str(),
                 e.statement.c_str(), e.statement.empty() ? "" : " ", why.c_str());
    return brevant::k_exit_server_fault;
  }
  std::printf("%s %s\n", shown.c_str(), c.done);
  return 0;
}

// A registration is given back only when no daemon holds it: a live
// daemon's hold (its session's lock, its lock on the file) refuses the
// release, and so does a heartbeat younger than the daemons' watch allows
// (just after midnight too, where the watch's own rule looks at no beat of
// yesterday), since a daemon making its connection anew holds nothing for a
// while. Each refusal says
// what it found. A workstation that holds no registration is said so (1)
// whatever runs.
int release_registration(const std::string& key) {
  using brevant::RegistrationHold;
  const int code = change_row(k_release, key, -1, "the workstation " + key, [&] {
    if (brevant::take_registration_hold(0, [] { return true; }) == RegistrationHold::HeldElsewhere) {
      std::printf("the workstation %s is not given back: a daemon runs on this database (it holds the daemon's "
                  "registration); stop that daemon, which gives its workstation back as it leaves\n",
                  key.c_str());
      return brevant::k_exit_refused;
    }
    if (brevant::daemon_heartbeat_forbids_release()) {
      std::printf("the workstation %s is not given back: no daemon holds the registration, but the daemon's "
                  "heartbeat in USUARI 666 is less than %d minutes old, so one may be making its connection anew; "
                  "if no daemon runs (one killed, a restored database), start the daemon: its first start takes "
                  "the registration over\n",
                  key.c_str(), brevant::k_daemon_watch_minutes);
      return brevant::k_exit_refused;
    }
    return 0;
  });
  brevant::release_registration_hold();
  return code;
}

// A key from the command line: plain text that fits its column.
bool plain_key(const std::string& text, size_t width) {
  return !text.empty() && brevant::qv_plain_text(text) && brevant::qv_char_count(text) <= width;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(k_usage.c_str(), stdout);
    return 0;
  }
  if (argc < 2) return usage();
  const std::string command = argv[1];
  bool create = command == "create", sample = command == "sample";
  const bool requeue = command == "requeue" && argc == 4, release = command == "release" && argc == 3;
  if (!((create || sample) && argc == 2) && !requeue && !release) return usage();
  long number = -1;
  if (requeue) {
    const std::string digits = argv[3];
    const bool number_ok = !digits.empty() && digits.size() <= 7 &&
                           digits.find_first_not_of("0123456789") == std::string::npos;
    if (!plain_key(argv[2], 7) || !number_ok) {
      std::fprintf(stderr, "brevant-db: not a queued document (TYPE of up to 7 characters, NUMBER): %s %s\n",
                   brevant::qv_visible(argv[2]).c_str(), brevant::qv_visible(argv[3]).c_str());
      return 2;
    }
    number = std::strtol(digits.c_str(), nullptr, 10);
  }
  if (release && !plain_key(argv[2], brevant::k_workstation_width)) {
    std::fprintf(stderr, "brevant-db: not a workstation name (up to %zu characters): %s\n",
                 brevant::k_workstation_width, brevant::qv_visible(argv[2]).c_str());
    return 2;
  }
  if (int code = brevant::settings_check("brevant-db")) return code;
  std::optional<gid_t> group;
  if (create && !database_group(group)) return 2;
  if (create && !database_file_no_link()) return brevant::k_exit_settings_file;
  // Only the schema command may bring a new SQLite database file into being,
  // and it is nobody else's to read (its group's, when one is named): the
  // mask is in force when the driver creates the file and its WAL.
  if (create) ::umask(group ? 027 : 077);
  brevant::QV_DB_AllowCreate(create);
  std::optional<MadeFile> made;
  if (create)
    if (const int code = make_database_file(made)) return code;
  if (made) remove_if_unfinished(*made);
  brevant::qv_csc01();
  g_connected = true;
  if (requeue || release) {
    const std::string key = argv[2];
    const int code = requeue ? change_row(k_requeue, key, number, key + " " + std::to_string(number))
                             : release_registration(key);
    brevant::qv_csend();
    return code;
  }
  if (create) {
    brevant::SchemaReport r = brevant::create_schema(brevant::schema_files());
    brevant::set_fatal_handler(nullptr);  // made whole
    if (group && r.existing.empty()) share_with_group(*group);
    for (const auto& t : r.created) std::printf("created %s\n", t.c_str());
    std::printf("%zu tables created, %zu already there\n", r.created.size(), r.existing.size());
    // Existing tables are not changed: what they lack is said, for whoever
    // upgrades the database.
    for (const auto& c : r.missing_columns) std::printf("missing column %s (the table is left as it is)\n", c.c_str());
  } else {
    if (!has_the_tables()) {
      brevant::qv_csend();
      return 1;
    }
    if (sample_loaded()) {
      std::printf("the sample is already loaded (its queued documents are in KVENTA): nothing loaded\n");
      brevant::qv_csend();
      return 0;
    }
    brevant::load_sample_data();
    std::printf("sample loaded: %zu queued documents\n", brevant::sample_documents().size());
    for (const auto& d : brevant::sample_documents())
      std::printf("  %s %ld  %s\n", d.type.c_str(), d.number, d.what.c_str());
  }
  brevant::qv_csend();
  return 0;
}
