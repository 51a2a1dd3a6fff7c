// Tests: steps of a test run in a forked child, as another user where the
// test may make one (root's runs give the child a user and group id and its
// groups; the ids need no account), its text handed back to the test.
#pragma once

#include <grp.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testing/common/short_folder.h"

namespace brevant::testing {

struct ChildUser {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // the supplementary groups, none when empty
};

struct ChildEnd {
  int status = -1;  // as waitpid gives it
  std::string text;  // what the body gave back
  bool ran() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  int signal() const { return WIFSIGNALED(status) ? WTERMSIG(status) : 0; }
};

// Whether this run may start children as other users.
inline bool may_switch_users() { return ::geteuid() == 0; }

// Runs `body` in a child, as `user` when given; the child ends with 0 once
// the body has given its text, 126 when it could not become the user.
inline ChildEnd in_child(const std::optional<ChildUser>& user, const std::function<std::string()>& body) {
  ChildEnd end;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return end;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    if (user) {
      const std::vector<gid_t>& g = user->groups;
      if (::setgroups(g.size(), g.empty() ? nullptr : g.data()) != 0 || ::setgid(user->gid) != 0 ||
          ::setuid(user->uid) != 0)
        std::_Exit(126);
    }
    const std::string text = body();
    for (size_t done = 0; done < text.size();) {
      ssize_t n = ::write(pipe_fds[1], text.data() + done, text.size() - done);
      if (n <= 0) std::_Exit(125);
      done += static_cast<size_t>(n);
    }
    std::_Exit(0);
  }
  ::close(pipe_fds[1]);
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) end.text.append(buf, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  if (pid > 0) ::waitpid(pid, &end.status, 0);
  return end;
}

// A folder under /tmp that other users may reach (the build's may lie where
// only root enters), removed with what it holds.
// While it lives, the calling thread (root's) keeps only an owner's rights
// to files: a file of root's of mode 0444 is read-only to it, as to any
// owner, where root would write it. Other threads and processes keep theirs.
class OwnerRightsOnly {
 public:
  OwnerRightsOnly() {
    header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
    const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    dropped[0].effective &= ~mask;
    dropped_ = ::syscall(SYS_capset, &header_, dropped) == 0;
  }
  ~OwnerRightsOnly() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }
  OwnerRightsOnly(const OwnerRightsOnly&) = delete;
  OwnerRightsOnly& operator=(const OwnerRightsOnly&) = delete;
  bool dropped() const { return dropped_; }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

class ReachableFolder {
 public:
  ReachableFolder() : made_("brevant-files"), top_(made_.path()) { ::chmod(top_.c_str(), 0755); }
  // A folder in it of the owner, group and mode given.
  std::filesystem::path folder(const std::string& name, uid_t uid, gid_t gid, mode_t mode) const {
    std::filesystem::path p = top_ / name;
    std::filesystem::create_directory(p);
    EXPECT_EQ(::chown(p.c_str(), uid, gid), 0);
    EXPECT_EQ(::chmod(p.c_str(), mode), 0);
    return p;
  }
  // A file of the owner, group and mode given, holding `text`.
  static void file(const std::filesystem::path& p, uid_t uid, gid_t gid, mode_t mode, const std::string& text) {
    std::ofstream(p) << text;
    EXPECT_EQ(::chown(p.c_str(), uid, gid), 0);
    EXPECT_EQ(::chmod(p.c_str(), mode), 0);
  }

 private:
  ShortFolder made_;
  std::filesystem::path top_;
};

}  // namespace brevant::testing
