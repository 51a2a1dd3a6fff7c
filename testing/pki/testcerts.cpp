// Test keys and certificates made with the openssl command when the tests
// are built; nothing secret is kept in the source tree.
#include "testing/pki/testcerts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "einvoice/pki/xcrypto.h"
#include "runtime/support/settings.h"
#include "testing/common/unique_name.h"

namespace brevant::testing_pki {
namespace {

std::string q(const std::string& path) { return "'" + path + "'"; }

std::string log_path;

void must(const std::string& command) {
  if (!run(command)) throw std::runtime_error("test material: failed: " + command + " (see " + log_path + ")");
}

// The keys and certificates are made once, when the tests are built
// (scripts/make-test-pki); each test program works on a private copy, since
// tests write files beside them.
Material make() {
  const std::string made = BREVANT_TEST_PKI_DIR;
  if (access((made + "/signer.pfx").c_str(), R_OK) != 0)
    throw std::runtime_error("test material: " + made + " is missing; build the tests again");
  Material m;
  m.dir = (std::filesystem::temp_directory_path() / ("brevant-pki-" + brevant::testing::unique_suffix())).string();
  if (mkdir(m.dir.c_str(), 0700) != 0) throw std::runtime_error("test material: no temporary folder");
  log_path = m.dir + "/run.log";
  must("cp -R " + q(made) + "/. " + q(m.dir));
  const std::string& d = m.dir;
  m.ca_pem = d + "/ca.pem";
  m.signer_key = d + "/signer.key";
  m.signer_pub = d + "/signer.pub";
  m.dgi_key = d + "/dgi.key";
  m.dgi_pem = d + "/dgi.pem";
  m.signer = d + "/signer";
  m.expired = d + "/expired";
  m.future = d + "/future";
  m.noruc = d + "/noruc";
  m.legacy = d + "/legacy";
  return m;
}

}  // namespace

const Material& material() {
  static const Material m = make();
  // Removed when the test program ends; BREVANT_KEEP_TEST_PKI keeps it to look into.
  static const struct Cleanup {
    ~Cleanup() {
      if (!std::getenv("BREVANT_KEEP_TEST_PKI")) std::system(("rm -rf " + q(material().dir)).c_str());
    }
  } cleanup;
  return m;
}

bool run(const std::string& command) {
  std::string log = log_path.empty() ? std::string("/dev/null") : log_path;
  return std::system(("(" + command + ") >>" + q(log) + " 2>&1").c_str()) == 0;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string fresh_dir(const std::string& name) {
  static int counter = 0;
  std::string dir = material().dir + "/" + name + "-" + std::to_string(++counter);
  must("rm -rf " + q(dir) + " && mkdir -p " + q(dir));
  return dir;
}

Scene::Scene(DateTime now)
    : op(std::make_shared<RecordingOperator>()), clock(std::make_shared<ManualClock>(now)) {
  material();
  setenv("TZ", "UTC", 1);
  // No installation settings file reaches the tests.
  setenv("BREVANT_SETTINGS", "/dev/null", 1);
  reload_settings();
  previous_op_ = set_operator(op);
  previous_clock_ = set_clock(clock);
  char buf[4096];
  cwd_ = getcwd(buf, sizeof buf) ? buf : ".";
}

Scene::~Scene() {
  xCrypClose();
  set_operator(previous_op_);
  set_clock(previous_clock_);
  if (chdir(cwd_.c_str()) != 0) std::abort();
  for (const char* name : {"BREVANT_PFX_BASE_AS_PASSWORD", "BREVANT_PASSWORD_TABLE", "BREVANT_CFE_TDES_KEY",
                           "BREVANT_CFE_TDES_IV"}) {
    unsetenv(name);
  }
}

void set_setting(const std::string& name, const char* value) {
  if (value) {
    setenv(name.c_str(), value, 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace brevant::testing_pki
