// The watch over a connect under way (see connect_watch.h).
#include "runtime/data/connect_watch.h"

#include <dirent.h>
#include <libpq-fe.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pg_config_manual.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "runtime/data/pg_login.h"

namespace brevant::data_internal {

namespace {

std::atomic<bool (*)()> g_stop_asked{nullptr};
// How long a connect that a stop finds under way is given to end by itself.
constexpr std::chrono::milliseconds k_grace{1000};

// Each open socket of the process, by its descriptor and inode.
template <typename Each>
void each_socket(Each each) {
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return;
  const int own = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    char* end = nullptr;
    const long fd = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || fd == own) continue;
    struct stat st {};
    if (::fstat(static_cast<int>(fd), &st) == 0 && S_ISSOCK(st.st_mode)) each(static_cast<int>(fd), st.st_ino);
  }
  ::closedir(d);
}

// A TCP end: its address (an IPv4 one as IPv6 maps it) and port.
struct TcpEnd {
  std::array<unsigned char, 16> address{};
  int port = 0;
  bool operator<(const TcpEnd& o) const { return std::tie(address, port) < std::tie(o.address, o.port); }
};

TcpEnd v4_end(const in_addr& a, int port) {
  TcpEnd end;
  end.address[10] = end.address[11] = 0xFF;
  std::memcpy(end.address.data() + 12, &a, 4);
  end.port = port;
  return end;
}

TcpEnd v6_end(const in6_addr& a, int port) {
  TcpEnd end;
  std::memcpy(end.address.data(), &a, 16);
  end.port = port;
  return end;
}

// The remote end the kernel lists for a TCP socket by its inode (one still
// connecting has no peer to ask for yet): addresses as the kernel prints
// them, each 32-bit word in the machine's order.
bool listed_remote_end(unsigned long ino, TcpEnd& end) {
  for (const bool v6 : {false, true}) {
    std::FILE* f = std::fopen(v6 ? "/proc/self/net/tcp6" : "/proc/self/net/tcp", "r");
    if (!f) continue;
    char line[512];
    bool found = false, first = true;
    while (!found && std::fgets(line, sizeof line, f)) {
      if (first) {  // the heading
        first = false;
        continue;
      }
      // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
      char remote[80] = {0};
      unsigned long inode = 0;
      if (std::sscanf(line, "%*s %*s %79s %*s %*s %*s %*s %*s %*s %lu", remote, &inode) != 2 || inode != ino) continue;
      const char* colon = std::strrchr(remote, ':');
      const size_t digits = colon ? static_cast<size_t>(colon - remote) : 0;
      if (digits != (v6 ? 32u : 8u)) continue;
      unsigned char raw[16] = {0};
      for (size_t word = 0; word < digits / 8; ++word) {
        const std::string hex(remote + word * 8, 8);
        const uint32_t value = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
        std::memcpy(raw + word * 4, &value, 4);
      }
      const int port = static_cast<int>(std::strtol(colon + 1, nullptr, 16));
      if (v6) {
        in6_addr a{};
        std::memcpy(&a, raw, 16);
        end = v6_end(a, port);
      } else {
        in_addr a{};
        std::memcpy(&a, raw, 4);
        end = v4_end(a, port);
      }
      found = true;
    }
    std::fclose(f);
    if (found) return true;
  }
  return false;
}

// A connect's Unix socket: its path as libpq makes it, and the file it
// names when it can be looked at (a folder named through a link, or with a
// slash too many, is the same folder).
struct UnixEnd {
  std::string path;  // for the abstract namespace, beginning with '\0'
  bool has_file = false;
  dev_t dev = 0;
  ino_t ino = 0;
};

// "a//b/" read as "a/b": the name a server binds its socket under.
std::string tidy(const std::string& path) {
  std::string out;
  for (char ch : path)
    if (ch != '/' || out.empty() || out.back() != '/') out += ch;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::vector<std::string> split_list(const std::string& list) {
  std::vector<std::string> out;
  for (size_t at = 0;;) {
    const size_t comma = list.find(',', at);
    out.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) return out;
    at = comma + 1;
  }
}

// A port as libpq reads one (digits only); 0 when it reads none.
int port_of(const std::string& text) {
  if (text.empty()) return 5432;  // libpq's own
  if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 5) return 0;
  const int p = std::atoi(text.c_str());
  return p > 0 && p < 65536 ? p : 0;
}

}  // namespace

struct ResolvedTarget {
  std::set<TcpEnd> tcp;
  std::vector<UnixEnd> unix_ends;
};

TargetAddresses::TargetAddresses(const ConnectTarget& target) : resolved_(new ResolvedTarget) {
  for (const ConnectEndpoint& e : target.endpoints) {
    if (e.port <= 0 || e.host.empty()) continue;
    if (e.host[0] == '/' || e.host[0] == '@') {
      UnixEnd u;
      const std::string name = "/.s.PGSQL." + std::to_string(e.port);
      u.path = e.host[0] == '@' ? std::string(1, '\0') + e.host.substr(1) + name : tidy(e.host + name);
      struct stat st {};
      if (e.host[0] == '/' && ::stat(u.path.c_str(), &st) == 0) {
        u.has_file = true;
        u.dev = st.st_dev;
        u.ino = st.st_ino;
      }
      resolved_->unix_ends.push_back(std::move(u));
      continue;
    }
    // A name the resolver knows stands for each of its addresses, as the
    // driver tries each of them.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(e.host.c_str(), nullptr, &hints, &found) != 0) continue;
    for (const addrinfo* a = found; a; a = a->ai_next) {
      if (a->ai_family == AF_INET)
        resolved_->tcp.insert(v4_end(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, e.port));
      else if (a->ai_family == AF_INET6)
        resolved_->tcp.insert(v6_end(reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr, e.port));
    }
    ::freeaddrinfo(found);
  }
}

TargetAddresses::~TargetAddresses() { delete resolved_; }

bool TargetAddresses::reached_by(int fd, unsigned long ino) const {
  // Only a stream reaches a server: a resolver's datagram socket never does.
  int type = 0;
  socklen_t type_len = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &type_len) != 0 || type != SOCK_STREAM) return false;
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0) {
    if (peer.ss_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
      return resolved_->tcp.count(v4_end(in->sin_addr, ntohs(in->sin_port))) > 0;
    }
    if (peer.ss_family == AF_INET6) {
      const auto* in = reinterpret_cast<const sockaddr_in6*>(&peer);
      return resolved_->tcp.count(v6_end(in->sin6_addr, ntohs(in->sin6_port))) > 0;
    }
    if (peer.ss_family != AF_UNIX) return false;
    const auto* u = reinterpret_cast<const sockaddr_un*>(&peer);
    const size_t n = len > offsetof(sockaddr_un, sun_path) ? len - offsetof(sockaddr_un, sun_path) : 0;
    // A path name ends at its first NUL; an abstract one begins with it.
    const std::string path = n > 0 && u->sun_path[0] == '\0' ? std::string(u->sun_path, n)
                                                            : std::string(u->sun_path, strnlen(u->sun_path, n));
    struct stat st {};
    const bool has_file = !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0;
    for (const UnixEnd& end : resolved_->unix_ends) {
      if (end.path == (path[0] == '/' ? tidy(path) : path)) return true;
      if (has_file && end.has_file && st.st_dev == end.dev && st.st_ino == end.ino) return true;
    }
    return false;
  }
  // Not connected yet: a TCP connect under way is listed with its remote end.
  TcpEnd end;
  return listed_remote_end(ino, end) && resolved_->tcp.count(end) > 0;
}

bool reaches_target(int fd, unsigned long ino, const ConnectTarget& target) {
  return TargetAddresses(target).reached_by(fd, ino);
}

ConnectTarget connect_target(const ConnAttributes& attributes, bool sqlite) {
  ConnectTarget target;
  if (sqlite) return target;
  const PgParameters given = pg_parameters(attributes);
  if (given.empty()) return target;
  // libpq itself reads the parameters with everything it adds to them (the
  // service file, the environment, its defaults); a TLS mode it can't
  // take ends it there, before it resolves or connects to anything. A
  // stand-in password keeps the login's out of it, and its password file
  // unread.
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : given)
    if (k != "password") {
      keys.push_back(k.c_str());
      values.push_back(v.c_str());
    }
  for (const char* k : {"password", "sslmode"}) {
    keys.push_back(k);
    values.push_back("-");
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* probe = PQconnectStartParams(keys.data(), values.data(), 0);
  if (!probe) return target;
  std::string host, hostaddr, port;
  bool read = false;
  if (PQconninfoOption* info = PQconninfo(probe)) {
    for (const PQconninfoOption* o = info; o->keyword; ++o) {
      const std::string k = o->keyword, v = o->val ? o->val : "";
      if (k == "host") host = v;
      else if (k == "hostaddr") hostaddr = v;
      else if (k == "port") port = v, read = o->val != nullptr;
    }
    PQconninfoFree(info);
  }
  PQfinish(probe);
  // No port at all: libpq could not read the parameters (a service the
  // file does not define), and the driver fails at once without a socket.
  if (!read) return target;
  const std::vector<std::string> hosts = split_list(host), addresses = split_list(hostaddr), ports = split_list(port);
  const size_t count = hostaddr.empty() ? hosts.size() : addresses.size();
  if (!host.empty() && !hostaddr.empty() && hosts.size() != addresses.size()) return target;
  if (ports.size() != 1 && ports.size() != count) return target;
  for (size_t i = 0; i < count; ++i) {
    ConnectEndpoint e;
    e.port = port_of(ports.size() == 1 ? ports[0] : ports[i]);
    if (i < addresses.size() && !addresses[i].empty()) e.host = addresses[i];
    else if (i < hosts.size() && !hosts[i].empty()) e.host = hosts[i];
    else e.host = DEFAULT_PGSOCKET_DIR;
    if (e.port > 0 && !e.host.empty()) target.endpoints.push_back(std::move(e));
  }
  return target;
}

void set_connect_stop_question(bool (*stop_asked)()) { g_stop_asked = stop_asked; }

struct ConnectWatch::State {
  ConnectTarget target;
  std::set<ino_t> before;
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::atomic<bool> cut{false};
  std::thread thread;
};

ConnectWatch::ConnectWatch(ConnectTarget target) : state_(new State) {
  state_->target = std::move(target);
  bool (*asked)() = g_stop_asked.load();
  if (!asked || state_->target.endpoints.empty()) return;
  each_socket([this](int, ino_t ino) { state_->before.insert(ino); });
  state_->thread = std::thread([s = state_, asked] {
    std::unique_lock<std::mutex> lock(s->mutex);
    std::chrono::steady_clock::time_point seen{};
    std::unique_ptr<TargetAddresses> addresses;
    while (!s->done) {
      s->wake.wait_for(lock, std::chrono::milliseconds(50));
      if (s->done || !asked()) continue;
      // A server that answers ends its connect well within the grace (the
      // leaving steps may still need one); past it, every socket the
      // connect opened to its server since it began is shut, again and
      // again: a driver that tries another host, or without TLS, opens
      // another.
      const auto now = std::chrono::steady_clock::now();
      if (seen == std::chrono::steady_clock::time_point{}) seen = now;
      if (now - seen < k_grace) continue;
      // The hosts' names are resolved only now, and once: the driver has
      // resolved them already, so the resolver answers from what it knows.
      if (!addresses) {
        lock.unlock();  // the connect's end is never held by a resolver
        addresses = std::make_unique<TargetAddresses>(s->target);
        lock.lock();
        if (s->done) break;
      }
      each_socket([&](int fd, ino_t ino) {
        if (!s->before.count(ino) && addresses->reached_by(fd, ino) && ::shutdown(fd, SHUT_RDWR) == 0) s->cut = true;
      });
    }
  });
}

void ConnectWatch::finish() {
  if (!state_->thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->done = true;
  }
  state_->wake.notify_all();
  state_->thread.join();
}

ConnectWatch::~ConnectWatch() {
  finish();
  delete state_;
}

bool ConnectWatch::cut() const { return state_->cut.load(); }

}  // namespace brevant::data_internal
