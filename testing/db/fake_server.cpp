// The fake PostgreSQL listener of the login tests.
#include "testing/db/fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "testing/common/test_port.h"

namespace brevant::testing {
namespace {

constexpr uint32_t k_ssl_request = 80877103, k_gss_request = 80877104;

void put32(std::string& b, uint32_t v) {
  v = htonl(v);
  b.append(reinterpret_cast<const char*>(&v), 4);
}

// A backend message: its type, its length and its body.
std::string message(char type, const std::string& body) {
  std::string m(1, type);
  put32(m, static_cast<uint32_t>(body.size() + 4));
  return m + body;
}

}  // namespace

FakePgServer::FakePgServer(Mode mode) : mode_(mode) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A port outside the kernel's range for clients' local ports.
  const int port = listener_ < 0 ? 0 : bind_test_server_port(listener_);
  if (port == 0 || ::listen(listener_, 8) != 0) return;
  port_ = port;
  thread_ = std::thread([this] {
    up_ = true;
    serve();
  });
  // Up before a test forks: a thread still starting holds the sanitizers'
  // allocator, which a forked child would wait for for ever.
  while (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakePgServer::~FakePgServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

std::string FakePgServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void FakePgServer::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    answer(fd);
    ::close(fd);
  }
}

void FakePgServer::answer(int fd) {
  // Reads what comes until `want` bytes are there, or the other end goes.
  std::string in;
  auto read_until = [&](size_t want) {
    while (in.size() < want && !stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      in.append(buf, static_cast<size_t>(n));
      std::lock_guard lock(mutex_);
      received_.append(buf, static_cast<size_t>(n));
    }
    return in.size() >= want;
  };
  auto send_all = [&](const std::string& b) { return ::send(fd, b.data(), b.size(), MSG_NOSIGNAL) == ssize_t(b.size()); };
  auto length_at = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, in.data() + at, 4);
    return ntohl(v);
  };
  // The requests for TLS or GSS encryption are declined, then the startup.
  for (;;) {
    if (!read_until(8)) return;
    const uint32_t len = length_at(0), code = length_at(4);
    if (len == 8 && (code == k_ssl_request || code == k_gss_request)) {
      in.erase(0, 8);
      if (!send_all("N")) return;
      continue;
    }
    if (!read_until(len)) return;
    in.erase(0, len);
    break;
  }
  if (mode_ == Trickles) {
    // A message header that promises a long body, then a byte a second.
    std::string head(1, 'R');
    put32(head, 1000);
    if (!send_all(head)) return;
    for (int i = 0; i < 120 && !stop_; ++i) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) {
        char b;
        if (::recv(fd, &b, 1, MSG_PEEK) <= 0) {  // the other end gave up
          cut_short_ = true;
          return;
        }
      }
      if (!send_all(std::string(1, '\0'))) {
        cut_short_ = true;
        return;
      }
    }
    return;
  }
  if (mode_ != RefusesAtOnce) {
    std::string ask;
    put32(ask, mode_ == AsksClearText ? 3 : 5);
    if (mode_ == AsksMd5) ask += "salt";
    if (!send_all(message('R', ask))) return;
    // The password message, if any comes, then the refusal a stranger could send.
    if (read_until(5)) read_until(1 + length_at(1));
  }
  send_all(message('E', std::string("SFATAL\0VFATAL\0C28P01\0Mpassword authentication failed\0\0", 54)));
}

}  // namespace brevant::testing
