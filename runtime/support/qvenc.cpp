// QvEnc over OpenSSL: SHA-256 of the server key and the key gives the AES-256
// key; each encryption takes a fresh 12-byte nonce, so equal texts give
// different cipher texts.
#include "runtime/support/qvenc.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdio>
#include <vector>

#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// Turns text into a self-contained cipher text and back. InitEncrypt must come first, as it sets
// the server key and caller key that QVEncrypt and QVDecrypt both hash into the AES key. The
// sealed bytes are laid out as nonce, encrypted text, tag, then written in the format encodeformat
// names, so both sides need the same encodeformat and usechecksum. The free functions at the end
// wrap one short-lived QvEnc per call with those settings fixed.
constexpr size_t k_nonce = 12;
constexpr size_t k_tag = 16;

bool from_hex(const std::string& s, std::vector<unsigned char>& out) {
  if (s.size() % 2) return false;
  auto val = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out.clear();
  // Two digits make one byte, in either case: "4F" or "4f" gives 4 * 16 + 15 = 79. A bad digit
  // leaves `out` partly filled, so its contents count only when the result is true.
  for (size_t i = 0; i < s.size(); i += 2) {
    int h = val(s[i]), l = val(s[i + 1]);
    if (h < 0 || l < 0) return false;
    out.push_back(static_cast<unsigned char>(h * 16 + l));
  }
  return true;
}

std::string to_base64(const std::vector<unsigned char>& in) {
  return qv_base64(std::string_view(reinterpret_cast<const char*>(in.data()), in.size()));
}

bool from_base64(const std::string& s, std::vector<unsigned char>& out) {
  std::optional<std::string> bytes = s.empty() ? std::nullopt : qv_unbase64(s);
  if (!bytes) return false;
  out.assign(bytes->begin(), bytes->end());
  return true;
}

// The four checksum digits: the last four hex digits of 251658240 plus the
// checksum.
std::string check_digits(const std::string& text) {
  char buf[32];
  // 251658240 is F000000 in hex and the checksum never exceeds FEFE, so the last four digits are
  // the checksum with its leading zeros kept: "a" gives F006161 and so "6161", the empty text
  // "0000".
  std::snprintf(buf, sizeof buf, "%llX", 251658240LL + QvEnc::QVCheckSum(text));
  std::string h = buf;
  return h.substr(h.size() - 4);
}

}  // namespace

std::string QvEnc::qvServerKey() { return setting("BREVANT_ENC_SERVER_KEY", ""); }
std::string QvEnc::qvAppKey() { return setting("BREVANT_ENC_APP_KEY", ""); }

long QvEnc::QVCheckSum(const std::string& text) {
  // A 16-bit Fletcher sum: every character and its place count.
  unsigned a = 0, b = 0;
  // Bytes are taken as unsigned, so those above 127 add 128 to 255 rather than a negative number.
  // For "ab", a goes 97, 195 and b goes 97, 292 % 255 = 37, giving 37 * 256 + 195 = 9667; "ba"
  // ends with b = 38 instead.
  for (unsigned char c : text) {
    a = (a + c) % 255;
    b = (b + a) % 255;
  }
  return static_cast<long>((b << 8) | a);
}

std::string QvEnc::InitEncrypt(const std::string& key) {
  DeclareCriptoAPI();
  // Read here and kept, so a changed setting takes effect only at the next InitEncrypt.
  server_key_ = qvServerKey();
  std::string k = qv_rtrim(key);
  if (k.size() == 32) {
    key_ = k;
    return key;  // as it came, blanks and all
  }
  unsigned char raw[16];
  if (RAND_bytes(raw, sizeof raw) != 1) return key_ = "";
  // 16 bytes make 32 hex digits, the length the test above accepts, so a made key can be passed in
  // again later and is then used as it is.
  key_ = qv_hex(raw, sizeof raw);
  return key_;
}

std::string QvEnc::QVEncrypt(const std::string& text) {
  std::string plain = qv_rtrim(text);
  // Added after the trim, so QVDecrypt computes the same digits over the trimmed text.
  if (usechecksum) plain += check_digits(plain);
  unsigned char aes_key[SHA256_DIGEST_LENGTH];
  // Must be built exactly as in QVDecrypt; a difference in either key or in the separator gives
  // another AES key and the tag check fails.
  std::string material = server_key_ + '\n' + key_;
  SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), aes_key);

  // GCM output is as long as its input, so the size is known beforehand: 8 characters without
  // checksum take 12 + 8 + 16 = 36 bytes, written as 72 hex digits or 48 Base64 characters.
  std::vector<unsigned char> out(k_nonce + plain.size() + k_tag);
  if (RAND_bytes(out.data(), k_nonce) != 1) return "";
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, aes_key, out.data()) == 1 &&
            EVP_EncryptUpdate(ctx, out.data() + k_nonce, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx, out.data() + k_nonce + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, k_tag, out.data() + k_nonce + plain.size()) == 1;
  EVP_CIPHER_CTX_free(ctx);
  OPENSSL_cleanse(aes_key, sizeof aes_key);
  if (!ok) return "";
  return encodeformat == "CHAR_HEXA" ? qv_hex(out.data(), out.size()) : to_base64(out);
}

int QvEnc::QVDecrypt(const std::string& text, std::string& plain) {
  plain.clear();
  std::vector<unsigned char> in;
  std::string t = qv_rtrim(text);
  bool decoded = encodeformat == "CHAR_HEXA" ? from_hex(t, in) : from_base64(t, in);
  // An empty plain text without checksum still makes 28 bytes; anything shorter has no room for
  // nonce and tag, and the subtraction below would wrap around.
  if (!decoded || in.size() < k_nonce + k_tag) return -1;
  size_t n = in.size() - k_nonce - k_tag;
  unsigned char aes_key[SHA256_DIGEST_LENGTH];
  std::string material = server_key_ + '\n' + key_;
  SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), aes_key);
  // Decrypted bytes land here before the tag has been checked, so they reach `plain` only after
  // every test has passed.
  std::string out(n, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, aes_key, in.data()) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len, in.data() + k_nonce,
                              static_cast<int>(n)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, k_tag, in.data() + k_nonce + n) == 1 &&
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &len) == 1;
  EVP_CIPHER_CTX_free(ctx);
  OPENSSL_cleanse(aes_key, sizeof aes_key);
  // The tag makes a damaged text or a wrong key fail here, with or without
  // the checksum.
  if (!ok) return -1;
  out = qv_rtrim(out);
  if (usechecksum) {
    if (out.size() < 4) return -1;
    std::string rest = out.substr(0, out.size() - 4);
    if (check_digits(rest) != out.substr(out.size() - 4)) return -1;
    out = rest;
  }
  plain = out;
  return 0;
}

namespace {

QvEnc helper_enc(const std::string& key) {
  QvEnc enc;
  enc.encodeformat = "CHAR_BASE64";
  enc.plainformat = "CHAR_RAW";
  enc.usechecksum = false;
  enc.InitEncrypt(key);
  return enc;
}

}  // namespace

// The empty key fails the length test in InitEncrypt, which forces a new random one.
std::string getEncryptionKey() { return QvEnc().InitEncrypt(""); }

std::string encrypt64(const std::string& text, const std::string& key) {
  return helper_enc(key).QVEncrypt(text);
}

std::string decrypt64(const std::string& cipher, const std::string& key) {
  std::string plain;
  // An empty result stands both for a failure and for a text that was empty when encrypted;
  // callers who must tell them apart need QVDecrypt's return code.
  return helper_enc(key).QVDecrypt(cipher, plain) == 0 ? plain : std::string();
}

}  // namespace brevant
