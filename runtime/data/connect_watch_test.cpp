// The watch over a connect cuts only the connect's own sockets (those to
// the server it reaches), never another thread's; the driver's disconnect
// log goes whatever its length.
#include "runtime/data/connect_watch.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/data/driver_log.h"
#include "testing/common/test_port.h"

using namespace brevant::data_internal;

namespace {

std::atomic<bool> g_stop{false};
bool stop_asked() { return g_stop.load(); }

// A loopback listener that takes connections and never answers.
struct Silent {
  Silent() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int p = fd < 0 ? 0 : brevant::testing::bind_test_server_port(fd);
    if (p != 0 && ::listen(fd, 8) == 0) port = p;
  }
  ~Silent() { ::close(fd); }
  int connect_to() const {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? s : (::close(s), -1);
  }
  int fd = -1, port = 0;
};

// Whether a socket was shut down: a send on it fails.
bool shut(int fd) { return ::send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0; }

}  // namespace

// A stop asked for during a connect: past its grace the watch shuts the
// sockets opened to the server connected to, and only those. A socket
// pair and a connection to another server that another thread opens
// meanwhile keep working, and a watch that cut nothing says so.
TEST(ConnectWatch, CutsOnlyTheConnectsOwnSockets) {
  Silent server, other_server;
  ASSERT_NE(server.port, 0);
  ASSERT_NE(other_server.port, 0);
  set_connect_stop_question(stop_asked);
  g_stop = false;
  int pair[2] = {-1, -1}, elsewhere = -1, own = -1;
  {
    ConnectWatch watch(ConnectTarget{{server.port}});
    std::thread another([&] {
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      elsewhere = other_server.connect_to();
    });
    another.join();
    own = server.connect_to();  // the driver's, to the server
    ASSERT_GE(own, 0);
    ASSERT_GE(elsewhere, 0);
    g_stop = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    EXPECT_TRUE(watch.cut());
    EXPECT_TRUE(shut(own));
    EXPECT_FALSE(shut(elsewhere));
    EXPECT_FALSE(shut(pair[0]));
    char got = 0;
    EXPECT_EQ(::recv(pair[1], &got, 1, 0), 1);  // the pair still carries what is sent
  }
  {
    // A stop with no socket of the connect's opened: nothing is cut.
    ConnectWatch watch(ConnectTarget{{server.port}});
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    watch.finish();
    EXPECT_FALSE(watch.cut());
  }
  g_stop = false;
  set_connect_stop_question(nullptr);
  for (int fd : {pair[0], pair[1], elsewhere, own}) ::close(fd);
}

// The server a socket reaches is told by its peer, a Unix socket by the
// name PostgreSQL gives it, and a TCP connect still under way by the
// kernel's table.
TEST(ConnectWatch, TellsTheSocketsOfTheServer) {
  Silent server;
  const int tcp = server.connect_to();
  ASSERT_GE(tcp, 0);
  struct stat st {};
  ASSERT_EQ(::fstat(tcp, &st), 0);
  EXPECT_TRUE(reaches_target(tcp, st.st_ino, ConnectTarget{{1, server.port}}));
  EXPECT_FALSE(reaches_target(tcp, st.st_ino, ConnectTarget{{server.port + 1}}));
  EXPECT_FALSE(reaches_target(tcp, st.st_ino, ConnectTarget{}));
  // A Unix socket named as PostgreSQL names its own, and one named otherwise.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("watch_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto& [name, reached] : {std::pair<std::string, bool>{".s.PGSQL.6543", true}, {"other.sock", false}}) {
    SCOPED_TRACE(name);
    const std::string path = (dir / name).string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof a.sun_path);
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::fstat(client, &st), 0);
    EXPECT_EQ(reaches_target(client, st.st_ino, ConnectTarget{{6543}}), reached);
    ::close(client);
    ::close(listener);
  }
  // A connect under way (to an address that never answers the handshake).
  const int pending = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in far{};
  far.sin_family = AF_INET;
  far.sin_port = htons(5999);
  far.sin_addr.s_addr = htonl(0x0A0000FE);  // 10.0.0.254, routed nowhere here
  if (::connect(pending, reinterpret_cast<sockaddr*>(&far), sizeof far) != 0 && errno == EINPROGRESS) {
    ASSERT_EQ(::fstat(pending, &st), 0);
    EXPECT_TRUE(reaches_target(pending, st.st_ino, ConnectTarget{{5999}}));
    EXPECT_FALSE(reaches_target(pending, st.st_ino, ConnectTarget{{5998}}));
  }
  ::close(pending);
  ::close(tcp);
  std::filesystem::remove_all(dir);
}

// The driver's disconnect log of this process is removed however many
// disconnects it holds; one holding any other line is kept.
TEST(DriverLog, OnlyDisconnectLinesGoWhateverTheirNumber) {
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  const std::string base = std::string("/tmp/psqlodbc_watchtest_") + pw->pw_name + std::to_string(::getpid());
  struct Case {
    int lines;
    bool other;
    bool removed;
  } cases[] = {{1, false, true}, {400, false, true}, {400, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + (c.other ? " and another line" : ""));
    const std::string path = base + ".log";
    {
      std::ofstream f(path);
      for (int i = 0; i < c.lines; ++i) f << "PQfinish: 0x55d0c0ffee" << i << "\n";
      if (c.other) f << "conn=0x55d0c0ffee, PGAPI_DriverConnect( in)='DSN=x;'\n";
    }
    remove_disconnect_log();
    EXPECT_EQ(!std::filesystem::exists(path), c.removed);
    std::filesystem::remove(path);
  }
}
