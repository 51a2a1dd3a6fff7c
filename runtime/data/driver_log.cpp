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

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the file holds only the driver's disconnect lines, however many:
// read through a descriptor opened without following a link, checked as
// the file it is, a piece at a time.
bool only_disconnect_lines(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool only = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
              st.st_size > 0;
  static const std::string k_line = "PQfinish: ";
  size_t in_line = 0;  // characters of the current line read so far
  char buf[8192];
  ssize_t n = 0;
  char last = '\0';
  while (only && (n = ::read(fd, buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n && only; ++i) {
      const char ch = buf[i];
      if (in_line < k_line.size() && ch != k_line[in_line]) only = false;
      in_line = ch == '\n' ? 0 : in_line + 1;
      last = ch;
    }
  }
  ::close(fd);
  return only && n == 0 && last == '\n';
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
