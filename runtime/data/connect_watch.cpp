// The watch over a connect under way (see connect_watch.h).
#include "runtime/data/connect_watch.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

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

bool among(const ConnectTarget& target, int port) {
  return std::find(target.ports.begin(), target.ports.end(), port) != target.ports.end();
}

// The remote port the kernel lists for a TCP socket by its inode (one
// still connecting has no peer to ask for yet); -1 when not listed.
int listed_remote_port(unsigned long ino) {
  for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
    std::FILE* f = std::fopen(table, "r");
    if (!f) continue;
    char line[512];
    int port = -1;
    bool first = true;
    while (port < 0 && std::fgets(line, sizeof line, f)) {
      if (first) {  // the heading
        first = false;
        continue;
      }
      // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
      char remote[64] = {0};
      unsigned long inode = 0;
      if (std::sscanf(line, "%*s %*s %63s %*s %*s %*s %*s %*s %*s %lu", remote, &inode) == 2 && inode == ino)
        if (const char* colon = std::strrchr(remote, ':')) port = static_cast<int>(std::strtol(colon + 1, nullptr, 16));
    }
    std::fclose(f);
    if (port >= 0) return port;
  }
  return -1;
}

}  // namespace

bool reaches_target(int fd, unsigned long ino, const ConnectTarget& target) {
  if (target.ports.empty()) return false;
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0) {
    if (peer.ss_family == AF_INET) return among(target, ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port));
    if (peer.ss_family == AF_INET6) return among(target, ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port));
    if (peer.ss_family == AF_UNIX) {
      const sockaddr_un* u = reinterpret_cast<sockaddr_un*>(&peer);
      const size_t n = len > offsetof(sockaddr_un, sun_path) ? len - offsetof(sockaddr_un, sun_path) : 0;
      const std::string path(u->sun_path, strnlen(u->sun_path, n));
      for (int port : target.ports) {
        const std::string tail = ".s.PGSQL." + std::to_string(port);
        if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0) return true;
      }
    }
    return false;
  }
  // Not connected yet: a TCP connect under way is listed with its remote end.
  int type = 0;
  socklen_t type_len = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &type_len) != 0 || type != SOCK_STREAM) return false;
  const int port = listed_remote_port(ino);
  return port > 0 && among(target, port);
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
  if (!asked || state_->target.ports.empty()) return;
  each_socket([this](int, ino_t ino) { state_->before.insert(ino); });
  state_->thread = std::thread([s = state_, asked] {
    std::unique_lock<std::mutex> lock(s->mutex);
    std::chrono::steady_clock::time_point seen{};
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
      each_socket([s](int fd, ino_t ino) {
        if (!s->before.count(ino) && reaches_target(fd, ino, s->target) && ::shutdown(fd, SHUT_RDWR) == 0)
          s->cut = true;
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
