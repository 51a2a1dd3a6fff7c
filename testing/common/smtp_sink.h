// Tests: the loopback SMTP sink (python3-aiosmtpd, testing/smtp_sink.py) in
// a folder of its own, and what it kept of each message: the envelope and
// content, the session's bytes as they came off the socket, the decoded
// headers, text and attachment names.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace brevant::testing {

class SmtpSink {
 public:
  SmtpSink();
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  // False when the sink did not come up (the reason is in why()).
  bool started() const { return started_; }
  const std::string& why() const { return why_; }
  int port() const { return port_; }
  // "127.0.0.1:port", as a mail server setting names it.
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  // A folder of the sink's own for files a test sends.
  const std::filesystem::path& dir() const { return dir_; }

  size_t count() const;
  // The envelope sender's line, the recipients' line, then the content.
  std::string message(size_t n) const;
  std::vector<std::string> messages() const;
  // The session's bytes up to the end of the n-th message's data.
  std::string wire(size_t n) const;
  // Subject, sender's display name, sender's address and number of defects.
  std::vector<std::string> headers(size_t n) const;
  // The text part as a mail reader decodes it.
  std::string text(size_t n) const;
  std::vector<std::string> attachment_names(size_t n) const;

  // A port nobody listens on at the moment (test_server_port()).
  static int free_port();

 private:
  std::string file(size_t n, const char* extension) const;
  std::filesystem::path dir_;
  pid_t pid_ = 0;
  int port_ = 0;
  bool started_ = false;
  std::string why_;
};

}  // namespace brevant::testing
