// Removes the line psqlODBC logs at a disconnect (see driver_log.h).
#include "runtime/data/driver_log.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace brevant::data_internal {

namespace {

constexpr const char* k_folder = "/tmp";
constexpr off_t k_most = 4096;  // a few disconnects' lines

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the file holds only the driver's disconnect lines: read through
// a descriptor opened without following a link, checked as the file it is.
bool only_disconnect_lines(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
      st.st_size <= k_most) {
    char buf[k_most + 1];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) text.assign(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (text.empty() || text.back() != '\n') return false;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, 10, "PQfinish: ") != 0) return false;
    at = text.find('\n', at) + 1;
  }
  return true;
}

}  // namespace

void remove_disconnect_log() {
  const passwd* pw = ::getpwuid(::getuid());
  if (!pw) return;
  const std::string tail = std::string("_") + pw->pw_name + std::to_string(::getpid()) + ".log";
  DIR* d = ::opendir(k_folder);
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind("psqlodbc_", 0) != 0 || !ends_with(name, tail)) continue;
    const std::string path = std::string(k_folder) + "/" + name;
    if (only_disconnect_lines(path)) ::unlink(path.c_str());
  }
  ::closedir(d);
}

}  // namespace brevant::data_internal
