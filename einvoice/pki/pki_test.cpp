// The PKI layer against known values and against the openssl command.
#include "einvoice/pki/pki.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "testing/pki/testcerts.h"

namespace brevant {
namespace {

using testing_pki::Material;
using testing_pki::material;
using testing_pki::read_file;
using testing_pki::run;
using testing_pki::Scene;
using testing_pki::write_file;

// Quotes a path for the shell. The text must not contain a single quote itself, since nothing
// escapes it.
std::string q(const std::string& s) { return "'" + s + "'"; }

TEST(PkiConversions, Base64AndHexBothWays) {
  struct Case {
    std::string bytes, b64, hex;
  };
  // One, two and three bytes cover the three Base64 endings: two, one and no equals signs. The
  // last case has a zero byte and bytes above 7F; its length is given because a plain literal
  // would stop at the zero.
  const Case cases[] = {
      {"f", "Zg==", "66"},
      {"fo", "Zm8=", "666F"},
      {"foo", "Zm9v", "666F6F"},
      {std::string("\x00\xff\x10\x80", 4), "AP8QgA==", "00FF1080"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cnvB64StrFromBytes(c.bytes), c.b64);
    EXPECT_EQ(cnvBytesFromB64Str(c.b64), c.bytes) << c.b64;
    EXPECT_EQ(cnvHexStrFromBytes(c.bytes), c.hex);
    EXPECT_EQ(cnvBytesFromHexStr(c.hex), c.bytes) << c.hex;
    EXPECT_EQ(cnvB64StrFromHexStr(c.hex), c.b64);
    EXPECT_EQ(cnvHexStrFromB64Str(c.b64), c.hex);
  }
  // Output is in capitals, but small letters are read as well.
  EXPECT_EQ(cnvBytesFromHexStr("00ff10"), std::string("\x00\xff\x10", 3));
}

TEST(PkiConversions, RefusedInputGivesEmptyText) {
  // Each text fails for its own reason: "0" and "12 34" have an odd length (1 and 5), while "0G"
  // and "xyz1" have an even length but a character that is no digit.
  for (const char* hex : {"0", "0G", "12 34", "xyz1"}) EXPECT_EQ(cnvBytesFromHexStr(hex), "") << hex;
  for (const char* b64 : {"Zg=", "Z", "Zm9v!A=="}) EXPECT_EQ(cnvBytesFromB64Str(b64), "") << b64;
  EXPECT_EQ(cnvB64StrFromBytes(""), "");
  EXPECT_EQ(ConvertUTF8(""), "");
}

TEST(PkiConversions, Latin1AndUtf8) {
  // The literals are split because a hex escape takes every hex digit that follows: written in one
  // piece, \xD1 would swallow the "a" of "and".
  const std::string latin1 = "\xD1" "and\xFA \xE7" "a";  // Ñandú ça
  const std::string utf8 = "Ñandú ça";
  EXPECT_EQ(ConvertUTF8(latin1), utf8);
  EXPECT_EQ(ConvertLatin1(utf8), latin1);
  EXPECT_EQ(ConvertUTF8("plain <a>"), "plain <a>");
  // Beyond Latin-1, and bytes that are not UTF-8, are refused.
  EXPECT_EQ(ConvertLatin1("5 €"), "");
  // The first byte, D1, is neither ASCII nor one of the two lead bytes the converter takes, so the
  // text is refused and not half converted.
  EXPECT_EQ(ConvertLatin1(latin1), "");
}

TEST(PkiDigest, Sha1KnownVectors) {
  struct Case {
    std::string message, hex;
  };
  // The empty message checks that zero bytes of input still give a full digest of 20 bytes instead
  // of a failure.
  const Case cases[] = {
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
  };
  for (const Case& c : cases) {
    std::string digest;
    ASSERT_EQ(HASH_Bytes(digest, c.message), 20);
    EXPECT_EQ(cnvHexStrFromBytes(digest), c.hex);
  }
}

TEST(PkiCipher, TripleDesMatchesOpensslAndAddsNoPadding) {
  Scene scene;
  // 48 hex digits make the 24 bytes that CIPHER_Bytes demands, and the vector's 16 digits make 8.
  const std::string key = cnvBytesFromHexStr("0123456789ABCDEFFEDCBA987654321089ABCDEF01234567");
  const std::string iv = cnvBytesFromHexStr("1234567890ABCDEF");
  const std::string plain = "<Compl_Fiscal_Data>x</Compl_Fiscal_Data>";  // 40 bytes
  std::string cipher;
  ASSERT_EQ(CIPHER_Bytes(kPkiEncrypt, cipher, plain, key, iv, "tdea-cbc-pkcs5"), 40);
  std::string dir = testing_pki::fresh_dir("tdes");
  write_file(dir + "/plain", plain);
  // The -nopad option is needed for equal output: with its default padding, openssl would add a
  // whole block to the 40 bytes and write 48.
  ASSERT_TRUE(run("openssl enc -des-ede3-cbc -nopad -K 0123456789ABCDEFFEDCBA987654321089ABCDEF01234567"
                  " -iv 1234567890ABCDEF -in " + q(dir + "/plain") + " -out " + q(dir + "/cipher")));
  EXPECT_EQ(cipher, read_file(dir + "/cipher"));
  std::string back;
  ASSERT_EQ(CIPHER_Bytes(kPkiDecrypt, back, cipher, key, iv, "tdea-cbc-pkcs5"), 40);
  EXPECT_EQ(back, plain);

  std::string out;
  // 41 bytes is no multiple of 8, and the next call passes a 16-byte key. Both must be refused,
  // not padded out or extended.
  EXPECT_LE(CIPHER_Bytes(kPkiEncrypt, out, plain + "1", key, iv, "tdea-cbc-pkcs5"), 0);
  EXPECT_LE(CIPHER_Bytes(kPkiEncrypt, out, plain, key.substr(0, 16), iv, "tdea-cbc-pkcs5"), 0);
}

// Padding for a signature has no random part, so equal key and message give equal bytes. That
// allows a direct comparison with the signature openssl makes, which checks the prefix, the
// digest, the padding and the private operation together.
TEST(PkiRsa, SignatureEncodingEqualsOpensslSha1Signature) {
  Scene scene;
  const Material& m = material();
  std::string key;
  ASSERT_GT(RSA_ReadPrivateKeyFromPFX(key, m.signer + ".pfx", "clave"), 0);
  ASSERT_EQ(RSA_KeyBytes(key), 256);
  const std::string message = "<SignedInfo>texto firmado</SignedInfo>";
  std::string block;
  ASSERT_EQ(RSA_EncodeMsg(block, 256, message, kPkiEncodeForSignature), 0);
  ASSERT_EQ(RSA_RawPrivate(block, key), 0);
  std::string dir = testing_pki::fresh_dir("sig");
  write_file(dir + "/msg", message);
  ASSERT_TRUE(run("openssl dgst -sha1 -sign " + q(m.signer_key) + " -out " + q(dir + "/sig") + " " +
                  q(dir + "/msg")));
  EXPECT_EQ(block, read_file(dir + "/sig"));
}

TEST(PkiRsa, EncryptionEncodingDecryptsWithOpenssl) {
  Scene scene;
  const Material& m = material();
  std::string pub = rsaGetPublicKeyFromCert(m.dgi_pem);
  ASSERT_FALSE(pub.empty());
  // 8 + 24 = 32 bytes, well under the limit of 245 for this key.
  const std::string message = std::string("12345678") + std::string(24, '\x07');
  std::string first, second;
  ASSERT_EQ(RSA_EncodeMsg(first, 256, message, kPkiEncodeForEncryption), 0);
  ASSERT_EQ(RSA_EncodeMsg(second, 256, message, kPkiEncodeForEncryption), 0);
  EXPECT_NE(first, second);  // random padding
  // Only the first block is encrypted, in place; the second served to show that the padding
  // differs between calls.
  ASSERT_EQ(RSA_RawPublic(first, pub), 0);
  ASSERT_EQ(first.size(), 256u);
  std::string dir = testing_pki::fresh_dir("enc");
  write_file(dir + "/block", first);
  // pkeyutl strips PKCS#1 v1.5 padding by default, so it returns the bare message only if the type
  // byte, the padding and the zero after it are all in place.
  ASSERT_TRUE(run("openssl pkeyutl -decrypt -inkey " + q(m.dgi_key) + " -in " + q(dir + "/block") + " -out " +
                  q(dir + "/plain")));
  EXPECT_EQ(read_file(dir + "/plain"), message);
}

TEST(PkiRsa, RefusedEncodingsAndBlocks) {
  Scene scene;
  std::string pub = rsaGetPublicKeyFromCert(material().dgi_pem);
  std::string block;
  // 246 is one byte over the limit: 246 + 11 = 257, and the modulus has 256.
  EXPECT_NE(RSA_EncodeMsg(block, 256, std::string(246, 'x'), kPkiEncodeForEncryption), 0);
  EXPECT_NE(RSA_EncodeMsg(block, 256, "x", 7), 0);
  // One byte short of the modulus. The next block has the right length, so there the refusal comes
  // from the key text alone.
  block = std::string(255, '\x01');
  EXPECT_NE(RSA_RawPublic(block, pub), 0);
  block = std::string(256, '\x01');
  EXPECT_NE(RSA_RawPublic(block, "not a key"), 0);
  EXPECT_LE(RSA_KeyBytes("not a key"), 0);
}

// The key texts are compared as strings. This works because each reader encodes the key again in
// one form, whatever file format or encryption it came from.
TEST(PkiKeys, EveryKeyFileGivesTheSameKey) {
  Scene scene;
  const Material& m = material();
  std::string from_pfx, from_legacy;
  ASSERT_GT(RSA_ReadPrivateKeyFromPFX(from_pfx, m.signer + ".pfx", "clave"), 0);
  ASSERT_GT(RSA_ReadPrivateKeyFromPFX(from_legacy, m.legacy + ".pfx", "clave"), 0);
  EXPECT_EQ(from_legacy, from_pfx);
  EXPECT_EQ(rsaReadPrivateKeyInfo(m.signer_key), from_pfx);

  std::string dir = testing_pki::fresh_dir("keys");
  // The PEM and the DER file take different branches in the reader: one passes the password to the
  // PEM parser, the other to the PKCS#8 one.
  ASSERT_TRUE(run("openssl pkcs8 -topk8 -v2 aes256 -in " + q(m.signer_key) + " -out " + q(dir + "/enc.pem") +
                  " -passout pass:secreta"));
  ASSERT_TRUE(run("openssl pkcs8 -topk8 -v2 aes256 -outform DER -in " + q(m.signer_key) + " -out " +
                  q(dir + "/enc.der") + " -passout pass:secreta"));
  EXPECT_EQ(rsaReadPrivateKey(dir + "/enc.pem", "secreta"), from_pfx);
  EXPECT_EQ(rsaReadPrivateKey(dir + "/enc.der", "secreta"), from_pfx);
  // The wrong password gives the empty text, not a key with wrong content.
  EXPECT_EQ(rsaReadPrivateKey(dir + "/enc.pem", "otra"), "");

  std::string pub = rsaGetPublicKeyFromCert(m.signer + ".pem");
  ASSERT_FALSE(pub.empty());
  EXPECT_EQ(rsaReadPublicKey(m.signer_pub), pub);
  // Rewrites the public key as PKCS#1. Reading it must still give the SubjectPublicKeyInfo text,
  // equal to the one taken from the certificate.
  ASSERT_TRUE(run("openssl rsa -pubin -in " + q(m.signer_pub) + " -RSAPublicKey_out -out " + q(dir + "/pkcs1.pem")));
  EXPECT_EQ(rsaReadPublicKey(dir + "/pkcs1.pem"), pub);
  EXPECT_EQ(RSA_KeyBytes(pub), 256);
}

TEST(PkiKeys, PasswordOutsideAsciiOpensInLatin1OrUtf8) {
  Scene scene;
  const Material& m = material();
  std::string dir = testing_pki::fresh_dir("latin1");
  // The file is made with the password in UTF-8, as this source is written. The Latin-1 form below
  // opens it only because its byte F1 is converted to C3 B1 first.
  ASSERT_TRUE(run("openssl pkcs12 -export -in " + q(m.signer + ".pem") + " -inkey " + q(m.signer_key) + " -out " +
                  q(dir + "/n.pfx") + " -passout " + q("pass:contraseña")));
  std::string from_latin1, from_utf8, wrong;
  EXPECT_GT(RSA_ReadPrivateKeyFromPFX(from_latin1, dir + "/n.pfx", "contrase\xF1" "a"), 0);
  EXPECT_GT(RSA_ReadPrivateKeyFromPFX(from_utf8, dir + "/n.pfx", "contraseña"), 0);
  EXPECT_EQ(from_latin1, from_utf8);
  // A plain n is a different password, which shows that the accented letter does count.
  EXPECT_LE(RSA_ReadPrivateKeyFromPFX(wrong, dir + "/n.pfx", "contrasena"), 0);
}

TEST(PkiKeys, WrongPasswordOrFileIsReportedWithItsText) {
  Scene scene;
  const Material& m = material();
  struct Case {
    std::string file, password;
    long code;
  };
  // The PEM certificate in the last case can be read but is no PKCS#12 container, so it fails as a
  // format error before the password is tried. An empty password is treated like any other wrong
  // one.
  const Case cases[] = {
      {m.signer + ".pfx", "mala", kPkiBadPassword},
      {m.signer + ".pfx", "", kPkiBadPassword},
      {m.dir + "/missing.pfx", "clave", kPkiOpenFile},
      {m.signer + ".pem", "clave", kPkiBadFormat},
  };
  for (const Case& c : cases) {
    std::string key;
    EXPECT_EQ(RSA_ReadPrivateKeyFromPFX(key, c.file, c.password), -c.code) << c.file;
    // rfind with position 0 finds a match only at the start, so this checks that the message
    // begins with the text of the code. The file name and OpenSSL's own words may follow.
    EXPECT_EQ(pkiGetLastError().rfind(pkiErrorLookup(c.code), 0), 0u) << pkiGetLastError();
  }
  EXPECT_LE(pkiGetLastError().size(), 511u);
}

TEST(PkiCertificate, QueriesAndSerial) {
  Scene scene;
  const Material& m = material();
  const std::string file = m.signer + ".pem";
  std::string out;
  // The same serial in both notations: 123456 is 1E240 in hex, with a leading zero to make whole
  // bytes.
  ASSERT_GT(X509_CertSerialNumber(out, file, kPkiSerialDecimal), 0);
  EXPECT_EQ(out, "123456");
  ASSERT_GT(X509_CertSerialNumber(out, file, 0), 0);
  EXPECT_EQ(out, "01E240");
  struct Case {
    std::string query, expected;
  };
  // The names run from the common name back to the country, and the issuer's accented letter must
  // arrive as the single Latin-1 byte F3.
  const Case cases[] = {
      {"issuerName", "CN=Test CA,O=Direcci\xF3n de Pruebas,C=UY"},
      {"subjectName", "CN=Firmante,serialNumber=RUC210000000017,O=Empresa de Prueba,C=UY"},
      {"notBefore", "2020-01-01T00:00:00Z"},
      {"notAfter", "2099-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) {
    ASSERT_GT(X509_QueryCert(out, file, c.query), 0) << c.query;
    EXPECT_EQ(out, c.expected);
  }
  // An unknown query is refused even though the certificate itself can be read.
  EXPECT_LE(X509_QueryCert(out, file, "colour"), 0);
  EXPECT_LE(X509_QueryCert(out, m.dir + "/none.pem", "notAfter"), 0);
}

TEST(PkiCertificate, Base64TextIsTheDer) {
  Scene scene;
  const Material& m = material();
  std::string dir = testing_pki::fresh_dir("der");
  ASSERT_TRUE(run("openssl x509 -in " + q(m.signer + ".pem") + " -outform DER -out " + q(dir + "/c.der")));
  std::string b64;
  ASSERT_GT(X509_ReadStringFromFile(b64, m.signer + ".pem"), 0);
  // Compares with the DER that openssl writes, so the text must be the whole certificate and carry
  // no PEM header.
  EXPECT_EQ(cnvBytesFromB64Str(b64), read_file(dir + "/c.der"));
  std::string from_der;
  ASSERT_GT(X509_ReadStringFromFile(from_der, dir + "/c.der"), 0);
  EXPECT_EQ(from_der, b64);
}

TEST(PkiCertificate, RsaKeyValueHoldsTheModulus) {
  Scene scene;
  const Material& m = material();
  std::string dir = testing_pki::fresh_dir("mod");
  // openssl prints "Modulus=" and the number in hex; cut keeps what follows the equals sign.
  ASSERT_TRUE(run("openssl x509 -in " + q(m.signer + ".pem") + " -noout -modulus | cut -d= -f2 > " +
                  q(dir + "/mod")));
  std::string modulus = read_file(dir + "/mod");
  // The line end has to go, since the hex converter refuses any character that is not a digit.
  modulus.erase(modulus.find_last_not_of("\n") + 1);
  std::string xml = GetRSAKeyValueFromCert(m.signer + ".pem");
  std::string expected = "<RSAKeyValue><Modulus>" + cnvB64StrFromHexStr(modulus) +
                         "</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>";
  EXPECT_EQ(xml, expected);
  // No message box may appear on success. The unreadable file below must then add exactly one, so
  // the count also shows that the message is not repeated.
  EXPECT_TRUE(scene.op->boxes.empty());

  EXPECT_EQ(GetRSAKeyValueFromCert(m.dir + "/none.pem"), "");
  ASSERT_EQ(scene.op->boxes.size(), 1u);
  EXPECT_EQ(scene.op->boxes[0], "Cannot read certificate file '" + m.dir + "/none.pem'");
}

// The files the layer writes take their name anew: a link planted at that
// name is replaced, and the file it points to stays as it was.
TEST(PkiFiles, AWrittenFileNeverFollowsALinkAtItsName) {
  Scene scene;
  const Material& m = material();
  std::string dir = testing_pki::fresh_dir("links");
  std::string der = dir + "/c.der";
  ASSERT_TRUE(run("openssl x509 -in " + q(m.signer + ".pem") + " -outform DER -out " + q(der)));
  // The write is kept as a function because it must run after the link has been planted at its
  // output name.
  struct Case {
    const char* what;
    std::string out;
    std::function<long()> write;
    const char* begins;
  } cases[] = {
      {"PEM from a binary file", dir + "/out.pem",
       [&] { return PEM_FileFromBinFile(dir + "/out.pem", der, "CERTIFICATE", 64); }, "-----BEGIN CERTIFICATE-----"},
      {"certificate out of a PFX", dir + "/out.der",
       [&] { return X509_GetCertFromPFX(dir + "/out.der", m.signer + ".pfx", "clave"); }, "\x30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string victim = c.out + ".victim.txt";
    write_file(victim, "the victim's own text\n");
    // The link points from the output name to a file with known text. A write that followed it
    // would change that text.
    ASSERT_EQ(::symlink(victim.c_str(), c.out.c_str()), 0);
    EXPECT_GT(c.write(), 0) << PKI_LastError();
    EXPECT_EQ(read_file(victim), "the victim's own text\n");
    struct stat st {};
    // lstat looks at the name itself; stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(::lstat(c.out.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // DER of a certificate begins with byte 30 in hex, the tag of a sequence, so the start is
    // enough to tell that new content was written.
    EXPECT_EQ(read_file(c.out).rfind(c.begins, 0), 0u);
  }
  // The certificate taken out of the container must match, byte for byte, the DER that openssl
  // made from the PEM file.
  EXPECT_EQ(read_file(dir + "/out.der"), read_file(der));
}

}  // namespace
}  // namespace brevant
