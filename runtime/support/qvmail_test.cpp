// Mail against a small SMTP server of the test's own on the loopback: the
// envelope, the headers, the text and an attachment as the server got them;
// refused addresses; and no password sent over a connection in the clear.
#include "runtime/support/qvmail.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/unique_name.h"

namespace brevant {
namespace {

// Answers one SMTP session and keeps what the client sent.
class FakeSmtp {
 public:
  FakeSmtp() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 1);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeSmtp() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  std::string transcript() {
    if (thread_.joinable()) thread_.join();
    return got_;
  }

 private:
  void say(int c, const char* s) { (void)!write(c, s, strlen(s)); }
  void serve() {
    int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    say(c, "220 fake\r\n");
    std::string buf;
    bool data = false;
    char chunk[4096];
    ssize_t n;
    while ((n = read(c, chunk, sizeof chunk)) > 0) {
      buf.append(chunk, static_cast<size_t>(n));
      size_t eol;
      while (!buf.empty()) {
        if (data) {
          size_t end = buf.find("\r\n.\r\n");
          if (end == std::string::npos) break;
          got_ += buf.substr(0, end + 5);
          buf.erase(0, end + 5);
          data = false;
          say(c, "250 queued\r\n");
          continue;
        }
        if ((eol = buf.find("\r\n")) == std::string::npos) break;
        std::string line = buf.substr(0, eol);
        buf.erase(0, eol + 2);
        got_ += line + "\n";
        if (line.rfind("EHLO", 0) == 0) say(c, "250 fake\r\n");
        else if (line.rfind("DATA", 0) == 0) { say(c, "354 go\r\n"); data = true; }
        else if (line.rfind("QUIT", 0) == 0) { say(c, "221 bye\r\n"); close(c); return; }
        else say(c, "250 ok\r\n");
      }
    }
    close(c);
  }
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string got_;
};

TEST(Mail, MessageReachesTheServer) {
  FakeSmtp server;
  auto attachment = std::filesystem::temp_directory_path() / ("brevant-mail-" + brevant::testing::unique_suffix() + ".txt");
  std::ofstream(attachment) << "adjunto de prueba";
  ASSERT_EQ(qvMLoginSMTP("127.0.0.1:" + std::to_string(server.port()), "Brevant", "erp@example.com"), 0);
  int rc = qvMSend("ana@example.com; luis@example.com", "jefe@example.com", "oculto@example.com",
                   "Cierre\r\nBcc: intruso@example.com", "Texto del mensaje", attachment.string());
  int error = -1;
  EXPECT_EQ(qvMError(error), rc);
  ASSERT_EQ(rc, 0) << qvMErrorText();
  std::string got = server.transcript();
  for (const char* s : {"MAIL FROM:<erp@example.com>", "RCPT TO:<ana@example.com>", "RCPT TO:<luis@example.com>",
                        "RCPT TO:<jefe@example.com>", "RCPT TO:<oculto@example.com>", "Subject: Cierre  Bcc: intruso",
                        "To: ana@example.com, luis@example.com", "Cc: jefe@example.com", "Texto del mensaje",
                        "YWRqdW50byBkZSBwcnVlYmE="})
    EXPECT_NE(got.find(s), std::string::npos) << s << "\n" << got;
  EXPECT_EQ(got.find("oculto@example.com\r\n"), std::string::npos);  // Bcc is no header
  EXPECT_EQ(got.find("\nBcc:"), std::string::npos);
  std::filesystem::remove(attachment);
  qvMLogout();
}

TEST(Mail, RefusalsAndNoPasswordInTheClear) {
  qvMLogout();
  EXPECT_NE(qvMSend("a@example.com", "", "", "s", "t"), 0);  // not logged in
  ASSERT_EQ(qvMLoginSMTP("127.0.0.1:1", "", "erp@example.com"), 0);
  EXPECT_NE(qvMSend("a@example.com\r\nRCPT TO:<b@example.com>", "", "", "s", "t"), 0);
  EXPECT_NE(qvMSend("", "", "", "s", "t"), 0);
  EXPECT_NE(qvMSend("a@example.com", "", "", "s", "t", "/no/such/file"), 0);

  FakeSmtp server;  // offers no encryption
  ASSERT_EQ(qvMLoginSMTP("127.0.0.1:" + std::to_string(server.port()), "", "erp@example.com", "erp", "s3cr3t"), 0);
  EXPECT_NE(qvMSend("a@example.com", "", "", "s", "t"), 0);
  qvMLogout();
  std::string got = server.transcript();
  EXPECT_EQ(got.find("AUTH"), std::string::npos);
  EXPECT_EQ(got.find("MAIL FROM"), std::string::npos);
}

}  // namespace
}  // namespace brevant
