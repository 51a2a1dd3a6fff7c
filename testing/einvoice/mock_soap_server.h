// A SOAP server on the loopback for the tests of the web-service calls:
// HTTPS (or plain HTTP) on 127.0.0.1 with an ephemeral port, one request per
// connection, canned answers in turn, every request recorded. It runs on a
// thread of the test and stops with its object; every wait is bounded.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brevant::testing_ws {

struct Recorded {
  std::string method, path, soap_action, content_type, body;
};

struct Canned {
  int status = 200;
  std::string body;
  bool raw = false;  // body is the whole answer, status line and headers too
};

class MockSoapServer {
 public:
  // TLS with the certificate and key (PEM files); both empty: plain HTTP.
  MockSoapServer(const std::string& cert_pem, const std::string& key_pem);
  ~MockSoapServer();
  MockSoapServer(const MockSoapServer&) = delete;
  MockSoapServer& operator=(const MockSoapServer&) = delete;

  int port() const { return port_; }
  // Queues an answer; without one the server answers 404 with no body.
  void answer(int status, const std::string& body);
  // Queues an answer sent byte for byte as given (status line, headers and
  // body), the connection closed after it: how a server that cuts its
  // answer short is played.
  void answer_raw(const std::string& bytes);
  std::vector<Recorded> requests() const;

 private:
  void serve();
  void handle(int fd);

  void* ctx_ = nullptr;  // SSL_CTX
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::deque<Canned> answers_;
  std::vector<Recorded> requests_;
  std::thread thread_;
};

// Certificate and key of a server named 127.0.0.1, issued by the test CA of
// the PKI material; made once per run.
struct ServerCert {
  std::string cert, key;
};
const ServerCert& server_cert();
// The same for a CA of its own that no test trusts.
const ServerCert& untrusted_server_cert();

}  // namespace brevant::testing_ws
