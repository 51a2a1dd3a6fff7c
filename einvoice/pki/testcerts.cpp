// Test keys and certificates made with the openssl command; nothing secret is
// kept in the source tree.
#include "einvoice/pki/testcerts.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "einvoice/pki/xcrypto.h"
#include "runtime/support/settings.h"

namespace brevant::testing_pki {
namespace {

// Builds throwaway keys and certificates by running openssl through the shell, and gives each test
// a controlled environment. The first call of material() runs make(), which fills one temporary
// folder; later calls return the same paths, and the folder goes when the program ends. A Scene
// installs a recording operator and a manual clock, and its destructor releases the loaded
// certificate and puts the earlier ones back. Commands go through run(), or through must() where a
// failure has to stop the work. Paths are put in single quotes, so they must not contain one.
std::string q(const std::string& path) { return "'" + path + "'"; }

// The paths are relative, so openssl ca has to run inside the material folder. unique_subject = no
// lets several certificates carry the same subject, as signer, expired, future and legacy do.
const char* kCaConfig = R"([ca]
default_ca = ca_default
[ca_default]
database = index.txt
new_certs_dir = issued
serial = serial
default_md = sha256
policy = policy_any
unique_subject = no
email_in_dn = no
[policy_any]
countryName = optional
organizationName = optional
serialNumber = optional
commonName = supplied
)";

// Empty until make() has its folder; until then run() sends output to /dev/null.
std::string log_path;

void must(const std::string& command) {
  if (!run(command)) throw std::runtime_error("test material: failed: " + command + " (see " + log_path + ")");
}

Material make() {
  // Lower-case on purpose: certificate base names are compared lower-cased.
  Material m;
  m.dir = "/tmp/brevant-pki-" + std::to_string(getpid()) + "-" + std::to_string(std::time(nullptr));
  // mkdir fails on an existing folder, so material of another run is never mixed in.
  if (mkdir(m.dir.c_str(), 0700) != 0) throw std::runtime_error("test material: no temporary folder");
  // Set before the first must(), whose error text names this log.
  log_path = m.dir + "/openssl.log";
  const std::string& d = m.dir;
  write_file(d + "/ca.cnf", kCaConfig);
  write_file(d + "/index.txt", "");
  // The serial is hexadecimal: 01E240 is 123456 in decimal, and the first certificate issued gets
  // it. The load test expects that number for signer, so signer has to stay first.
  write_file(d + "/serial", "01E240\n");
  must("mkdir -p " + q(d + "/issued"));
  m.ca_pem = d + "/ca.pem";
  // -nodes leaves the CA key without a passphrase, so the later signing runs unattended. -utf8 is
  // needed for the accented letter in the subject.
  must("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + q(d + "/ca.key") + " -out " + q(m.ca_pem) +
       " -days 36500 -utf8 -subj '/C=UY/O=Dirección de Pruebas/CN=Test CA'");
  m.signer_key = d + "/signer.key";
  m.signer_pub = d + "/signer.pub";
  must("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " + q(m.signer_key));
  must("openssl pkey -in " + q(m.signer_key) + " -pubout -out " + q(m.signer_pub));
  m.dgi_key = d + "/dgi.key";
  m.dgi_pem = d + "/dgi.pem";
  must("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + q(m.dgi_key) + " -out " + q(m.dgi_pem) +
       " -days 36500 -subj '/C=UY/O=DGI/CN=CERT_DGI_EFACTURA'");

  // Every certificate issued here uses the one signer key; subject, dates and key file options are
  // what differ. The returned base has no extension: callers add .pem or .pfx.
  auto issue = [&](const std::string& name, const std::string& subject, const std::string& start,
                   const std::string& end, const std::string& pfx_options) {
    std::string base = d + "/" + name;
    must("openssl req -new -key " + q(m.signer_key) + " -out " + q(base + ".csr") + " -subj " + q(subject));
    // openssl ca takes explicit start and end dates, which makes the expired and the not yet valid
    // certificate possible. -batch suppresses its questions, and -preserveDN keeps the subject
    // fields in the order of the request.
    must("cd " + q(d) + " && openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in " +
         q(base + ".csr") + " -out " + q(base + ".pem") + " -startdate " + start + " -enddate " + end +
         " -notext -preserveDN");
    must("openssl pkcs12 -export " + pfx_options + " -in " + q(base + ".pem") + " -inkey " + q(m.signer_key) +
         " -out " + q(base + ".pfx") + " -passout pass:clave");
    return base;
  };
  const std::string with_ruc = "/C=UY/O=Empresa de Prueba/serialNumber=RUC210000000017/CN=Firmante";
  m.signer = issue("signer", with_ruc, "20200101000000Z", "20991231235959Z", "");
  m.expired = issue("expired", with_ruc, "20100101000000Z", "20150101000000Z", "");
  m.future = issue("future", with_ruc, "20900101000000Z", "20950101000000Z", "");
  m.noruc = issue("noruc", "/C=UY/O=Empresa de Prueba/CN=Sin Identificador", "20200101000000Z",
                  "20991231235959Z", "");
  m.legacy = issue("legacy", with_ruc, "20200101000000Z", "20991231235959Z", "-legacy");
  return m;
}

}  // namespace

const Material& material() {
  static const Material m = make();
  // Removed when the test program ends; BREVANT_KEEP_TEST_PKI keeps it to look into.
  static const struct Cleanup {
    // cleanup is constructed after m and so destroyed before it; the folder name is still there to
    // read.
    ~Cleanup() {
      if (!std::getenv("BREVANT_KEEP_TEST_PKI")) std::system(("rm -rf " + q(material().dir)).c_str());
    }
  } cleanup;
  return m;
}

bool run(const std::string& command) {
  std::string log = log_path.empty() ? std::string("/dev/null") : log_path;
  // The parentheses make the redirection cover a whole chain joined by &&, not just its last
  // command.
  return std::system(("(" + command + ") >>" + q(log) + " 2>&1").c_str()) == 0;
}

std::string read_file(const std::string& path) {
  // A file that cannot be opened reads as the empty text.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string fresh_dir(const std::string& name) {
  // One counter serves all names, so asking twice for the same name gives two folders, such as
  // make-1 and make-2.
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
  // If the folder cannot be read, "." makes the chdir in the destructor stay where it is.
  cwd_ = getcwd(buf, sizeof buf) ? buf : ".";
}

Scene::~Scene() {
  // The loaded certificate is global; left in place, it could be reused by the next scene for the
  // same base name.
  xCrypClose();
  set_operator(previous_op_);
  set_clock(previous_clock_);
  if (chdir(cwd_.c_str()) != 0) std::abort();
  // Settings changed through set_setting stay in the process environment, so a name missing from
  // this list would carry over into later tests.
  for (const char* name : {"BREVANT_PFX_BASE_AS_PASSWORD", "BREVANT_PASSWORD_TABLE", "BREVANT_CFE_TDES_KEY",
                           "BREVANT_CFE_TDES_IV"}) {
    unsetenv(name);
  }
}

void set_setting(const std::string& name, const char* value) {
  // Null removes the variable, while an empty string sets it to an empty value.
  if (value) {
    setenv(name.c_str(), value, 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace brevant::testing_pki
