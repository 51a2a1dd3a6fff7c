// The registration hold: an advisory lock of the PostgreSQL session, or an
// exclusive lock on "<database file>.daemon-lock" on SQLite.
#include "daemon/registration.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <thread>

#include "daemon/cycle.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/statement.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"
#include "runtime/support/stop_signal.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// The key names the daemon's user and the database's schema, so daemons on
// other schemas of the same database don't meet.
const StatementDef W04305 = {"W04305",
                             "SELECT CASE WHEN pg_try_advisory_lock(666, hashtext(COALESCE(current_schema(), ''))) "
                             "THEN 1 ELSE 0 END",
                             {b_long(1)},
                             {}};
const StatementDef W04306 = {"W04306",
                             "SELECT CASE WHEN pg_advisory_unlock(666, hashtext(COALESCE(current_schema(), ''))) "
                             "THEN 1 ELSE 0 END",
                             {b_long(1)},
                             {}};
const StatementDef W04307 = {"W04307", "SELECT file FROM pragma_database_list WHERE name = 'main'", {b_char(1024)}, {}};

bool g_wanted = false;        // taken at start, kept until the leaving steps
bool g_session_hold = false;  // PostgreSQL: taken on the current session
bool g_lost_said = false;
int g_lock_fd = -1;           // SQLite: the open lock file

int dbms() {
  int kind = 0;
  QV_DB_GetDBMS(hconn_default, kind);
  return kind;
}

long first_number(const StatementDef& def) {
  Statement s(def, "WDEMONIO");
  long v = s.fetch_first() == 0 ? s.i(1) : 0;
  s.closable();
  return v;
}

std::string user_name(uid_t uid) {
  const passwd* pw = ::getpwuid(uid);
  return "usuario " + (pw ? std::string(pw->pw_name) + " " : std::string()) + "(uid " + std::to_string(uid) + ")";
}

// A lock file that is not this user's own stops the start: whoever runs the
// daemon removes it (it is made anew).
[[noreturn]] void refuse_lock_file(const std::string& path, const std::string& what, const std::string& before) {
  qv_csabn("El archivo de bloqueo del demonio " + qv_visible(path) + " " + what + ": no se usa; bórrelo" + before +
               " (rm '" + qv_visible(path) + "') y arranque de nuevo",
           k_exit_unsafe_file);
}

RegistrationHold try_once() {
  const int kind = dbms();
  if (kind == k_dbms_postgresql) {
    if (g_session_hold) return RegistrationHold::Taken;
    g_session_hold = first_number(W04305) == 1;
    return g_session_hold ? RegistrationHold::Taken : RegistrationHold::HeldElsewhere;
  }
  if (kind != k_dbms_sqlite) return RegistrationHold::Unavailable;
  if (g_lock_fd >= 0) return RegistrationHold::Taken;
  Statement s(W04307, "WDEMONIO");
  std::string file = s.fetch_first() == 0 ? qv_trim(s.s(1)) : "";
  s.closable();
  if (file.empty()) return RegistrationHold::Unavailable;  // a database in memory
  const std::string path = file + ".daemon-lock";
  // Never through a link, and only the user's own file: a file planted
  // there by someone else would be written or held in this daemon's name.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0 && errno == ELOOP) refuse_lock_file(path, "es un enlace simbólico", "");
  struct stat st {};
  auto foreign = [&](uid_t owner) {
    refuse_lock_file(path, "pertenece al " + user_name(owner) + ", no al " + user_name(::geteuid()),
                     " (si un demonio de ese usuario corre sobre esta base, deténgalo primero)");
  };
  if (fd < 0 && errno == EACCES && ::lstat(path.c_str(), &st) == 0 && st.st_uid != ::geteuid()) foreign(st.st_uid);
  if (fd < 0) return RegistrationHold::Unavailable;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    if (!S_ISREG(st.st_mode)) refuse_lock_file(path, "no es un archivo común", "");
    foreign(st.st_uid);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return RegistrationHold::HeldElsewhere;
  }
  g_lock_fd = fd;
  return RegistrationHold::Taken;
}

}  // namespace

RegistrationHold take_registration_hold(double patience_seconds, const std::function<bool()>& unchanged) {
  // A lock on a file goes with its process at once.
  if (dbms() != k_dbms_postgresql) patience_seconds = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience_seconds);
  for (;;) {
    RegistrationHold h = try_once();
    g_wanted = h == RegistrationHold::Taken;
    if (h != RegistrationHold::HeldElsewhere || stop_requested() || std::chrono::steady_clock::now() >= until)
      return h;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!unchanged()) return RegistrationHold::HeldElsewhere;
  }
}

void release_registration_hold() {
  g_wanted = false;
  if (g_session_hold) {
    g_session_hold = false;
    if (dbms() == k_dbms_postgresql) first_number(W04306);
  }
  if (g_lock_fd >= 0) {
    ::close(g_lock_fd);  // the file stays: removing it would race the next start's lock
    g_lock_fd = -1;
  }
}

void abandon_registration_hold() {
  g_wanted = false;
  g_session_hold = false;
  if (g_lock_fd >= 0) ::close(g_lock_fd);
  g_lock_fd = -1;
}

void registration_hold_lost() { g_session_hold = false; }

void keep_registration_hold() {
  if (!g_wanted || g_session_hold || g_lock_fd >= 0) return;
  if (try_once() != RegistrationHold::HeldElsewhere) {
    g_lost_said = false;
    return;
  }
  if (!g_lost_said)
    qv_msgw("El registro del demonio no pudo tomarse de nuevo tras la reconexión (la sesión anterior puede seguir "
            "abierta en el servidor); se intenta en cada pasada");
  g_lost_said = true;
}

}  // namespace brevant
