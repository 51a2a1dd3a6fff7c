// The program's own operations over the PKI layer: each gives its result as
// text, or the empty text when the input is empty or the layer fails.
#include "einvoice/pki/pki.h"
#include "runtime/support/operator.h"

namespace brevant {
namespace {

// Runs operations of the PKI layer and turns their output parameter and numeric result into a
// returned string. The conversions and key readers hand result_of a lambda with the layer call; it
// skips the call for empty input and keeps the output only when the result is above 0, so anything
// written before a failure is dropped. The returned text alone does not tell empty input from a
// failed call.
template <typename F>
std::string result_of(const std::string& input, F call) {
  if (input.empty()) return "";
  std::string out;
  return call(out) > 0 ? out : std::string();
}

}  // namespace

std::string cnvB64StrFromBytes(const std::string& bytes) {
  return result_of(bytes, [&](std::string& out) { return CNV_B64StrFromBytes(out, bytes); });
}

std::string cnvBytesFromB64Str(const std::string& b64) {
  return result_of(b64, [&](std::string& out) { return CNV_BytesFromB64Str(out, b64); });
}

std::string cnvHexStrFromBytes(const std::string& bytes) {
  return result_of(bytes, [&](std::string& out) { return CNV_HexStrFromBytes(out, bytes); });
}

std::string cnvBytesFromHexStr(const std::string& hex) {
  return result_of(hex, [&](std::string& out) { return CNV_BytesFromHexStr(out, hex); });
}

// A failed first step gives the empty text, which the second step returns as it is without calling
// the layer. For example, 4142 becomes the bytes AB and then QUI=.
std::string cnvB64StrFromHexStr(const std::string& hex) { return cnvB64StrFromBytes(cnvBytesFromHexStr(hex)); }

std::string cnvHexStrFromB64Str(const std::string& b64) { return cnvHexStrFromBytes(cnvBytesFromB64Str(b64)); }

std::string ConvertUTF8(const std::string& latin1) {
  return result_of(latin1, [&](std::string& out) { return CNV_UTF8BytesFromLatin1(out, latin1); });
}

std::string ConvertLatin1(const std::string& utf8) {
  return result_of(utf8, [&](std::string& out) { return CNV_Latin1FromUTF8Bytes(out, utf8); });
}

// The guard looks at the file name alone; an empty password still reaches the layer.
std::string rsaReadPrivateKey(const std::string& key_file, const std::string& password) {
  return result_of(key_file, [&](std::string& out) { return RSA_ReadEncPrivateKey(out, key_file, password); });
}

std::string rsaReadPublicKey(const std::string& key_file) {
  return result_of(key_file, [&](std::string& out) { return RSA_ReadPublicKey(out, key_file); });
}

std::string rsaReadPrivateKeyInfo(const std::string& key_file) {
  return result_of(key_file, [&](std::string& out) { return RSA_ReadPrivateKeyInfo(out, key_file); });
}

std::string rsaGetPublicKeyFromCert(const std::string& cert_file) {
  return result_of(cert_file, [&](std::string& out) { return RSA_GetPublicKeyFromCert(out, cert_file); });
}

std::string GetRSAKeyValueFromCert(const std::string& cert_file) {
  std::string key = rsaGetPublicKeyFromCert(cert_file);
  // An empty cert_file ends here too, with an empty name in the box. A failure of RSA_ToXMLString
  // below gives the empty text without a box.
  if (key.empty()) {
    op().message_box("Cannot read certificate file '" + cert_file + "'", "", Icon::Exclamation,
                     Buttons::Ok, Answer::Ok);
    return "";
  }
  std::string xml;
  return RSA_ToXMLString(xml, key) > 0 ? xml : std::string();
}

// At most 511 characters are returned; a shorter text comes back whole.
std::string pkiGetLastError() { return PKI_LastError().substr(0, 511); }

std::string pkiErrorLookup(long error_code) { return PKI_ErrorLookup(error_code).substr(0, 127); }

}  // namespace brevant
