// A PostgreSQL login tried through libpq, as psqlODBC itself tries it: the
// same parameters, TLS as they ask, and the refusal's SQLSTATE read from
// libpq's error message in its SQLSTATE form, which is never translated.
#include "runtime/data/pg_login.h"

#include <libpq-fe.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "runtime/data/connection_string.h"
#include "runtime/data/qvlib.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

using data_internal::odbc_given;
using data_internal::odbc_ini_value;

// psqlODBC's attributes (under the names it takes in a string and in
// odbc.ini) and the libpq parameter each becomes, TLS first.
struct Alias {
  const char* keyword;
  const char* names[2];
};
constexpr Alias k_aliases[] = {
    {"sslmode", {"SSLMode", nullptr}},      {"host", {"Server", "Servername"}},
    {"port", {"Port", nullptr}},            {"dbname", {"Database", nullptr}},
    {"user", {"UID", "Username"}},          {"password", {"PWD", "Password"}},
};

// The value of an attribute under any of its names: the string's, else the
// data source's.
std::string attribute(const std::string& cs, const std::string& dsn, const char* const (&names)[2]) {
  for (const char* n : names)
    if (n)
      if (std::string v = odbc_given(cs, n); !v.empty()) return v;
  if (dsn.empty()) return "";
  for (const char* n : names)
    if (n)
      if (std::string v = odbc_ini_value(dsn, n); !v.empty()) return v;
  return "";
}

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

// A TLS setting that can't work before anything is sent: a mode libpq does
// not know, or a server certificate to verify with no root certificate to
// verify it with. "" when none.
std::string tls_setting_fault(const PgParameters& p) {
  const std::string mode = last_value(p, "sslmode");
  if (!mode.empty() && mode != "disable" && mode != "allow" && mode != "prefer" && mode != "require" &&
      mode != "verify-ca" && mode != "verify-full")
    return "sslmode " + qv_visible(mode) + " is no mode of libpq";
  if (mode != "verify-ca" && mode != "verify-full") return "";
  std::string root = last_value(p, "sslrootcert");
  if (root.empty())
    if (const char* e = std::getenv("PGSSLROOTCERT")) root = e;
  if (root.empty())
    if (const passwd* pw = ::getpwuid(::geteuid())) root = std::string(pw->pw_dir) + "/.postgresql/root.crt";
  if (root.empty() || ::access(root.c_str(), R_OK) != 0)
    return "sslmode " + mode + " checks the server's certificate, but the root certificate " + qv_visible(root) +
           " can't be read (give it in sslrootcert of pqopt)";
  return "";
}

}  // namespace

PgParameters pg_parameters(const std::string& cs) {
  const std::string dsn = odbc_given(cs, "DSN");
  std::string driver = odbc_given(cs, "Driver");
  if (driver.empty() && !dsn.empty()) driver = odbc_ini_value(dsn, "Driver");
  const std::string d = qv_ascii_upper(driver);
  if (d.find("POSTGRES") == std::string::npos && d.find("PSQLODBC") == std::string::npos) return {};
  PgParameters out;
  for (const Alias& a : k_aliases)
    if (std::string v = attribute(cs, dsn, a.names); !v.empty()) out.emplace_back(a.keyword, std::move(v));
  // pqopt: libpq's own options, in libpq's syntax, after the others (they
  // win, as they do for the driver).
  const char* const pqopt_names[2] = {"pqopt", nullptr};
  if (std::string pqopt = attribute(cs, dsn, pqopt_names); !pqopt.empty()) {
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
  if (out.empty()) out.emplace_back("dbname", "");  // libpq's defaults, as the driver's
  return out;
}

PgLoginAnswer pg_login_answer(const PgParameters& p) {
  PgLoginAnswer answer;
  if (p.empty()) return answer;
  if (std::string fault = tls_setting_fault(p); !fault.empty()) {
    answer.kind = PgLoginAnswer::TlsFailed;
    answer.detail = fault;
    return answer;
  }
  long timeout = std::atol(last_value(p, "connect_timeout").c_str());
  if (timeout <= 0) timeout = 10;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : p) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* c = PQconnectStartParams(keys.data(), values.data(), 0);
  if (!c) return answer;
  PQsetErrorVerbosity(c, PQERRORS_SQLSTATE);
  const bool need_tls = tls_required(p);
  // Of the host being tried: whether TLS had begun (the server agreed to
  // it) and whether it was up when the server answered.
  bool tls_begun = false, tls_up = false;
  ConnStatusType where = PQstatus(c);
  PostgresPollingStatusType state = where == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{PQsocket(c), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    if (fd.fd < 0) break;
    const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    state = PQconnectPoll(c);
    if (state == PGRES_POLLING_FAILED || state == PGRES_POLLING_OK) break;
    const ConnStatusType now = PQstatus(c);
    if (now == CONNECTION_STARTED || now == CONNECTION_MADE) tls_begun = tls_up = false;  // another host
    if (PQsslInUse(c)) {
      if (now == CONNECTION_SSL_STARTUP) tls_begun = true;
      else tls_up = true;
    }
    where = now;
  }
  if (state == PGRES_POLLING_FAILED) {
    const std::string message = PQerrorMessage(c);
    if (where == CONNECTION_SSL_STARTUP && tls_begun) {
      // The server took TLS and the handshake failed here: its certificate
      // refused, or a TLS setting it does not meet.
      answer.kind = PgLoginAnswer::TlsFailed;
      std::string last = qv_trim(message, " \t\r\n");
      if (size_t nl = last.rfind('\n'); nl != std::string::npos) last = last.substr(nl + 1);
      answer.detail = qv_visible(last);
    } else if (std::string s = trailing_state(message); !s.empty() && (!need_tls || tls_up)) {
      answer.kind = PgLoginAnswer::Refused;
      answer.state = s;
    }
  }
  PQfinish(c);
  return answer;
}

}  // namespace brevant
