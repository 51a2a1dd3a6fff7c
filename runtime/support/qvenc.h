// Text encryption under a 32-character key: AES-256-GCM (authenticated) with
// a key derived from the installation's server key and the caller's key; the
// cipher text (nonce, encrypted bytes, tag) is written as Base64 or as
// hexadecimal digits, optionally over a four-digit checksum of the plain text.
// Cipher texts of the former cipher library cannot be read by this one.
#pragma once

#include <string>

namespace brevant {

class QvEnc {
 public:
  std::string encodeformat = "CHAR_BASE64";  // "CHAR_HEXA": hexadecimal digits
  bool usechecksum = true;
  std::string plainformat = "CHAR_RAW";

  // Nothing to declare: the cipher is linked in. Kept for callers.
  void DeclareCriptoAPI() {}
  // The key in force: `key` as it came when it is 32 characters long once
  // its trailing blanks are removed (the blanks do not count in the
  // cipher), else a newly made key of 32 hex digits.
  std::string InitEncrypt(const std::string& key);
  // The cipher text of `text` without its trailing blanks.
  std::string QVEncrypt(const std::string& text);
  // 0 and the plain text, or -1 and "" when the text is damaged, was made
  // under another key or does not carry the checksum expected.
  int QVDecrypt(const std::string& text, std::string& plain);

  // Installation settings BREVANT_ENC_SERVER_KEY and BREVANT_ENC_APP_KEY
  // (32 hexadecimal digits each); never logged or shown.
  static std::string qvServerKey();
  static std::string qvAppKey();
  // The checksum of a text as a whole number.
  static long QVCheckSum(const std::string& text);

 private:
  std::string key_;         // in force since the last InitEncrypt
  std::string server_key_;
};

// The runtime's text encryption helpers, one QvEnc each: Base64 cipher
// texts without checksum.
// A new key of 32 characters.
std::string getEncryptionKey();
// The cipher text of `text` under `key` (a key that is not 32 characters
// long is replaced by a new one, so nothing could read the text back).
std::string encrypt64(const std::string& text, const std::string& key);
// The plain text, or "" when `cipher` can't be decrypted under `key`.
std::string decrypt64(const std::string& cipher, const std::string& key);

}  // namespace brevant
