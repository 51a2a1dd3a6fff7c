// The proxy that slows each round trip (see delaying_proxy.h).
#include "testing/db/delaying_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "testing/common/test_port.h"

namespace brevant::testing {

DelayingProxy::DelayingProxy(int upstream, std::chrono::milliseconds delay) : upstream_(upstream), delay_(delay) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int port = listener_ < 0 ? 0 : bind_test_server_port(listener_);
  if (port == 0 || ::listen(listener_, 16) != 0) return;
  port_ = port;
  acceptor_ = std::thread([this] {
    up_ = true;
    accept_loop();
  });
  // Up before a test forks a program: a thread still starting holds the
  // sanitizers' allocator, which the child would wait for for ever.
  while (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

DelayingProxy::~DelayingProxy() {
  ending_ = true;
  if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& t : threads_) t.join();
  for (int fd : open_) ::close(fd);
  if (listener_ >= 0) ::close(listener_);
}

std::string DelayingProxy::through(std::string cs) const {
  const std::string from = "Port=" + std::to_string(upstream_), to = "Port=" + std::to_string(port_);
  const size_t at = cs.find(from);
  return at == std::string::npos ? "" : cs.replace(at, from.size(), to);
}

void DelayingProxy::accept_loop() {
  while (!ending_) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    open_.push_back(fd);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
}

void DelayingProxy::serve(int client) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(upstream_));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_.push_back(server);
  }
  if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::shutdown(client, SHUT_RDWR);
    return;
  }
  char buf[65536];
  while (!ending_) {
    pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(p, 2, 50) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (!p[i].revents) continue;
      const ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
      if (n > 0) std::this_thread::sleep_for(delay_);
      if (n <= 0 || ::send(p[1 - i].fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) {
        ::shutdown(p[1 - i].fd, SHUT_RDWR);
        ::shutdown(p[i].fd, SHUT_RDWR);
        return;
      }
    }
  }
}

}  // namespace brevant::testing
