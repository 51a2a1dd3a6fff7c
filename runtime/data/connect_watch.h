// A connect under way, cut short a second after a stop is asked for: the
// sockets it opened to the server it connects to (or to the pooler in
// front of it) are shut down, so a driver waiting for a server that
// accepts and never answers, or for a pooler's queue, fails at once instead
// of waiting out its login time-out or the pooler's. The server is known
// as the driver knows it: its host and port, or its Unix socket's folder
// and port, wherever the driver takes them from. Sockets opened before the
// connect, and sockets to any other host, port or folder, are never
// touched.
#pragma once

#include <string>
#include <vector>

#include "runtime/data/connection_string.h"

namespace brevant::data_internal {

// What a connect asks every few milliseconds while it runs; none set, a
// connect is never cut short.
void set_connect_stop_question(bool (*stop_asked)());

// One place a connect may reach: a TCP host (a name or an address) and
// port, or the Unix socket ".s.PGSQL.<port>" in the folder `host` (one that
// begins with "/", or "@" for the abstract namespace).
struct ConnectEndpoint {
  std::string host;
  int port = 0;
};
// The server a connect reaches, every host of a list; none for a connect
// without a server.
struct ConnectTarget {
  std::vector<ConnectEndpoint> endpoints;
};

// The server the PostgreSQL driver reaches with `attributes`, as libpq
// takes it: the string's Server and Port, else its data source's, then
// pqopt's host, hostaddr, port and service, the service file (PGSERVICEFILE,
// ~/.pg_service.conf, PGSYSCONFDIR), PGHOST, PGHOSTADDR, PGPORT and libpq's
// defaults. None for an SQLite file or a driver of another kind.
ConnectTarget connect_target(const ConnAttributes& attributes, bool sqlite);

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

// The addresses a target's hosts stand for, resolved once (a name the
// resolver does not know stands for none).
struct ResolvedTarget;
class TargetAddresses {
 public:
  explicit TargetAddresses(const ConnectTarget& target);
  ~TargetAddresses();
  TargetAddresses(const TargetAddresses&) = delete;
  TargetAddresses& operator=(const TargetAddresses&) = delete;
  // Whether the socket `fd` (inode `ino`) is connected, or connecting, to
  // one of the target's places: its host's address and its port, or its
  // socket in its folder.
  bool reached_by(int fd, unsigned long ino) const;

 private:
  ResolvedTarget* resolved_;
};

// The same, resolving the target anew.
bool reaches_target(int fd, unsigned long ino, const ConnectTarget& target);

}  // namespace brevant::data_internal
