// A port for a test server of the tests' own, drawn as the scripts'
// test_port draws one (scripts/lib/env.sh): outside the kernel's range for
// the local ports of clients' connections, so that no connection takes it
// before its server listens, or while its server is down for a restart.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>

namespace brevant::testing {

// A port nobody listens on at the moment, from 10000 up where the range
// leaves ports there, else from 1024 up; 0 when the range leaves none.
inline int test_server_port() {
  int lo = 32768, hi = 60999;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> lo >> hi;
  int floor = 10000;
  if (lo <= floor && hi >= 65535) floor = 1024;
  const int below = lo > floor ? lo - floor : 0, above = hi < 65535 ? 65535 - hi : 0;
  if (below + above == 0) return 0;
  std::random_device seed;
  std::mt19937 draw(seed());
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int r = static_cast<int>(draw() % static_cast<unsigned>(below + above));
    const int port = r < below ? floor + r : hi + 1 + r - below;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (s >= 0) ::close(s);
    if (free) return port;
  }
  return 0;
}

// Binds `fd`, a TCP socket, on loopback to a port drawn as
// test_server_port draws one (drawn again when another took it meanwhile);
// the port, or 0 when none could be bound.
inline int bind_test_server_port(int fd) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int port = test_server_port();
    if (port == 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return port;
  }
  return 0;
}

}  // namespace brevant::testing
