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
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/data/driver_log.h"
#include "testing/common/short_folder.h"
#include "testing/common/test_port.h"

using namespace brevant::data_internal;

namespace {

std::atomic<bool> g_stop{false};
bool stop_asked() { return g_stop.load(); }

// A loopback listener that takes connections and never answers: on
// 127.0.0.1 at a port of its own, or on another loopback address at a
// port given.
struct Silent {
  explicit Silent(uint32_t address = INADDR_LOOPBACK, int at = 0) : address(address) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int p = 0;
    if (fd >= 0 && at == 0) {
      p = brevant::testing::bind_test_server_port(fd);
    } else if (fd >= 0) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(address);
      a.sin_port = htons(static_cast<uint16_t>(at));
      if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) p = at;
    }
    if (p != 0 && ::listen(fd, 8) == 0) port = p;
  }
  ~Silent() { ::close(fd); }
  int connect_to() const {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? s : (::close(s), -1);
  }
  uint32_t address;
  int fd = -1, port = 0;
};

ConnectTarget at(const std::string& host, int port) { return ConnectTarget{{ConnectEndpoint{host, port}}}; }

// Whether a socket was shut down: a send on it fails.
bool shut(int fd) { return ::send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0; }

}  // namespace

// A stop asked for during a connect: past its grace the watch shuts the
// sockets opened to the server connected to, and only those. A socket
// pair, a connection to another server and one to another host on the
// server's own port (127.0.0.2) that another thread opens meanwhile keep
// working, and a watch that cut nothing says so.
TEST(ConnectWatch, CutsOnlyTheConnectsOwnSockets) {
  Silent server, other_server;
  ASSERT_NE(server.port, 0);
  ASSERT_NE(other_server.port, 0);
  Silent other_host(0x7F000002, server.port);
  ASSERT_EQ(other_host.port, server.port) << "127.0.0.2 can't listen on the server's port";
  set_connect_stop_question(stop_asked);
  g_stop = false;
  int pair[2] = {-1, -1}, elsewhere = -1, same_port = -1, own = -1;
  {
    ConnectWatch watch(at("127.0.0.1", server.port));
    std::thread another([&] {
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      elsewhere = other_server.connect_to();
      same_port = other_host.connect_to();
    });
    another.join();
    own = server.connect_to();  // the driver's, to the server
    ASSERT_GE(own, 0);
    ASSERT_GE(elsewhere, 0);
    ASSERT_GE(same_port, 0);
    g_stop = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    EXPECT_TRUE(watch.cut());
    EXPECT_TRUE(shut(own));
    EXPECT_FALSE(shut(elsewhere));
    EXPECT_FALSE(shut(same_port));
    EXPECT_FALSE(shut(pair[0]));
    char got = 0;
    EXPECT_EQ(::recv(pair[1], &got, 1, 0), 1);  // the pair still carries what is sent
  }
  {
    // A stop with no socket of the connect's opened: nothing is cut.
    ConnectWatch watch(at("127.0.0.1", server.port));
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    watch.finish();
    EXPECT_FALSE(watch.cut());
  }
  g_stop = false;
  set_connect_stop_question(nullptr);
  for (int fd : {pair[0], pair[1], elsewhere, same_port, own}) ::close(fd);
}

// The server a socket reaches is told by its peer's address and port (a
// host named, by each address it stands for), a Unix socket by its folder
// and the name PostgreSQL gives it, and a TCP connect still under way by
// the kernel's table.
TEST(ConnectWatch, TellsTheSocketsOfTheServer) {
  Silent server;
  const int tcp = server.connect_to();
  ASSERT_GE(tcp, 0);
  struct stat st {};
  ASSERT_EQ(::fstat(tcp, &st), 0);
  const int p = server.port;
  struct Case {
    ConnectTarget target;
    bool reached;
  } tcp_cases[] = {
      {ConnectTarget{{{"127.0.0.1", 1}, {"127.0.0.1", p}}}, true},
      {at("localhost", p), true},
      {at("127.0.0.1", p + 1), false},
      {at("127.0.0.2", p), false},
      {at("/tmp", p), false},
      {ConnectTarget{}, false},
  };
  for (const Case& c : tcp_cases) {
    SCOPED_TRACE(c.target.endpoints.empty() ? std::string("none") : c.target.endpoints.back().host);
    EXPECT_EQ(reaches_target(tcp, st.st_ino, c.target), c.reached);
  }
  // A Unix socket named as PostgreSQL names its own, in the folder given
  // (however the folder is written), in another folder, and one named
  // otherwise.
  // Under a short folder wherever the checkout lives: a socket's path must
  // fit in its address.
  const brevant::testing::ShortFolder made("brevant-watch");
  const std::filesystem::path dir = made.path();
  const std::filesystem::path other = dir / "other";
  std::filesystem::create_directories(other);
  struct UnixCase {
    std::string name;
    std::string folder;
    bool reached;
  } unix_cases[] = {
      {".s.PGSQL.6543", dir.string(), true},
      {".s.PGSQL.6543", dir.string() + "//", true},
      {".s.PGSQL.6543", (other / "..").string(), true},
      {".s.PGSQL.6543", other.string(), false},
      {".s.PGSQL.6544", dir.string(), false},
      {"other.sock", dir.string(), false},
  };
  for (const UnixCase& c : unix_cases) {
    SCOPED_TRACE(c.name + " in " + c.folder);
    const std::string path = (dir / c.name).string();
    std::filesystem::remove(path);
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
    EXPECT_EQ(reaches_target(client, st.st_ino, at(c.folder, 6543)), c.reached);
    EXPECT_FALSE(reaches_target(client, st.st_ino, at("127.0.0.1", 6543)));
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
    EXPECT_TRUE(reaches_target(pending, st.st_ino, at("10.0.0.254", 5999)));
    EXPECT_FALSE(reaches_target(pending, st.st_ino, at("10.0.0.253", 5999)));
    EXPECT_FALSE(reaches_target(pending, st.st_ino, at("10.0.0.254", 5998)));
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

namespace {

// Environment variables set for as long as it lives, each as it was after.
class Environment {
 public:
  Environment(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const char* name : {"PGHOST", "PGHOSTADDR", "PGPORT", "PGSERVICE", "PGSERVICEFILE", "PGSYSCONFDIR", "HOME"}) {
      const char* was = std::getenv(name);
      saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
      if (std::string(name) != "HOME") unsetenv(name);
    }
    for (const auto& [name, value] : values) setenv(name, value.c_str(), 1);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_)
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

std::string places(const ConnectTarget& t) {
  std::string out;
  for (const ConnectEndpoint& e : t.endpoints) out += (out.empty() ? "" : " ") + e.host + ":" + std::to_string(e.port);
  return out;
}

}  // namespace

// The watch's server is the one libpq reaches: the string's Server and
// Port, else its data source's, pqopt's host, hostaddr, port and service
// winning over them, the service file wherever libpq looks for it, PGHOST,
// PGPORT, libpq's default folder and port; every host of a list. None for
// an SQLite file, or a service no file defines (the driver fails at once).
TEST(ConnectWatch, TheServerIsTheOneLibpqReaches) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("target_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "home");
  std::filesystem::create_directories(dir / "etc");
  const std::string services = (dir / "services.conf").string();
  std::ofstream(services) << "[mute]\nhost=127.0.0.6\nport=6006\n";
  std::ofstream(dir / "home" / ".pg_service.conf") << "[mute]\nhost=127.0.0.7\nport=6007\n";
  std::ofstream(dir / "etc" / "pg_service.conf") << "[mute]\nhost=127.0.0.8\nport=6008\n";
  const std::string ini = (dir / "odbc.ini").string();
  // A name no other test gives a data source: the driver manager keeps
  // what it read of a data source, by name, across files.
  std::ofstream(ini) << "[vigia_destino]\nDriver=PostgreSQL\nServername=127.0.0.3\nPort=6003\nDatabase=brevant\n";
  const char* was_ini = std::getenv("ODBCINI");
  const std::string before_ini = was_ini ? was_ini : "";
  setenv("ODBCINI", ini.c_str(), 1);
  const std::string home = (dir / "home").string(), etc = (dir / "etc").string();
  const std::string pg = "Driver=PostgreSQL;Database=brevant;UID=postgres;";
  struct Case {
    std::string cs;
    std::vector<std::pair<const char*, std::string>> env;
    std::string reached;
  } cases[] = {
      {pg + "Server=127.0.0.1;Port=6001", {}, "127.0.0.1:6001"},
      {"DSN=vigia_destino;UID=postgres", {}, "127.0.0.3:6003"},
      {"DSN=vigia_destino;UID=postgres;Port=6013", {}, "127.0.0.3:6013"},
      {pg + "Server=127.0.0.1;pqopt={port=6004}", {}, "127.0.0.1:6004"},
      {pg + "pqopt={host=127.0.0.4 port=6014}", {}, "127.0.0.4:6014"},
      {pg + "pqopt={host=nadie.invalid hostaddr=127.0.0.5 port=6005}", {}, "127.0.0.5:6005"},
      {pg + "pqopt={service=mute}", {{"PGSERVICEFILE", services}}, "127.0.0.6:6006"},
      {pg + "pqopt={service=mute}", {{"HOME", home}}, "127.0.0.7:6007"},
      {pg + "pqopt={service=mute}", {{"HOME", home}, {"PGSYSCONFDIR", etc}}, "127.0.0.7:6007"},
      {pg + "pqopt={service=mute}", {{"HOME", (dir / "etc").string()}, {"PGSYSCONFDIR", etc}}, "127.0.0.8:6008"},
      {pg + "Server=127.0.0.1;pqopt={service=mute}", {{"PGSERVICEFILE", services}}, "127.0.0.1:6006"},
      {pg.substr(0, pg.size() - 1), {{"PGSERVICE", "mute"}, {"PGSERVICEFILE", services}}, "127.0.0.6:6006"},
      {pg + "Server=127.0.0.1", {{"PGPORT", "6009"}}, "127.0.0.1:6009"},
      {pg + "Port=6010", {{"PGHOST", "127.0.0.10"}}, "127.0.0.10:6010"},
      {pg + "Server=" + dir.string() + ";Port=6011", {}, dir.string() + ":6011"},
      {pg + "Port=6012", {}, "/var/run/postgresql:6012"},
      {pg + "pqopt={host=127.0.0.1,127.0.0.2 port=6015,6016}", {}, "127.0.0.1:6015 127.0.0.2:6016"},
      {pg + "pqopt={host=127.0.0.1,/tmp port=6017}", {}, "127.0.0.1:6017 /tmp:6017"},
      {pg + "pqopt={service=nadie}", {{"PGSERVICEFILE", services}}, ""},
      {"Driver=SQLite3;Database=" + (dir / "x.db").string(), {}, ""},
  };
  for (const Case& c : cases) {
    std::string env;
    for (const auto& [name, value] : c.env) env += std::string(" ") + name + "=" + value;
    SCOPED_TRACE(c.cs + env);
    Environment scoped({});
    for (const auto& [name, value] : c.env) setenv(name, value.c_str(), 1);
    const bool sqlite = c.cs.rfind("Driver=SQLite3", 0) == 0;
    EXPECT_EQ(places(connect_target(read_connection_string(c.cs).attributes, sqlite)), c.reached);
  }
  if (before_ini.empty()) unsetenv("ODBCINI");
  else setenv("ODBCINI", before_ini.c_str(), 1);
  std::filesystem::remove_all(dir);
}
