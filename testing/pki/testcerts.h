// Test material made by the openssl command when the tests are built, and
// copied into a private temporary folder of each test program: a CA, a
// signer valid until 2099, an expired one, a not-yet-valid one, one without a
// tax identifier, a legacy PKCS#12 file, the tax authority's recipient
// certificate and the loopback servers' certificates. Also a recording operator and small helpers shared by tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/support/datetime.h"
#include "runtime/support/operator.h"

namespace brevant::testing_pki {

struct Material {
  std::string dir;          // the folder that holds everything
  std::string ca_pem;       // CA certificate (issuer "CN=Test CA,O=Dirección de Pruebas,C=UY")
  std::string signer_key;   // the signer's private key, PKCS#8 PEM, unencrypted
  std::string signer_pub;   // its public key, PEM
  std::string dgi_key;      // the recipient's private key
  std::string dgi_pem;      // the recipient's certificate
  // Certificates with B + ".pem" and B + ".pfx" (password "clave"):
  std::string signer;       // serial 123456, subject with serialNumber=RUC210000000017
  std::string expired;      // 2010-01-01 .. 2015-01-01
  std::string future;       // 2090-01-01 .. 2095-01-01
  std::string noruc;        // subject without a tax identifier
  std::string legacy;       // ".pfx" written with the legacy algorithms
};

// The test program's copy, made at its first use.
const Material& material();

// Runs a shell command; true when it exits with 0. Output goes to a log in
// the material folder.
bool run(const std::string& command);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
// A fresh empty folder under the material folder.
std::string fresh_dir(const std::string& name);

class RecordingOperator : public Operator {
 public:
  std::vector<std::string> boxes;
  void status(const std::string&) override {}
  Answer message_box(const std::string& text, const std::string&, Icon, Buttons, Answer answer) override {
    boxes.push_back(text);
    return answer;
  }
  int poll_key(double) override { return -1; }
};

// Installs a recording operator and a manual clock for one test and puts
// them back afterwards; also restores the working directory.
class Scene {
 public:
  explicit Scene(DateTime now = DateTime(Date(2024, 3, 5), 14, 7, 9));
  ~Scene();
  std::shared_ptr<RecordingOperator> op;
  std::shared_ptr<ManualClock> clock;

 private:
  std::shared_ptr<Operator> previous_op_;
  std::shared_ptr<Clock> previous_clock_;
  std::string cwd_;
};

// Sets or clears an environment setting for the current test.
void set_setting(const std::string& name, const char* value);

}  // namespace brevant::testing_pki
