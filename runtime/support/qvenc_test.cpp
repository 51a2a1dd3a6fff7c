// Encryption round trips, key making and the refusals of wrong keys, damaged
// texts and mismatched checksum settings.
#include "runtime/support/qvenc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace brevant {
namespace {

const std::string k_key = "0123456789ABCDEF0123456789ABCDEF";

class Enc : public ::testing::Test {
 protected:
  Enc() { setenv("BREVANT_ENC_SERVER_KEY", "00112233445566778899AABBCCDDEEFF", 1); }
  ~Enc() override { unsetenv("BREVANT_ENC_SERVER_KEY"); }
};

TEST_F(Enc, RoundTripInEveryFormat) {
  struct Case { const char* format; bool checksum; const char* text; const char* back; };
  const Case cases[] = {
      {"CHAR_BASE64", true, "Clave del cliente 123", "Clave del cliente 123"},
      {"CHAR_HEXA", true, "Clave del cliente 123", "Clave del cliente 123"},
      {"CHAR_BASE64", false, "sin suma", "sin suma"},
      {"CHAR_HEXA", false, "sin suma", "sin suma"},
      {"CHAR_BASE64", true, "con blancos   ", "con blancos"},
      {"CHAR_BASE64", true, "", ""},
      {"CHAR_HEXA", true, "0123456789ABCDEF0123456789AB", "0123456789ABCDEF0123456789AB"},  // 32 with checksum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " '" + c.text + "'");
    QvEnc enc;
    enc.encodeformat = c.format;
    enc.usechecksum = c.checksum;
    ASSERT_EQ(enc.InitEncrypt(k_key), k_key);
    std::string cipher = enc.QVEncrypt(c.text);
    ASSERT_FALSE(cipher.empty());
    if (std::string(c.format) == "CHAR_HEXA") {
      EXPECT_EQ(cipher.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
    if (!std::string(c.back).empty()) {
      EXPECT_EQ(cipher.find(c.back), std::string::npos);
    }
    std::string plain = "x";
    EXPECT_EQ(enc.QVDecrypt(cipher, plain), 0);
    EXPECT_EQ(plain, c.back);
  }
}

TEST_F(Enc, KeysOfAnotherLengthAreReplacedByANewOne) {
  QvEnc enc;
  for (std::string key : {std::string(), std::string(31, 'A'), std::string(33, 'A')}) {
    std::string made = enc.InitEncrypt(key);
    EXPECT_EQ(made.size(), 32u);
    EXPECT_NE(made, key);
    EXPECT_EQ(made.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  }
  EXPECT_NE(enc.InitEncrypt(""), enc.InitEncrypt(""));
  EXPECT_EQ(enc.InitEncrypt(k_key + "   "), k_key + "   ");
  const std::string cipher = enc.QVEncrypt("con la clave sin blancos");
  QvEnc trimmed;
  trimmed.InitEncrypt(k_key);
  std::string plain;
  EXPECT_EQ(trimmed.QVDecrypt(cipher, plain), 0);
  EXPECT_EQ(plain, "con la clave sin blancos");
}

TEST_F(Enc, WrongKeysDamageAndMismatchedChecksumsAreRefused) {
  QvEnc enc;
  enc.InitEncrypt(k_key);
  const std::string cipher = enc.QVEncrypt("importe 1500.00");

  auto refused = [&](QvEnc& other, const std::string& text) {
    std::string plain = "left over";
    int rc = other.QVDecrypt(text, plain);
    return rc == -1 && plain.empty();
  };
  QvEnc other_key;
  other_key.InitEncrypt("FEDCBA9876543210FEDCBA9876543210");
  EXPECT_TRUE(refused(other_key, cipher));

  std::string damaged = cipher;
  damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
  EXPECT_TRUE(refused(enc, damaged));
  EXPECT_TRUE(refused(enc, "not base64!"));

  setenv("BREVANT_ENC_SERVER_KEY", "FFEEDDCCBBAA99887766554433221100", 1);
  QvEnc other_server;
  other_server.InitEncrypt(k_key);
  EXPECT_TRUE(refused(other_server, cipher));

  // Encrypted without the checksum, read with it: the last four characters
  // are taken for a checksum that does not match.
  setenv("BREVANT_ENC_SERVER_KEY", "00112233445566778899AABBCCDDEEFF", 1);
  QvEnc plain_enc;
  plain_enc.usechecksum = false;
  plain_enc.InitEncrypt(k_key);
  QvEnc with_sum;
  with_sum.InitEncrypt(k_key);
  EXPECT_TRUE(refused(with_sum, plain_enc.QVEncrypt("importe 1500.00")));
}

// The runtime's helpers: Base64 without checksum, a new key per call, and
// the empty text for whatever can't be decrypted.
TEST_F(Enc, HelpersRoundTripAndAnswerEmptyOnFailure) {
  std::string key = getEncryptionKey();
  ASSERT_EQ(key.size(), 32u);
  EXPECT_NE(getEncryptionKey(), key);
  std::string cipher = encrypt64("tarjeta 4509 9535 6623 3704   ", key);
  EXPECT_EQ(cipher.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  EXPECT_EQ(decrypt64(cipher, key), "tarjeta 4509 9535 6623 3704");
  EXPECT_EQ(decrypt64(cipher, getEncryptionKey()), "");
  std::string damaged = cipher;
  damaged[4] = damaged[4] == 'A' ? 'B' : 'A';
  EXPECT_EQ(decrypt64(damaged, key), "");
  EXPECT_EQ(decrypt64("", key), "");
  // A key of another length is replaced by a new one: nothing reads the
  // text back, not even with the key given.
  EXPECT_EQ(decrypt64(encrypt64("x", "corta"), "corta"), "");
  // No checksum inside: a helper text read by a class that expects one is refused.
  QvEnc with_sum;
  with_sum.InitEncrypt(key);
  std::string plain;
  EXPECT_EQ(with_sum.QVDecrypt(encrypt64("importe 1500.00", key), plain), -1);
}

TEST(EncChecksum, DependsOnOrderAndContent) {
  EXPECT_NE(QvEnc::QVCheckSum("ab"), QvEnc::QVCheckSum("ba"));
  EXPECT_NE(QvEnc::QVCheckSum("a"), QvEnc::QVCheckSum("b"));
  EXPECT_EQ(QvEnc::QVCheckSum(""), 0);
}

}  // namespace
}  // namespace brevant
