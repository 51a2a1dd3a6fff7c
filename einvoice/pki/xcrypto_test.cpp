// Loading, reuse, validity and release of the signing certificate, and the
// preparation of certificate files from a PKCS#12 file.
#include "einvoice/pki/xcrypto.h"

#include <gtest/gtest.h>

#include <cctype>

#include "einvoice/pki/pki.h"
#include "testing/pki/testcerts.h"

namespace brevant {
namespace {

using testing_pki::Material;
using testing_pki::material;
using testing_pki::read_file;
using testing_pki::run;
using testing_pki::Scene;
using testing_pki::set_setting;

// Exercises the certificate functions against real files made by openssl, with the clock and the
// message boxes under test control. Each test opens a Scene before it loads anything, and the end
// of that Scene releases the certificate, so no load is answered by one from an earlier scene.
// Tests that need altered files work on copies in a folder from fresh_dir, leaving the shared
// material as it was. Failures are checked by three signs: the empty result, the empty _xCryptoPub
// and the boxes recorded.
std::string q(const std::string& s) { return "'" + s + "'"; }

// The certificate's base name is kept lower-cased, whatever the case of the
// folders it lies in.
std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Copies the certificate files of `from` to `dir/name`; returns the new base.
std::string copy_cert(const std::string& from, const std::string& dir, const std::string& name) {
  std::string base = dir + "/" + name;
  // EXPECT rather than ASSERT, because the fatal form needs a function that returns void.
  EXPECT_TRUE(run("cp " + q(from + ".pem") + " " + q(base + ".pem") + " && cp " + q(from + ".pfx") + " " +
                  q(base + ".pfx")));
  return base;
}

TEST(SigningCertificate, LoadFillsTheCertificate) {
  Scene scene;
  const Material& m = material();
  // The blanks around both arguments check that xCrypCreate trims them; with them left on, neither
  // the path nor the password would fit.
  std::string text = xCrypCreate("  " + m.signer + ".pem  ", " clave ");
  ASSERT_TRUE(_xCryptoPub);
  std::string der_b64;
  X509_ReadStringFromFile(der_b64, m.signer + ".pem");
  EXPECT_EQ(text, der_b64);
  const xCryptoUtils& c = *_xCryptoPub;
  EXPECT_EQ(c.x509certificate, der_b64);
  EXPECT_EQ(c._rut, "RUC210000000017");
  // The issuer reads in the reverse of the order given to openssl, which was country,
  // organisation, common name.
  EXPECT_EQ(c.issuername, "CN=Test CA,O=Dirección de Pruebas,C=UY");  // UTF-8
  // The decimal form of the hexadecimal 01E240 that make() writes as the first serial.
  EXPECT_EQ(c.issuerserial, "123456");
  EXPECT_EQ(c._notafter, "2099-12-31T23:59:59Z");
  EXPECT_EQ(c._base, lowered(m.signer));
  EXPECT_EQ(c.privkfile, m.signer + ".pfx");
  EXPECT_EQ(c._tit, "clave");
  // A 2048-bit key has 2048 / 8 = 256 bytes.
  EXPECT_EQ(RSA_KeyBytes(c.privatekey), 256);
  EXPECT_EQ(c.publickey, rsaGetPublicKeyFromCert(m.signer + ".pem"));
  EXPECT_TRUE(c.errmsg.empty());
  EXPECT_FALSE(c.includebase64cert);
  EXPECT_TRUE(scene.op->boxes.empty());
}

TEST(SigningCertificate, FailedLoadsShowTheirMessageAndLeaveNothingLoaded) {
  const Material& m = material();
  std::string dir = testing_pki::fresh_dir("fail");
  std::string no_key = dir + "/nokey";
  // Copies the certificate without its .pfx, so the load gets past the dates and stops at the
  // missing key file.
  ASSERT_TRUE(run("cp " + q(m.signer + ".pem") + " " + q(no_key + ".pem")));
  ASSERT_TRUE(run("openssl x509 -in " + q(m.signer + ".pem") + " -outform DER -out " + q(dir + "/signer.der")));
  struct Case {
    std::string file, password;
    DateTime now;
    std::string message;
  };
  const DateTime in_2024(Date(2024, 3, 5), 14, 7, 9);
  // A case shows the message of the first check it fails. The expired and future certificates have
  // a good key file and password, yet stop at the dates.
  const Case cases[] = {
      {dir + "/none.pem", "clave", in_2024, "No pudo leerse el Archivo de Certificado '" + dir + "/none.pem'"},
      {m.expired + ".pem", "clave", in_2024, "Este Certificado caducó en 2015-01-01T00:00:00Z"},
      {m.future + ".pem", "clave", in_2024, "Este Certificado recién será válido a partir de 2090-01-01T00:00:00Z"},
      {no_key + ".pem", "clave", in_2024, "No se encuentra Archivo de Clave Privada '" + no_key + ".pfx'"},
      {m.signer + ".pem", "mala", in_2024, "No es válida la contraseña"},
      // A certificate file not named ".pem" has no key file to open.
      {dir + "/signer.der", "clave", in_2024, "No es válida la contraseña"},
      // The end of validity is still valid up to its last second, and only then.
      {m.expired + ".pem", "clave", DateTime(Date(2015, 1, 1), 0, 0, 1), "Este Certificado caducó en 2015-01-01T00:00:00Z"},
  };
  for (const Case& c : cases) {
    Scene scene(in_2024);
    // A good certificate is loaded first so that there is something to drop. noruc is not among
    // the cases; with the same base name the call would be answered by reuse.
    ASSERT_FALSE(xCrypCreate(m.noruc + ".pem", "clave").empty());
    // Moved only after the first load: noruc starts in 2020 and could not be loaded at the 2015
    // time of the last case.
    scene.clock->set(c.now);
    EXPECT_EQ(xCrypCreate(c.file, c.password), "") << c.file;
    EXPECT_FALSE(_xCryptoPub) << "a failed load also drops the certificate loaded before";
    // Exactly one box: a failure is reported once, and the load does not go on to later checks.
    ASSERT_EQ(scene.op->boxes.size(), 1u) << c.file;
    EXPECT_EQ(scene.op->boxes[0], c.message);
  }
  // Two seconds before the time of the last case, the same certificate still loads.
  Scene last(DateTime(Date(2014, 12, 31), 23, 59, 59));
  EXPECT_FALSE(xCrypCreate(m.expired + ".pem", "clave").empty());
}

TEST(SigningCertificate, LoadedCertificateIsReusedOnlyForTheSameBaseName) {
  Scene scene;
  const Material& m = material();
  std::string dir = testing_pki::fresh_dir("reuse");
  std::string base = copy_cert(m.signer, dir, "empresa");
  std::string text = xCrypCreate(base + ".pem", "clave");
  ASSERT_FALSE(text.empty());
  // With both files gone, any attempt to read them again would fail, so the calls below can
  // succeed by reuse alone.
  ASSERT_TRUE(run("rm " + q(base + ".pem") + " " + q(base + ".pfx")));
  // No file is read and the password is not used.
  EXPECT_EQ(xCrypCreate(base + ".PEM", "otra"), text);
  // The base name without extension matches as well, since xCrypCreate strips .pem from the
  // request before comparing.
  EXPECT_EQ(xCrypCreate(base, ""), text);
  EXPECT_TRUE(scene.op->boxes.empty());
  // A name that only begins the loaded one is another certificate.
  EXPECT_EQ(xCrypCreate(dir + "/empre.pem", "clave"), "");
  // The failed request has also dropped the certificate that was loaded for the longer name.
  EXPECT_FALSE(_xCryptoPub);
  ASSERT_EQ(scene.op->boxes.size(), 1u);
}

TEST(SigningCertificate, EmptyRequestDoesNotReuse) {
  Scene scene;
  ASSERT_FALSE(xCrypCreate(material().signer + ".pem", "clave").empty());
  // An empty name never matches the loaded certificate. It goes through a normal load, which drops
  // the loaded one and then fails.
  EXPECT_EQ(xCrypCreate("", ""), "");
  EXPECT_FALSE(_xCryptoPub);
}

TEST(SigningCertificate, EmptyPasswordOpensWithTheBaseNameUnlessTurnedOff) {
  const Material& m = material();
  std::string dir = testing_pki::fresh_dir("basepw");
  std::string base = dir + "/firma";
  // The key file is exported again with the lower-cased base, folder included, as its password,
  // because that is what an empty password stands for by default.
  ASSERT_TRUE(run("cp " + q(m.signer + ".pem") + " " + q(base + ".pem") + " && openssl pkcs12 -export -in " +
                  q(m.signer + ".pem") + " -inkey " + q(m.signer_key) + " -out " + q(base + ".pfx") +
                  " -passout " + q("pass:" + lowered(base))));
  {
    Scene scene;
    ASSERT_FALSE(xCrypCreate(base + ".pem", "").empty());
    ASSERT_TRUE(_xCryptoPub);
    EXPECT_EQ(_xCryptoPub->_tit, lowered(base));
  }
  {
    // A new Scene is needed here: with the certificate of the block above still loaded, the same
    // base name would be reused and the setting never consulted.
    Scene scene;
    set_setting("BREVANT_PFX_BASE_AS_PASSWORD", "0");
    EXPECT_EQ(xCrypCreate(base + ".pem", ""), "");
    ASSERT_EQ(scene.op->boxes.size(), 1u);
    EXPECT_EQ(scene.op->boxes[0], "No es válida la contraseña");
  }
}

TEST(SigningCertificate, TypedPasswordGoesThroughTheInstallationTable) {
  const Material& m = material();
  std::string dir = testing_pki::fresh_dir("table");
  // Table: every lower-case letter moves one on; all else stays.
  std::string table = "# substitution of typed passwords\n";
  for (int b = 0; b < 256; ++b) {
    // "a" to "y" move on by one and "z" stays, so "c", 63 in hexadecimal, is written as 64. "y"
    // and "z" both give "z"; the table need not be reversible.
    int to = (b >= 'a' && b < 'z') ? b + 1 : b;
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", to);
    // Sixteen values to a line, separated by blanks, which gives 16 lines for the 256 bytes.
    table += std::string(hex) + (b % 16 == 15 ? "\n" : " ");
  }
  testing_pki::write_file(dir + "/table", table);
  // Three valid values instead of 256: the reader accepts each one but rejects the table for its
  // size.
  testing_pki::write_file(dir + "/short", "00 01 02\n");
  std::string base = dir + "/sub";
  // The key file gets the substituted password, so the typed one can open it only through the
  // table.
  ASSERT_TRUE(run("cp " + q(m.signer + ".pem") + " " + q(base + ".pem") + " && openssl pkcs12 -export -in " +
                  q(m.signer + ".pem") + " -inkey " + q(m.signer_key) + " -out " + q(base + ".pfx") +
                  " -passout pass:dmbwf"));
  {
    Scene scene;
    EXPECT_EQ(xCrypCreate(base + ".pem", "clave"), "") << "without the table the password is used as typed";
    // The failed call before it left nothing loaded, so this one really opens the key file.
    EXPECT_EQ(xCrypCreate(base + ".pem", "dmbwf").empty(), false);
  }
  {
    Scene scene;
    set_setting("BREVANT_PASSWORD_TABLE", (dir + "/table").c_str());
    // Checks the substitution on its own, so that a failing load below can be told from a wrong
    // table.
    EXPECT_EQ(*xencripta("clave"), "dmbwf");
    ASSERT_FALSE(xCrypCreate(base + ".pem", "clave").empty());
    ASSERT_TRUE(_xCryptoPub);
    EXPECT_EQ(_xCryptoPub->_tit, "dmbwf");
  }
  {
    Scene scene;
    set_setting("BREVANT_PASSWORD_TABLE", (dir + "/short").c_str());
    EXPECT_EQ(xCrypCreate(base + ".pem", "clave"), "");
    ASSERT_EQ(scene.op->boxes.size(), 1u);
    EXPECT_EQ(scene.op->boxes[0],
              "No pudo leerse la tabla de sustitución de contraseñas que nombra BREVANT_PASSWORD_TABLE (256 bytes "
              "en hexadecimal): revise ese archivo");
    EXPECT_EQ(scene.op->boxes[0].find(dir), std::string::npos);  // a secret setting's value
  }
}

TEST(SigningCertificate, SubjectWithoutTaxIdentifierGivesRuc) {
  Scene scene;
  ASSERT_FALSE(xCrypCreate(material().noruc + ".pem", "clave").empty());
  ASSERT_TRUE(_xCryptoPub);
  // The noruc subject has no serialNumber field, so "=RUC" is not found and the bare prefix is
  // stored; the load still succeeds.
  EXPECT_EQ(_xCryptoPub->_rut, "RUC");
}

TEST(SigningCertificate, ValidityIsCheckedOnTheClockBeforeEachUse) {
  // The clock starts inside the validity of the expired certificate, 2010 to 2015, since it could
  // not be loaded at a later time.
  Scene scene(DateTime(Date(2014, 6, 1)));
  ASSERT_FALSE(xCrypCreate(material().expired + ".pem", "clave").empty());
  EXPECT_TRUE(certificate_valid());
  scene.clock->set(DateTime(Date(2015, 1, 1), 0, 0, 0));
  EXPECT_TRUE(certificate_valid());
  // One second past the end, the check shows its box and releases the certificate.
  scene.clock->set(DateTime(Date(2015, 1, 1), 0, 0, 1));
  EXPECT_FALSE(certificate_valid());
  EXPECT_FALSE(_xCryptoPub);
  ASSERT_EQ(scene.op->boxes.size(), 1u);
  EXPECT_EQ(scene.op->boxes[0], "Este Certificado caducó en 2015-01-01T00:00:00Z");
  EXPECT_FALSE(certificate_valid());
  EXPECT_EQ(scene.op->boxes.size(), 1u) << "no certificate: no message";
}

TEST(SigningCertificate, CloseReleases) {
  Scene scene;
  // Closing with nothing loaded is allowed and gives the same result.
  EXPECT_EQ(xCrypClose(), 0);
  ASSERT_FALSE(xCrypCreate(material().signer + ".pem", "clave").empty());
  EXPECT_EQ(xCrypClose(), 0);
  EXPECT_FALSE(_xCryptoPub);
  EXPECT_EQ(xCryptoSign(1, "<CFE></CFE>", "CFE", 1), "");
}

TEST(SigningCertificate, MakecertWritesDerAndPemBesideThePfx) {
  Scene scene;
  const Material& m = material();
  std::string dir = testing_pki::fresh_dir("make");
  // The upper-case extension checks that it is recognised in any case and that the file is still
  // opened under its own name.
  ASSERT_TRUE(run("cp " + q(m.signer + ".pfx") + " " + q(dir + "/Firma.PFX")));
  EXPECT_GT(xmakecert(" " + dir + "/Firma.PFX ", "clave"), 0);
  ASSERT_TRUE(run("openssl x509 -in " + q(m.signer + ".pem") + " -outform DER -out " + q(dir + "/expected.der")));
  EXPECT_EQ(read_file(dir + "/Firma.cer"), read_file(dir + "/expected.der"));
  std::string pem = read_file(dir + "/Firma.pem");
  EXPECT_EQ(pem.rfind("-----BEGIN CERTIFICATE-----\n", 0), 0u);
  // The header line is 27 characters plus a line feed, so the Base64 text starts at position 28
  // and the next line feed marks the end of its first line.
  EXPECT_EQ(pem.find('\n', 28) - 28, 64u) << "lines of 64 characters";
  ASSERT_TRUE(run("openssl x509 -in " + q(dir + "/Firma.pem") + " -noout"));

  // The name has no extension, so xmakecert looks for none.pfx and gives -1 before calling the
  // layer.
  EXPECT_EQ(xmakecert(dir + "/none", "clave"), -1);
  ASSERT_TRUE(run("cp " + q(m.signer + ".pfx") + " " + q(dir + "/bad.pfx")));
  EXPECT_LE(xmakecert(dir + "/bad", "mala"), 0);
  // The wrong password ends the work at the extraction, before any PEM file is written.
  EXPECT_FALSE(run("test -e " + q(dir + "/bad.pem")));
  // xmakecert reports failure by its result alone, even for the missing file and the wrong
  // password.
  EXPECT_TRUE(scene.op->boxes.empty());
}

}  // namespace
}  // namespace brevant
