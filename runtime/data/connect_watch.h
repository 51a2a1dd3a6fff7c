// A connect under way, cut short a second after a stop is asked for: the
// sockets it opened to the server it connects to (or to the pooler in
// front of it) are shut down, so a driver waiting for a server that
// accepts and never answers, or for a pooler's queue, fails at once instead
// of waiting out its login time-out or the pooler's. Another thread's
// sockets, opened meanwhile, are never touched.
#pragma once

#include <string>
#include <vector>

namespace brevant::data_internal {

// What a connect asks every few milliseconds while it runs; none set, a
// connect is never cut short.
void set_connect_stop_question(bool (*stop_asked)());

// The server a connect reaches: its ports (TCP, or the Unix socket
// ".s.PGSQL.<port>" in a folder); none for a connect without a server.
struct ConnectTarget {
  std::vector<int> ports;
};

class ConnectWatch {
 public:
  // Notes the sockets already open (none of them is cut) and begins the watch.
  explicit ConnectWatch(ConnectTarget target);
  ~ConnectWatch();
  ConnectWatch(const ConnectWatch&) = delete;
  ConnectWatch& operator=(const ConnectWatch&) = delete;
  // Ends the watch: nothing is cut after it (the connect has returned).
  void finish();
  // Whether the stop cut the connect short (a socket of it was shut down).
  bool cut() const;

 private:
  struct State;
  State* state_;
};

// Whether the socket `fd` (inode `ino`) is connected, or connecting, to one
// of `target`'s ports.
bool reaches_target(int fd, unsigned long ino, const ConnectTarget& target);

}  // namespace brevant::data_internal
