// A proxy on loopback in front of the PostgreSQL server on a port: every
// piece it passes on, either way, waits a while first, as over a slow
// network each round trip does. It keeps the messages the clients sent,
// so a test can count what a program sent after a moment.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brevant::testing {

class DelayingProxy {
 public:
  DelayingProxy(int upstream, std::chrono::milliseconds delay);
  ~DelayingProxy();
  DelayingProxy(const DelayingProxy&) = delete;
  DelayingProxy& operator=(const DelayingProxy&) = delete;
  int port() const { return port_; }
  // `cs` (a connection string naming the server's port) through the proxy;
  // "" when it names another port.
  std::string through(std::string cs) const;

  // A message a client sent: its type as the protocol marks it ('Q' a
  // query, 'P' a statement to prepare, 'B' its values, 'E' its execution,
  // 'S' the end of a round trip, 'X' the session's end; 's' a session's
  // start-up, 'c' a cancel request, 't' a request for TLS), the
  // statement's text for 'Q' and 'P', and when the proxy received it.
  struct Message {
    char type = 0;
    std::string text;
    std::chrono::steady_clock::time_point at;
  };
  // Every message received so far, in order.
  std::vector<Message> sent() const;
  // Called with each message as it is received, before it is passed on (on
  // the proxy's own thread, one message at a time).
  void on_message(std::function<void(const Message&)> hook);
  // Of `messages`, the round trips: each query, each sync.
  static int round_trips(const std::vector<Message>& messages);

 private:
  void accept_loop();
  void serve(int client);
  // The messages whole in `pending` (a client's bytes so far), kept and
  // taken off it; `started` once its start-up was read.
  void take_messages(std::string& pending, bool& started);
  int upstream_;
  std::chrono::milliseconds delay_;
  int listener_ = -1, port_ = 0;
  std::atomic<bool> ending_{false}, up_{false};
  mutable std::mutex mutex_;
  std::vector<int> open_;
  std::vector<Message> sent_;
  std::function<void(const Message&)> hook_;
  std::mutex hook_mutex_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace brevant::testing
