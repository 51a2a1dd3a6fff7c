// A PostgreSQL login tried over the server's frontend/backend protocol
// (version 3.0): the startup message, the password exchange the server asks
// for, and the SQLSTATE field of its error response, which is never
// translated.
#include "runtime/data/pg_login.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/data/qvlib.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

using Bytes = std::vector<unsigned char>;

class Socket {
 public:
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open(const PgLogin& l, int timeout_seconds) {
    timeval tv{timeout_seconds, 0};
    auto timed = [&](int fd) {
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);  // also bounds connect()
    };
    if (l.host.empty() || l.host[0] == '/') {
      const std::string path =
          (l.host.empty() ? std::string("/var/run/postgresql") : l.host) + "/.s.PGSQL." + std::to_string(l.port);
      sockaddr_un a{};
      if (path.size() >= sizeof a.sun_path) return false;
      a.sun_family = AF_UNIX;
      std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
      fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd_ < 0) return false;
      timed(fd_);
      return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    addrinfo hints{}, *found = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    if (::getaddrinfo(l.host.c_str(), std::to_string(l.port).c_str(), &hints, &found) != 0) return false;
    for (addrinfo* a = found; a; a = a->ai_next) {
      int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      timed(fd);
      if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
        fd_ = fd;
        break;
      }
      ::close(fd);
    }
    ::freeaddrinfo(found);
    return fd_ >= 0;
  }
  bool send(const Bytes& b) {
    size_t at = 0;
    while (at < b.size()) {
      ssize_t n = ::send(fd_, b.data() + at, b.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }
  bool receive(unsigned char* to, size_t size) {
    size_t at = 0;
    while (at < size) {
      ssize_t n = ::recv(fd_, to + at, size - at, 0);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }
  // One message of the server: its type and body; false at the end of the
  // stream or the time-out.
  bool message(char& type, Bytes& body) {
    unsigned char head[5];
    if (!receive(head, 5)) return false;
    type = static_cast<char>(head[0]);
    uint32_t len = ntohl(*reinterpret_cast<uint32_t*>(head + 1));
    if (len < 4 || len > 1 << 20) return false;
    body.assign(len - 4, 0);
    return body.empty() || receive(body.data(), body.size());
  }

 private:
  int fd_ = -1;
};

void put32(Bytes& b, uint32_t v) {
  v = htonl(v);
  const auto* p = reinterpret_cast<unsigned char*>(&v);
  b.insert(b.end(), p, p + 4);
}
void put_text(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}
uint32_t get32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return ntohl(v);
}

// A frontend message: its type, its length and its body.
Bytes framed(char type, const Bytes& body) {
  Bytes m{static_cast<unsigned char>(type)};
  put32(m, static_cast<uint32_t>(body.size() + 4));
  m.insert(m.end(), body.begin(), body.end());
  return m;
}

std::string error_state(const Bytes& body) {
  for (size_t at = 0; at < body.size() && body[at] != 0;) {
    const char field = static_cast<char>(body[at++]);
    size_t end = at;
    while (end < body.size() && body[end] != 0) ++end;
    if (field == 'C') return std::string(body.begin() + static_cast<long>(at), body.begin() + static_cast<long>(end));
    at = end + 1;
  }
  return "XX000";  // an error without its code is still a refusal
}

std::string md5_hex(const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), out, &n, EVP_md5(), nullptr);
  return qv_hex(out, n, /*lower=*/true);
}

std::string base64(const Bytes& b) {
  std::string out(4 * ((b.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), b.data(), static_cast<int>(b.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

Bytes unbase64(const std::string& s) {
  Bytes out(3 * s.size() / 4 + 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  if (n < 0) return {};
  size_t pad = 0;
  for (size_t i = s.size(); i > 0 && s[i - 1] == '='; --i) ++pad;
  out.resize(static_cast<size_t>(n) - std::min<size_t>(pad, static_cast<size_t>(n)));
  return out;
}

Bytes hmac(const Bytes& key, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out, &n);
  return Bytes(out, out + n);
}

// The attribute `key` of a SCRAM message ("r=...,s=...,i=...").
std::string scram_part(const std::string& message, char key) {
  for (size_t at = 0; at < message.size();) {
    size_t end = message.find(',', at);
    if (end == std::string::npos) end = message.size();
    if (end - at >= 2 && message[at] == key && message[at + 1] == '=') return message.substr(at + 2, end - at - 2);
    at = end + 1;
  }
  return "";
}

// SCRAM-SHA-256 (RFC 5802, 7677) without channel binding; the server's
// last word (its signature or its refusal) is read by the caller.
bool scram(Socket& s, const PgLogin& l) {
  unsigned char random[18];
  if (RAND_bytes(random, sizeof random) != 1) return false;
  const std::string nonce = base64(Bytes(random, random + sizeof random));
  const std::string first_bare = "n=,r=" + nonce;
  const std::string first = "n,," + first_bare;
  Bytes body;
  put_text(body, "SCRAM-SHA-256");
  put32(body, static_cast<uint32_t>(first.size()));
  body.insert(body.end(), first.begin(), first.end());
  if (!s.send(framed('p', body))) return false;
  char type = 0;
  Bytes reply;
  if (!s.message(type, reply) || type != 'R' || get32(reply, 0) != 11) return false;
  const std::string server_first(reply.begin() + 4, reply.end());
  const std::string server_nonce = scram_part(server_first, 'r');
  const Bytes salt = unbase64(scram_part(server_first, 's'));
  const long iterations = std::atol(scram_part(server_first, 'i').c_str());
  if (server_nonce.rfind(nonce, 0) != 0 || salt.empty() || iterations <= 0) return false;
  Bytes salted(32);
  PKCS5_PBKDF2_HMAC(l.password.data(), static_cast<int>(l.password.size()), salt.data(), static_cast<int>(salt.size()),
                    static_cast<int>(iterations), EVP_sha256(), 32, salted.data());
  const Bytes client_key = hmac(salted, "Client Key");
  Bytes stored(EVP_MAX_MD_SIZE);
  unsigned int stored_len = 0;
  EVP_Digest(client_key.data(), client_key.size(), stored.data(), &stored_len, EVP_sha256(), nullptr);
  stored.resize(stored_len);
  const std::string final_bare = "c=biws,r=" + server_nonce;
  const Bytes signature = hmac(stored, first_bare + "," + server_first + "," + final_bare);
  Bytes proof = client_key;
  for (size_t i = 0; i < proof.size() && i < signature.size(); ++i) proof[i] ^= signature[i];
  const std::string final_message = final_bare + ",p=" + base64(proof);
  std::fill(salted.begin(), salted.end(), 0);
  return s.send(framed('p', Bytes(final_message.begin(), final_message.end())));
}

}  // namespace

bool pg_login_of(const std::string& connection_string, PgLogin& login) {
  auto value = [&](std::initializer_list<const char*> keys) -> std::string {
    for (const char* k : keys)
      if (std::string v = odbc_attribute(connection_string, k); !v.empty()) return v;
    return "";
  };
  const std::string d = qv_ascii_upper(value({"Driver"}));
  if (d.find("POSTGRES") == std::string::npos && d.find("PSQLODBC") == std::string::npos) return false;
  // Under the names psqlODBC takes in a string and in odbc.ini.
  login.host = value({"Server", "Servername"});
  if (qv_ascii_upper(login.host) == "LOCALHOST") login.host = "127.0.0.1";
  const std::string port = value({"Port"});
  login.port = port.empty() ? 5432 : std::atoi(port.c_str());
  login.database = value({"Database"});
  login.user = value({"UID", "Username"});
  if (login.user.empty())  // the driver's default, the user running the program
    if (const passwd* pw = ::getpwuid(::geteuid())) login.user = pw->pw_name;
  login.password = value({"PWD", "Password"});
  return true;
}

std::string pg_login_refusal(const PgLogin& l, int timeout_seconds) {
  Socket s;
  if (!s.open(l, timeout_seconds)) return "";
  Bytes startup;
  put32(startup, 196608);  // protocol 3.0
  put_text(startup, "user");
  put_text(startup, l.user);
  if (!l.database.empty()) {
    put_text(startup, "database");
    put_text(startup, l.database);
  }
  startup.push_back(0);
  Bytes m;
  put32(m, static_cast<uint32_t>(startup.size() + 4));
  m.insert(m.end(), startup.begin(), startup.end());
  if (!s.send(m)) return "";
  std::string refusal;
  for (int messages = 0; messages < 64; ++messages) {
    char type = 0;
    Bytes body;
    if (!s.message(type, body)) break;
    if (type == 'E') {
      refusal = error_state(body);
      break;
    }
    if (type == 'Z') break;  // ready for a query: the login was taken
    if (type != 'R') continue;
    const uint32_t kind = get32(body, 0);
    if (kind == 3) {  // the password as it is
      Bytes p;
      put_text(p, l.password);
      if (!s.send(framed('p', p))) break;
    } else if (kind == 5 && body.size() >= 8) {  // MD5 with a salt
      const std::string salt(body.begin() + 4, body.begin() + 8);
      Bytes p;
      put_text(p, "md5" + md5_hex(md5_hex(l.password + l.user) + salt));
      if (!s.send(framed('p', p))) break;
    } else if (kind == 10) {  // SASL: the mechanisms the server offers
      const std::string offered(body.begin() + 4, body.end());
      if (offered.find(std::string("SCRAM-SHA-256\0", 14)) == std::string::npos || !scram(s, l)) break;
    } else if (kind != 0 && kind != 12) {
      break;  // an exchange not spoken here: nothing known
    }
  }
  s.send(framed('X', {}));
  return refusal;
}

}  // namespace brevant
