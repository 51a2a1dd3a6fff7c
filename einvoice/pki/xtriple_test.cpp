// Encryption of the complementary fiscal data, decrypted back with the
// openssl command.
#include "einvoice/pki/xcrypto.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "einvoice/pki/pki.h"
#include "testing/pki/testcerts.h"
#include "einvoice/pki/xmltext.h"

namespace brevant {
namespace {

using testing_pki::material;
using testing_pki::read_file;
using testing_pki::run;
using testing_pki::Scene;
using testing_pki::set_setting;
using testing_pki::write_file;

// Runs xtriple on short texts and undoes its work with the openssl command, so the cipher is
// checked by a second implementation. SetUp prepares a fresh folder, a certificate and the
// settings that xtriple works from; key_cipher and data_cipher then cut the two cipher values out
// of its result, and decrypt turns them back into the plain element. Files pass between the test
// and openssl through that folder, which is also the current one. The last test spoils the
// settings and the certificate one at a time and counts the message boxes that scene collects.
const char* kKeyHex = "0123456789ABCDEFFEDCBA987654321089ABCDEF01234567";
const char* kIvHex = "1234567890ABCDEF";

// Quotes a path for the shell commands below; the path itself must hold no single quote, which
// would end the quoting early.
std::string q(const std::string& s) { return "'" + s + "'"; }

// A working directory with the authority's certificate and the settings.
class FiscalDataEncryption : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_pki::fresh_dir("xtriple");
    // The openssl commands name their files without a folder, so the current folder has to be dir.
    // A failed ASSERT here keeps the test body from running.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(run("cp " + q(material().dgi_pem) + " dgiprueba.pem"));
    set_setting("BREVANT_CONFIG_DIR", dir.c_str());
    set_setting("BREVANT_CFE_TDES_KEY", kKeyHex);
    set_setting("BREVANT_CFE_TDES_IV", kIvHex);
  }
  // Key and vector stay as the test left them; SetUp assigns both again before the next test of
  // this fixture.
  void TearDown() override { set_setting("BREVANT_CONFIG_DIR", nullptr); }

  // The cipher values of the EncryptedData that replaced the element.
  static std::string key_cipher(const std::string& text) {
    // EncryptedKey is cut out first, so the CipherValue found is the one of the key and not the
    // one of the data.
    return pki_text::getValue(pki_text::gettoken(pki_text::gettoken(text, "EncryptedKey", 1), "CipherValue", 1));
  }
  static std::string data_cipher(const std::string& text) {
    // The key's CipherValue stands before the data's, so the search starts behind the key. Without
    // an EncryptedKey in the text, find gives npos and substr throws.
    std::string data = text.substr(text.find("</EncryptedKey>"));
    return pki_text::getValue(pki_text::gettoken(data, "CipherValue", 1));
  }

  // Decrypts with openssl: the key block with the authority's private key,
  // the data with the key and vector found in it.
  std::string decrypt(const std::string& text, std::string* key_block = nullptr) {
    write_file(dir + "/key.bin", cnvBytesFromB64Str(key_cipher(text)));
    // pkeyutl takes PKCS #1 v1.5 padding when told nothing else, which matches the rsa-1_5 method
    // named in the layout test.
    EXPECT_TRUE(run("openssl pkeyutl -decrypt -inkey " + q(material().dgi_key) + " -in key.bin -out block.bin"));
    std::string block = read_file(dir + "/block.bin");
    // Handed over before the size check, so a caller can still compare a block of the wrong
    // length.
    if (key_block) *key_block = block;
    // 8 bytes of vector and 24 bytes of key make 32. The check also keeps substr(8) from throwing
    // on a shorter block.
    if (block.size() != 32) return "";
    write_file(dir + "/data.bin", cnvBytesFromB64Str(data_cipher(text)));
    // With -nopad openssl leaves the blanks at the end in place, so the tests can count them;
    // otherwise it would look for its own padding there and fail.
    EXPECT_TRUE(run("openssl enc -d -des-ede3-cbc -nopad -K " + cnvHexStrFromBytes(block.substr(8)) + " -iv " +
                    cnvHexStrFromBytes(block.substr(0, 8)) + " -in data.bin -out plain.bin"));
    return read_file(dir + "/plain.bin");
  }

  Scene scene;
  std::string dir;
};

TEST_F(FiscalDataEncryption, DecryptsToTheElementAndItsBlanks) {
  struct Case {
    size_t content;  // characters between the tags (the tags are 39)
    size_t blanks;
  };
  // The length is filled up with blanks to a multiple of 8. Content 2 gives 39 + 2 = 41 and needs
  // 7 to reach 48; content 9 gives 48 and needs none, so no extra block is added.
  const Case cases[] = {{1, 0}, {2, 7}, {8, 1}, {9, 0}, {0, 1}, {25, 0}};
  for (const Case& c : cases) {
    std::string element = "<Compl_Fiscal_Data>" + std::string(c.content, 'x') + "</Compl_Fiscal_Data>";
    std::string text = "<CFE><A>1</A>" + element + "<B>2</B></CFE>";
    std::string result = xtriple(text);
    // An unchanged text has no EncryptedKey, so it must stop here before data_cipher cuts at it.
    ASSERT_NE(result, text) << c.content;
    EXPECT_EQ(cnvBytesFromB64Str(data_cipher(result)).size(), element.size() + c.blanks);
    std::string block;
    EXPECT_EQ(decrypt(result, &block), element + std::string(c.blanks, ' ')) << c.content;
    // The vector comes first in the block and the key after it, the order in which decrypt takes
    // them apart.
    EXPECT_EQ(block, cnvBytesFromHexStr(kIvHex) + cnvBytesFromHexStr(kKeyHex));
    EXPECT_EQ(result.rfind("<CFE><A>1</A><EncryptedData ", 0), 0u);
    const std::string tail = "</EncryptedData><B>2</B></CFE>";
    EXPECT_EQ(result.substr(result.size() - tail.size()), tail);
  }
}

TEST_F(FiscalDataEncryption, EncryptedDataLayout) {
  std::string result = xtriple("<Compl_Fiscal_Data><D>1</D></Compl_Fiscal_Data>");
  const std::string expected =
      "<EncryptedData xmlns:xenc=\"http://www.w3.org/2001/04/xmlenc#\" Type=\"http://www.w3.org/2001/04/xmlenc#Element\">\n"
      "<EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#tripledes-cbc\"></EncryptionMethod>\n"
      "<KeyInfo xmlns:dsig=\"http://www.w3.org/2000/09/xmldsig#\">\n"
      "<EncryptedKey Recipient=\"name:CERT_DGI_EFACTURA\">\n"
      "<EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#rsa-1_5\"></EncryptionMethod>\n"
      "<KeyInfo><KeyName>CERT_DGI_EFACTURA</KeyName></KeyInfo>\n"
      "<CipherData><CipherValue>" + key_cipher(result) + "</CipherValue></CipherData></EncryptedKey></KeyInfo>\n"
      "<CipherData><CipherValue>" + data_cipher(result) + "</CipherValue></CipherData></EncryptedData>";
  // Both cipher values are copied from the result itself, so this compares the markup around them,
  // line breaks included. The decrypting test covers the values.
  EXPECT_EQ(result, expected);
  // An RSA cipher text is as long as the modulus, so 256 bytes mean a 2048-bit key.
  EXPECT_EQ(cnvBytesFromB64Str(key_cipher(result)).size(), 256u);
}

TEST_F(FiscalDataEncryption, OnlyTheFirstElementIsReplaced) {
  std::string text = "<Compl_Fiscal_Data>uno</Compl_Fiscal_Data><Compl_Fiscal_Data>dos</Compl_Fiscal_Data>";
  std::string result = xtriple(text);
  EXPECT_EQ(result.find("uno"), std::string::npos);
  // 42 is the length of the second element: 39 characters of tags and the 3 of "dos".
  EXPECT_EQ(result.substr(result.size() - 42), "<Compl_Fiscal_Data>dos</Compl_Fiscal_Data>");
}

TEST_F(FiscalDataEncryption, ElementWithAttributesIsReplacedWhereItStands) {
  std::string text = "<Compl_Fiscal_Data>a</Compl_Fiscal_Data><Compl_Fiscal_Data Id=\"1\">b</Compl_Fiscal_Data>";
  std::string result = xtriple(text);
  EXPECT_EQ(result.rfind("<Compl_Fiscal_Data>a</Compl_Fiscal_Data><EncryptedData ", 0), 0u);
  // The attribute is part of what was encrypted. The element has 47 characters, 39 and 7 for the
  // attribute and 1 of content, so one blank fills it to 48.
  EXPECT_EQ(decrypt(result), "<Compl_Fiscal_Data Id=\"1\">b</Compl_Fiscal_Data> ");
}

TEST_F(FiscalDataEncryption, DataCipherIsStableKeyCipherIsNot) {
  const std::string text = "<Compl_Fiscal_Data>fijo</Compl_Fiscal_Data>";
  std::string first = xtriple(text);
  std::string second = xtriple(text);
  EXPECT_EQ(data_cipher(first), data_cipher(second));
  // Key and vector come from the settings, so equal data gives equal cipher text. The padding of
  // rsa-1_5 holds random bytes, so the encrypted key differs at each call.
  EXPECT_NE(key_cipher(first), key_cipher(second));
}

// A text without fiscal data stays as it is. Fiscal data that cannot be
// encrypted (no usable key or vector, no certificate in the configuration
// folder, one that gives no key) is never handed back in the clear: the
// result is empty and a message box says why.
TEST_F(FiscalDataEncryption, DataThatCannotBeEncryptedIsNeverGivenBackInTheClear) {
  const std::string text = "<CFE><Compl_Fiscal_Data>x</Compl_Fiscal_Data></CFE>";
  EXPECT_EQ(xtriple("<CFE><Otro>x</Otro></CFE>"), "<CFE><Otro>x</Otro></CFE>");
  EXPECT_TRUE(scene.op->boxes.empty());
  struct Case {
    const char* key;
    const char* iv;
  };
  // In turn: no key, no vector, a key of only 2 bytes, and a vector with letters that are not
  // hexadecimal.
  const Case bad_settings[] = {{nullptr, kIvHex}, {kKeyHex, nullptr}, {"0123", kIvHex}, {kKeyHex, "12345678ZZ"}};
  size_t boxes = 0;
  for (const Case& c : bad_settings) {
    set_setting("BREVANT_CFE_TDES_KEY", c.key);
    set_setting("BREVANT_CFE_TDES_IV", c.iv);
    EXPECT_EQ(xtriple(text), "");
    // Exactly one box for each failure; the running count is carried on to the certificate cases
    // below.
    ASSERT_EQ(scene.op->boxes.size(), ++boxes);
    EXPECT_NE(scene.op->boxes.back().find("BREVANT_CFE_TDES_KEY"), std::string::npos) << scene.op->boxes.back();
  }
  set_setting("BREVANT_CFE_TDES_KEY", kKeyHex);
  set_setting("BREVANT_CFE_TDES_IV", kIvHex);
  // This call must raise no box, since the final count leaves room only for the three certificate
  // failures.
  ASSERT_NE(xtriple(text), text);
  // The certificate is read from the configuration folder only: one in the
  // current folder is not used.
  ASSERT_TRUE(run("mkdir -p conf"));
  // conf is empty, while the current folder still holds a good dgiprueba.pem.
  set_setting("BREVANT_CONFIG_DIR", (dir + "/conf").c_str());
  EXPECT_EQ(xtriple(text), "");
  set_setting("BREVANT_CONFIG_DIR", dir.c_str());
  ASSERT_TRUE(run("echo broken > dgiprueba.pem"));
  EXPECT_EQ(xtriple(text), "");
  ASSERT_TRUE(run("rm dgiprueba.pem"));
  EXPECT_EQ(xtriple(text), "");
  ASSERT_EQ(scene.op->boxes.size(), boxes + 3);
  // The four boxes of the settings cases come first, so these are the boxes at 4 to 6.
  for (size_t i = boxes; i < boxes + 3; ++i) EXPECT_NE(scene.op->boxes[i].find("dgiprueba.pem"), std::string::npos);
}

}  // namespace
}  // namespace brevant
