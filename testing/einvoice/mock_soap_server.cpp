// The loopback SOAP server over OpenSSL's SSL API.
#include "testing/einvoice/mock_soap_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

#include "testing/common/test_port.h"
#include "testing/pki/testcerts.h"

namespace brevant::testing_ws {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string header(const std::string& head, const std::string& name) {
  std::string l = lower(head);
  size_t at = l.find("\r\n" + lower(name) + ":");
  if (at == std::string::npos) return "";
  size_t from = at + name.size() + 3;
  size_t end = head.find("\r\n", from);
  std::string v = head.substr(from, end - from);
  while (!v.empty() && v.front() == ' ') v.erase(0, 1);
  return v;
}

// The certificates are made with the rest of the test material: "server"
// is issued by the test CA, "stranger" by a CA nobody trusts.
ServerCert made_cert(const std::string& name) {
  const std::string& d = brevant::testing_pki::material().dir;
  ServerCert c{d + "/" + name + ".pem", d + "/" + name + ".key"};
  if (access(c.cert.c_str(), R_OK) != 0 || access(c.key.c_str(), R_OK) != 0)
    throw std::runtime_error("server certificate " + name + " is missing from the test material");
  return c;
}

}  // namespace

const ServerCert& server_cert() {
  static const ServerCert c = made_cert("server");
  return c;
}

const ServerCert& untrusted_server_cert() {
  static const ServerCert c = made_cert("stranger");
  return c;
}

MockSoapServer::MockSoapServer(const std::string& cert_pem, const std::string& key_pem) {
  if (!cert_pem.empty()) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, cert_pem.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, key_pem.c_str(), SSL_FILETYPE_PEM) != 1)
      throw std::runtime_error("mock server: TLS set-up");
    ctx_ = ctx;
  }
  listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
  // A port outside the kernel's range for clients' local ports.
  const int port = listen_fd_ < 0 ? 0 : brevant::testing::bind_test_server_port(listen_fd_);
  if (port == 0 || listen(listen_fd_, 8) != 0) throw std::runtime_error("mock server: listen");
  port_ = port;
  thread_ = std::thread([this] { serve(); });
}

MockSoapServer::~MockSoapServer() {
  stop_ = true;
  thread_.join();
  close(listen_fd_);
  if (ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

void MockSoapServer::answer(int status, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back({status, body});
}

void MockSoapServer::answer_raw(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back({0, bytes, true});
}

std::vector<Recorded> MockSoapServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void MockSoapServer::serve() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    int fd = accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    handle(fd);
    close(fd);
  }
}

void MockSoapServer::handle(int fd) {
  SSL* ssl = nullptr;
  if (ctx_) {
    ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ERR_clear_error();
      return;
    }
  }
  auto receive = [&](char* buf, int n) { return ssl ? SSL_read(ssl, buf, n) : static_cast<int>(read(fd, buf, n)); };
  auto send = [&](const std::string& s) {
    if (ssl) SSL_write(ssl, s.data(), static_cast<int>(s.size()));
    else if (write(fd, s.data(), s.size()) < 0) return;
  };

  std::string data;
  char buf[16384];
  size_t head_end = std::string::npos;
  size_t length = 0;
  for (;;) {
    if (head_end == std::string::npos) {
      head_end = data.find("\r\n\r\n");
      if (head_end != std::string::npos) length = std::stoul("0" + header(data.substr(0, head_end + 2), "Content-Length"));
    }
    if (head_end != std::string::npos && data.size() >= head_end + 4 + length) break;
    int n = receive(buf, sizeof buf);
    if (n <= 0 || data.size() > (64u << 20)) break;
    data.append(buf, n);
  }
  if (head_end != std::string::npos) {
    std::string head = data.substr(0, head_end + 2);
    Recorded r;
    size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    r.method = head.substr(0, sp1);
    r.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
    r.soap_action = header(head, "SOAPAction");
    if (r.soap_action.size() >= 2 && r.soap_action.front() == '"' && r.soap_action.back() == '"')
      r.soap_action = r.soap_action.substr(1, r.soap_action.size() - 2);
    r.content_type = header(head, "Content-Type");
    r.body = data.substr(head_end + 4, length);
    Canned c{404, ""};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(r);
      if (!answers_.empty()) {
        c = answers_.front();
        answers_.pop_front();
      }
    }
    if (c.raw) send(c.body);
    else send("HTTP/1.1 " + std::to_string(c.status) + (c.status == 200 ? " OK" : " Error") +
         "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(c.body.size()) +
         "\r\nConnection: close\r\n\r\n" + c.body);
  }
  if (ssl) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
}

}  // namespace brevant::testing_ws
