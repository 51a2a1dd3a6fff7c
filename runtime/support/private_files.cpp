// Own folders and whole-file replacement on POSIX calls.
#include "runtime/support/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace brevant {

mode_t current_umask() {
  // Read from the kernel, so the mask is never changed to learn it (another
  // thread may be creating a file).
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 022;
}

std::string own_folder(const std::string& dir, mode_t refused, bool parents) {
  if (dir.empty()) return "no hay carpeta";
  if (parents) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(dir).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "no se puede crear";
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return "no se puede leer";
  if (S_ISLNK(st.st_mode)) return "es un enlace";
  if (!S_ISDIR(st.st_mode)) return "no es una carpeta";
  if (st.st_uid != ::geteuid()) return "es de otro usuario";
  if (st.st_mode & refused & 022) return "otros usuarios pueden escribir en ella";
  if (st.st_mode & refused) return "otros usuarios pueden verla";
  return "";
}

namespace {

std::string folder_of(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

std::string errno_text(int e) { return std::strerror(e); }

// A name `.<name>.` and six letters or digits: a temporary file of a writer
// of that name.
bool temporary_of(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// Removes what killed writers of the name left in its folder: a temporary
// file no live writer holds (each holds a lock on his from its making to
// its rename). One the user may not open or remove is left alone.
void remove_leftovers(const std::string& dir, const std::string& prefix) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (!temporary_of(entry, prefix)) continue;
    const std::string path = dir + "/" + entry;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {}, now {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

std::string random_letters() {
  static const char k_letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char raw[6] = {};
  if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    const auto t = std::chrono::steady_clock::now().time_since_epoch().count();
    for (size_t i = 0; i < sizeof raw; ++i) raw[i] = static_cast<unsigned char>((t >> (8 * i)) ^ ::getpid());
  }
  std::string s;
  for (unsigned char c : raw) s += k_letters[c % (sizeof k_letters - 1)];
  return s;
}

// The new file, locked: an unnamed one in the folder where the file system
// makes them (`named` empty until it is linked), else one made under a
// temporary name. -1 with the reason.
int new_file(const std::string& dir, const std::string& prefix, std::string& named, std::string& reason) {
  named.clear();
  if (::access("/proc/self/fd", X_OK) == 0) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);
      return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      reason = "no file can be made in its folder: " + errno_text(errno);
      return -1;
    }
  }
  for (int tries = 0; tries < 3; ++tries) {
    std::string temp = dir + "/" + prefix + "XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
      reason = "no file can be made in its folder: " + errno_text(errno);
      return -1;
    }
    // Locked, and still the file at its name (a cleaner took it before the
    // lock otherwise).
    struct stat mine {}, there {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 && ::lstat(temp.c_str(), &there) == 0 &&
        mine.st_ino == there.st_ino && mine.st_dev == there.st_dev) {
      named = temp;
      return fd;
    }
    ::close(fd);
  }
  reason = "no file can be made in its folder";
  return -1;
}

// Gives the unnamed file a temporary name beside the target.
bool name_it(int fd, const std::string& dir, const std::string& prefix, std::string& named, std::string& reason) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < 20; ++tries) {
    std::string temp = dir + "/" + prefix + random_letters();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      named = temp;
      return true;
    }
    if (errno != EEXIST) break;
  }
  reason = "the file could not be named: " + errno_text(errno);
  return false;
}

// The old file's owner where the user may give it to him, else the
// writer's; its group where the user belongs to it; its mode, less the
// set-id bits a write by another user clears, and less the group's rights
// where the group could not be kept (no other group gains them).
bool keep_owner_group_and_mode(int fd, const struct stat& old) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return false;
  // The owner first: a change of owner clears the set-id bits of the mode.
  if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && made.st_gid != old.st_gid) ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    ::fstat(fd, &made);
  }
  mode_t mode = old.st_mode & 07777;
  if (made.st_uid != old.st_uid) mode &= ~static_cast<mode_t>(06000);
  if (made.st_gid != old.st_gid) mode &= ~static_cast<mode_t>(02070);
  return ::fchmod(fd, mode) == 0;
}

// What stands at the name and refuses a new file there, as the shell's `>`
// would be refused: a folder, or a file the user may not write (opened to
// write, without changing it). "" when nothing refuses; errno set else.
std::string refusal_of_target(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "";
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return "a folder stands at its name";
  }
  if (!S_ISREG(st.st_mode)) return "";
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return "";
  }
  const int e = errno;
  if (e == ELOOP || e == ENXIO || e == ENOENT) return "";  // no longer the file looked at
  errno = e;
  if (e == EACCES || e == EPERM || e == EROFS) return "the file is read-only to this user";
  return "the file can't be written: " + errno_text(e);
}

std::string temporary_prefix(const std::string& path) {
  return "." + std::filesystem::path(path).filename().string() + ".";
}

}  // namespace

std::string may_replace(const std::string& path) {
  if (path.empty()) return "no file is named";
  std::string reason = refusal_of_target(path);
  if (!reason.empty()) return reason;
  // A file can be made in the folder: an unnamed one where the file system
  // makes them, else one under a temporary name, removed at once.
  std::string named;
  int fd = new_file(folder_of(path), temporary_prefix(path), named, reason);
  if (fd < 0) return reason;
  if (!named.empty()) ::unlink(named.c_str());
  ::close(fd);
  return "";
}

bool replace_file(const std::string& path, const std::string& bytes, mode_t mode) {
  std::string reason;
  return replace_file(path, bytes, mode, reason);
}

bool replace_file(const std::string& path, const std::string& bytes, mode_t mode, std::string& reason) {
  reason.clear();
  const std::string dir = folder_of(path);
  const std::string prefix = temporary_prefix(path);
  // A file the user may not write, or a folder, is kept, as the shell keeps
  // it.
  reason = refusal_of_target(path);
  if (!reason.empty()) return false;
  struct stat old {};
  const bool rewrite = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  remove_leftovers(dir, prefix);
  std::string named;
  int fd = new_file(dir, prefix, named, reason);
  if (fd < 0) return false;
  // A file already at the name keeps its group and mode (a private file
  // must not become everyone's to read) and its owner where the system
  // allows; a link or anything else there is replaced by a new file of
  // `mode`.
  bool ok = rewrite ? keep_owner_group_and_mode(fd, old) : ::fchmod(fd, mode & ~current_umask() & 07777) == 0;
  if (!ok) reason = "its mode could not be set: " + errno_text(errno);
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      reason = "writing failed: " + errno_text(n < 0 ? errno : ENOSPC);
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    reason = "writing failed: " + errno_text(errno);
  }
  if (ok && named.empty()) ok = name_it(fd, dir, prefix, named, reason);
  if (ok && ::rename(named.c_str(), path.c_str()) != 0) {
    ok = false;
    reason = "the file could not take its name: " + errno_text(errno);
  }
  const int saved = errno;
  if (!ok && !named.empty()) ::unlink(named.c_str());
  // Closed last (the data is on disk since fsync): the lock holds the
  // temporary name against cleaners until the file has taken its own.
  ::close(fd);
  errno = saved;
  return ok;
}

}  // namespace brevant
