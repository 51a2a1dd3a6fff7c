// The watch over a connect under way (see connect_watch.h).
#include "runtime/data/connect_watch.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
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

}  // namespace

void set_connect_stop_question(bool (*stop_asked)()) { g_stop_asked = stop_asked; }

struct ConnectWatch::State {
  std::set<ino_t> before;
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::atomic<bool> cut{false};
  std::thread thread;
};

ConnectWatch::ConnectWatch() : state_(new State) {
  bool (*asked)() = g_stop_asked.load();
  if (!asked) return;
  each_socket([this](int, ino_t ino) { state_->before.insert(ino); });
  state_->thread = std::thread([s = state_, asked] {
    std::unique_lock<std::mutex> lock(s->mutex);
    std::chrono::steady_clock::time_point seen{};
    while (!s->done) {
      s->wake.wait_for(lock, std::chrono::milliseconds(50));
      if (s->done || !asked()) continue;
      // A server that answers ends its connect well within the grace (the
      // leaving steps may still need one); past it, every socket the
      // connect opened since it began is shut, again and again: a driver
      // that tries another host, or without TLS, opens another.
      const auto now = std::chrono::steady_clock::now();
      if (seen == std::chrono::steady_clock::time_point{}) seen = now;
      if (now - seen < k_grace) continue;
      each_socket([s](int fd, ino_t ino) {
        if (!s->before.count(ino) && ::shutdown(fd, SHUT_RDWR) == 0) s->cut = true;
      });
    }
  });
}

ConnectWatch::~ConnectWatch() {
  if (state_->thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->done = true;
    }
    state_->wake.notify_all();
    state_->thread.join();
  }
  delete state_;
}

bool ConnectWatch::cut() const { return state_->cut.load(); }

}  // namespace brevant::data_internal
