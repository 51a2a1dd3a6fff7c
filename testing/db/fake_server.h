// A listener on loopback that plays a PostgreSQL server a stranger runs:
// it declines TLS and asks for the password in clear or as MD5, then
// refuses the login (28P01); or one that answers a byte at a time. What it
// received is kept, so a test can tell whether the password reached it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace brevant::testing {

class FakePgServer {
 public:
  enum Mode {
    AsksClearText,  // AuthenticationCleartextPassword
    AsksMd5,        // AuthenticationMD5Password
    RefusesAtOnce,  // the refusal without asking anything
    Trickles,       // a message header, then one byte a second, for two minutes
  };
  explicit FakePgServer(Mode mode);
  ~FakePgServer();
  int port() const { return port_; }
  // Every byte received on every connection so far.
  std::string received() const;
  // Trickles: whether it was still sending when the other end went away.
  bool cut_short() const { return cut_short_; }
  int connections() const { return connections_; }

 private:
  void serve();
  void answer(int fd);
  Mode mode_;
  int listener_ = -1, port_ = 0;
  std::atomic<bool> stop_{false}, cut_short_{false}, up_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};

}  // namespace brevant::testing
