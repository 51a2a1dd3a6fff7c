// A proxy on loopback in front of the PostgreSQL server on a port: every
// piece it passes on, either way, waits a while first, as over a slow
// network each round trip does.
#pragma once

#include <atomic>
#include <chrono>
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

 private:
  void accept_loop();
  void serve(int client);
  int upstream_;
  std::chrono::milliseconds delay_;
  int listener_ = -1, port_ = 0;
  std::atomic<bool> ending_{false}, up_{false};
  std::mutex mutex_;
  std::vector<int> open_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace brevant::testing
