// A PostgreSQL login tried through libpq, as psqlODBC itself tries it: the
// same parameters, TLS as they ask, and the refusal's SQLSTATE read from
// libpq's error message in its SQLSTATE form, which is never translated.
#include "runtime/data/pg_login.h"

#include <libpq-fe.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "runtime/data/connection_string.h"
#include "runtime/data/qvlib.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {


using data_internal::attribute_value;
using data_internal::ConnAttributes;

// libpq's parameter each of psqlODBC's attributes becomes, TLS first.
struct Alias {
  const char* keyword;
  const char* attribute;
};
constexpr Alias k_aliases[] = {
    {"sslmode", "SSLMode"}, {"host", "Server"}, {"port", "Port"},
    {"dbname", "Database"}, {"user", "UID"},    {"password", "PWD"},
};

std::string last_value(const PgParameters& p, const std::string& keyword) {
  std::string v;
  for (const auto& [k, value] : p)
    if (k == keyword) v = value;
  return v;
}

bool tls_required(const PgParameters& p) {
  const std::string mode = last_value(p, "sslmode");
  return mode == "require" || mode == "verify-ca" || mode == "verify-full" ||
         last_value(p, "channel_binding") == "require";
}

// The SQLSTATE at the end of libpq's message in its SQLSTATE form
// ("...: FATAL:  28P01"): the answer of the last host tried. "" when the
// message ends otherwise (that host gave no answer of its own).
std::string trailing_state(std::string message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  if (message.size() < 8 || message.compare(message.size() - 8, 3, ":  ") != 0) return "";
  const std::string state = message.substr(message.size() - 5);
  for (char ch : state)
    if (!((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z'))) return "";
  return state;
}

// The file of a kind libpq takes: the parameter, else its environment
// variable (PGSSLCERT for sslcert, …), else the user's ~/.postgresql/NAME.
std::string own_file(const PgParameters& p, const char* keyword, const char* name) {
  if (std::string v = last_value(p, keyword); !v.empty()) return v;
  if (const char* e = std::getenv(("PG" + qv_ascii_upper(keyword)).c_str()); e && *e) return e;
  const passwd* pw = ::getpwuid(::geteuid());
  return pw ? std::string(pw->pw_dir) + "/.postgresql/" + name : "";
}

// A TLS setting that can't work before anything is sent: a mode libpq does
// not know, or a server certificate to verify with no root certificate to
// verify it with. "" when none.
std::string tls_setting_fault(const PgParameters& p) {
  const std::string mode = last_value(p, "sslmode");
  if (!mode.empty() && mode != "disable" && mode != "allow" && mode != "prefer" && mode != "require" &&
      mode != "verify-ca" && mode != "verify-full")
    return "sslmode " + qv_visible(mode) + " no es un modo de libpq";
  if (mode != "verify-ca" && mode != "verify-full") return "";
  const std::string root = own_file(p, "sslrootcert", "root.crt");
  if (root.empty() || ::access(root.c_str(), R_OK) != 0)
    return "sslmode " + mode + " comprueba el certificado del servidor, pero el certificado raíz " + qv_visible(root) +
           " no puede leerse (nómbrelo en sslrootcert de pqopt)";
  return "";
}


// Why libpq can't read a file it is to read, in words; "" when it can, or
// (`absent`) when it is not there.
std::string unreadable(const std::string& path, std::string* absent) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      if (absent) *absent = "no existe";
      return "";
    }
    return errno == EACCES ? "este usuario no puede llegar a él (una carpeta del camino sin permiso)"
                           : "no puede leerse (errno " + std::to_string(errno) + ")";
  }
  if (S_ISDIR(st.st_mode)) return "es una carpeta";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return errno == EACCES || errno == EPERM ? "este usuario no tiene permiso para leerlo"
                                             : "no puede leerse (errno " + std::to_string(errno) + ")";
  ::close(fd);
  return "";
}

// A client certificate, its key or a root certificate that libpq would
// take and can't read: TLS can't be set up, whoever answers. "" when none.
std::string tls_file_fault(const PgParameters& p) {
  const std::string cert = own_file(p, "sslcert", "postgresql.crt");
  std::string absent;
  if (!cert.empty()) {
    if (std::string why = unreadable(cert, &absent); !why.empty())
      return "el certificado del cliente " + qv_visible(cert) + " (sslcert) " + why;
    const std::string key = own_file(p, "sslkey", "postgresql.key");
    // A key of an OpenSSL engine ("engine:name") is no file.
    if (absent.empty() && !key.empty() && key.find(':') == std::string::npos) {
      std::string key_absent;
      std::string why = unreadable(key, &key_absent);
      if (!key_absent.empty()) why = "no existe, y el certificado " + qv_visible(cert) + " la necesita";
      if (!why.empty()) return "la clave del certificado del cliente " + qv_visible(key) + " (sslkey) " + why;
    }
  }
  // libpq passes over a root certificate it can't even stat (the verifying
  // modes are told above); one it finds and can't read stops TLS.
  const std::string root = own_file(p, "sslrootcert", "root.crt");
  struct stat st {};
  if (std::string why = root.empty() || ::stat(root.c_str(), &st) != 0 ? "" : unreadable(root, nullptr); !why.empty())
    return "el certificado raíz " + qv_visible(root) + " (sslrootcert) " + why;
  return "";
}

}  // namespace

PgParameters pg_parameters(const std::string& cs) {
  return pg_parameters(data_internal::read_connection_string(cs).attributes);
}

bool pg_sslmode_given(const ConnAttributes& attributes) {
  // pqopt never holds an sslmode: the reader refuses one there.
  if (!attribute_value(attributes, "SSLMode").empty()) return true;
  const ConnAttributes source = data_internal::read_data_source(attribute_value(attributes, "DSN")).attributes;
  return !attribute_value(source, "SSLMode").empty();
}

PgParameters pg_parameters(const ConnAttributes& attributes) {
  if (!data_internal::names_postgresql(attributes)) return {};
  const std::string dsn = attribute_value(attributes, "DSN");
  const ConnAttributes source = data_internal::read_data_source(dsn).attributes;
  // The string's attribute, else the data source's.
  auto attribute = [&](const char* key) {
    std::string v = attribute_value(attributes, key);
    return v.empty() ? attribute_value(source, key) : v;
  };
  PgParameters out;
  for (const Alias& a : k_aliases) {
    std::string v = attribute(a.attribute);
    if (v.empty() && std::string(a.keyword) == "sslmode") v = "disable";  // the driver's own default
    if (!v.empty()) out.emplace_back(a.keyword, std::move(v));
  }
  // pqopt: libpq's own options, in libpq's syntax, after the others (they
  // win, as they do for the driver).
  if (std::string pqopt = attribute("pqopt"); !pqopt.empty()) {
    char* error = nullptr;
    PQconninfoOption* opts = PQconninfoParse(pqopt.c_str(), &error);
    std::fill(pqopt.begin(), pqopt.end(), '\0');
    if (error) PQfreemem(error);
    // Options that can't be read may have asked for TLS: without them the
    // login would go out on weaker terms than the string wants, so nothing
    // is asked and the driver's own error stands.
    if (!opts) {
      for (auto& [k, v] : out) std::fill(v.begin(), v.end(), '\0');
      return {};
    }
    for (PQconninfoOption* o = opts; o->keyword; ++o)
      if (o->val) out.emplace_back(o->keyword, o->val);
    PQconninfoFree(opts);
  }
  return out;
}

namespace {

// One try of a login, through libpq.
struct Attempt {
  bool failed = false;     // libpq gave up before the deadline
  bool tls_stage = false;  // it gave up while TLS was being set up (declined, or a handshake failed)
  bool tls_begun = false;  // the server took TLS and its handshake was under way
  bool tls_up = false;     // TLS was up when the server answered, or (a probe) came up at all
  bool needs_password = false;  // the server asked for a password and there was none to give
  std::string message;
};

}  // namespace

PGconn* pg_connect_start(const PgParameters& parameters) {
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : parameters) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  return PQconnectStartParams(keys.data(), values.data(), 0);
}

namespace {

// Tries the login of `p` until `deadline`; a probe (`stop_at_tls`) ends as
// soon as TLS is up, before the login is sent.
Attempt attempt(const PgParameters& p, std::chrono::steady_clock::time_point deadline, bool stop_at_tls) {
  Attempt a;
  PGconn* c = pg_connect_start(p);
  if (!c) return a;
  PQsetErrorVerbosity(c, PQERRORS_SQLSTATE);
  ConnStatusType where = PQstatus(c);
  PostgresPollingStatusType state = where == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
  bool tls_started = false;  // of the host being tried
  while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{PQsocket(c), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    if (fd.fd < 0) break;
    const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    // The status the poll begins in: a failure in the poll that began TLS
    // is a failure of TLS, even when the handshake began and ended in it.
    const ConnStatusType before = PQstatus(c);
    state = PQconnectPoll(c);
    if (state == PGRES_POLLING_FAILED) {
      if (before == CONNECTION_SSL_STARTUP) a.tls_stage = true;
      break;
    }
    if (state == PGRES_POLLING_OK) {
      if (PQsslInUse(c)) a.tls_up = true;
      break;
    }
    const ConnStatusType now = PQstatus(c);
    if (now == CONNECTION_STARTED) tls_started = a.tls_begun = a.tls_up = false;  // another host
    if (now == CONNECTION_SSL_STARTUP) {
      tls_started = true;
      if (PQsslInUse(c)) a.tls_begun = true;
    } else if (tls_started && PQsslInUse(c)) {
      a.tls_up = true;  // past the handshake
      if (stop_at_tls) break;
    }
    where = now;
  }
  a.failed = state == PGRES_POLLING_FAILED;
  if (a.failed) {
    a.message = PQerrorMessage(c);
    a.needs_password = PQconnectionNeedsPassword(c) != 0;
  }
  PQfinish(c);
  return a;
}

// A path that never names a file: libpq finds nothing there and says
// nothing (no password file, no certificate of the user's).
const char* const k_no_file = "/dev/null/none";

// The parameters of a probe of TLS: the same server, TLS without a check of
// its certificate, no client certificate, and no password (none can be
// sent: an empty one, no password file).
PgParameters tls_probe(const PgParameters& p) {
  PgParameters out;
  out.emplace_back("sslmode", "require");
  for (const auto& [k, v] : p)
    if (k != "sslmode" && k != "password" && k != "channel_binding" && k.rfind("ssl", 0) != 0 && k != "passfile")
      out.emplace_back(k, v);
  for (const char* k : {"passfile", "sslcert", "sslkey", "sslrootcert", "sslcrl"}) out.emplace_back(k, k_no_file);
  out.emplace_back("password", "");
  return out;
}

// The same parameters with another sslmode.
PgParameters with_sslmode(const PgParameters& p, const char* mode) {
  PgParameters out;
  out.emplace_back("sslmode", mode);
  for (const auto& [k, v] : p)
    if (k != "sslmode") out.emplace_back(k, v);
  return out;
}

std::string last_line(const std::string& message) {
  std::string last = qv_trim(message, " \t\r\n");
  if (size_t nl = last.rfind('\n'); nl != std::string::npos) last = last.substr(nl + 1);
  std::replace(last.begin(), last.end(), '\t', ' ');
  return qv_visible(last);
}

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;

// The answer to one login through libpq, until `deadline`; `took` when the
// server took it.
PgLoginAnswer answer_of(const PgParameters& p, Clock::time_point deadline, bool& took) {
  PgLoginAnswer answer;
  const bool need_tls = tls_required(p);
  const Attempt a = attempt(p, deadline, false);
  took = !a.failed;
  if (!a.failed) return answer;
  if (a.tls_stage || (a.tls_begun && !a.tls_up)) {
    // TLS did not come up: a file of its own that libpq can't read is said
    // as such; a server that took TLS and failed its handshake (a
    // certificate refused) is named; one that declines TLS is not told from
    // a stranger, and is waited for.
    if (std::string fault = tls_file_fault(p); !fault.empty()) {
      answer.kind = PgLoginAnswer::TlsFailed;
      answer.detail = fault;
    } else if (a.tls_begun || attempt(tls_probe(p), deadline, true).tls_up) {
      answer.kind = PgLoginAnswer::TlsFailed;
      answer.detail = "libpq: " + last_line(a.message);  // the library's own words
    }
    return answer;
  }
  // What a server says before TLS is up, where TLS is asked, is not its answer.
  if (need_tls && !a.tls_up) return answer;
  if (a.needs_password) {
    answer.kind = PgLoginAnswer::NoPassword;
    return answer;
  }
  const std::string s = trailing_state(a.message);
  if (s.empty()) return answer;
  answer.kind = PgLoginAnswer::Refused;
  answer.state = s;
  // A login refused without TLS by a server that takes one with it: the
  // server wants encryption.
  if (s == "28000" && !a.tls_up) {
    const Attempt probe = attempt(tls_probe(p), deadline, false);
    if (probe.tls_up && !(probe.failed && trailing_state(probe.message) == "28000")) {
      answer.kind = PgLoginAnswer::TlsWanted;
      answer.state.clear();
    }
  }
  return answer;
}

}  // namespace

PgLoginAnswer pg_login_answer(const PgParameters& p) {
  if (p.empty()) return {};
  if (std::string fault = tls_setting_fault(p); !fault.empty()) {
    PgLoginAnswer answer;
    answer.kind = PgLoginAnswer::TlsFailed;
    answer.detail = fault;
    return answer;
  }
  long timeout = std::atol(last_value(p, "connect_timeout").c_str());
  if (timeout <= 0) timeout = 10;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeout);
  bool took = false;
  if (last_value(p, "sslmode") == "prefer") {
    // libpq tries TLS first and, refused there, once more without it: the
    // second refusal would hide the first (a wrong password said over TLS
    // to a server that takes only TLS). The answer over TLS is the one.
    const PgLoginAnswer over_tls = answer_of(with_sslmode(p, "require"), deadline, took);
    if (took || over_tls.kind != PgLoginAnswer::NoAnswer) return over_tls;
  }
  return answer_of(p, deadline, took);
}

}  // namespace brevant
