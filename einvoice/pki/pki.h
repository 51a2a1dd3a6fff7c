// The PKI layer of the fiscal-document library: keys and certificates, raw
// RSA and its message encodings, Triple DES, SHA-1 and the Base64, hex,
// Latin-1 and UTF-8 conversions, over OpenSSL 3.
//
// Key texts are Base64 of the key's DER (PKCS#8 for a private key,
// SubjectPublicKeyInfo for a public one); callers pass them back unchanged.
// Functions that yield text or bytes fill `out` and return its length, or 0
// or less on failure (minus an error code). Functions that return a status
// give 0 on success and an error code otherwise. `PKI_ErrorLookup` names the
// codes; `PKI_LastError` tells the last failure in words.
#pragma once

#include <string>

namespace brevant {

// Error codes of the PKI layer.
enum PkiError : long {
  kPkiOk = 0,
  kPkiOpenFile = 1,
  kPkiBadFormat = 2,
  kPkiBadPassword = 3,
  kPkiBadParameter = 4,
  kPkiBadLength = 5,
  kPkiCryptoFailed = 6,
  kPkiWriteFile = 7,
  kPkiNotFound = 8,
  kPkiBadEncoding = 9,
};

// Options.
constexpr int kPkiEncodeForEncryption = 0;  // RSA_EncodeMsg: PKCS#1 v1.5 type 2
constexpr int kPkiEncodeForSignature = 32;  // RSA_EncodeMsg: PKCS#1 v1.5 type 1 over SHA-1
constexpr int kPkiSerialDecimal = 32768;    // X509_CertSerialNumber: decimal digits
constexpr int kPkiEncrypt = -1;             // CIPHER_Bytes directions
constexpr int kPkiDecrypt = 0;

// Keys.
long RSA_ReadPrivateKeyFromPFX(std::string& out, const std::string& pfx_file,
                               const std::string& password);
long RSA_GetPublicKeyFromCert(std::string& out, const std::string& cert_file);
long RSA_ReadEncPrivateKey(std::string& out, const std::string& key_file,
                           const std::string& password);
long RSA_ReadPublicKey(std::string& out, const std::string& key_file);
long RSA_ReadPrivateKeyInfo(std::string& out, const std::string& key_file);
// The modulus length in bytes of a public or private key text.
long RSA_KeyBytes(const std::string& key);
// The public part of a key text as an XML Signature RSAKeyValue.
long RSA_ToXMLString(std::string& out, const std::string& key);

// Raw RSA over blocks as long as the modulus.
long RSA_EncodeMsg(std::string& block, long modulus_bytes, const std::string& message, int option);
long RSA_RawPublic(std::string& block, const std::string& public_key);
long RSA_RawPrivate(std::string& block, const std::string& private_key);

// Certificates (PEM or DER files).
long X509_ReadStringFromFile(std::string& out, const std::string& cert_file);
long X509_CertSerialNumber(std::string& out, const std::string& cert_file, int options);
// Queries "issuerName", "subjectName" (Latin-1, most significant name last),
// "notBefore", "notAfter" (YYYY-MM-DDThh:mm:ssZ).
long X509_QueryCert(std::string& out, const std::string& cert_file, const std::string& query);
// Writes the certificate of a PKCS#12 file as DER; above 0 on success.
long X509_GetCertFromPFX(const std::string& der_file, const std::string& pfx_file,
                         const std::string& password);
// Writes a PEM file with the label from a binary file; above 0 on success.
long PEM_FileFromBinFile(const std::string& pem_file, const std::string& bin_file,
                         const std::string& label, int line_length);

// Triple DES. Mode "tdea-cbc-pkcs5" (or "tdea-cbc"): CBC over input that is
// already a multiple of 8 bytes; the output is exactly as long as the input.
long CIPHER_Bytes(int direction, std::string& out, const std::string& input,
                  const std::string& key, const std::string& iv, const std::string& alg_mode);
// SHA-1 digest (20 bytes).
long HASH_Bytes(std::string& out, const std::string& message);

// Conversions.
long CNV_B64StrFromBytes(std::string& out, const std::string& bytes);
long CNV_BytesFromB64Str(std::string& out, const std::string& b64);
long CNV_HexStrFromBytes(std::string& out, const std::string& bytes);
long CNV_BytesFromHexStr(std::string& out, const std::string& hex);
long CNV_UTF8BytesFromLatin1(std::string& out, const std::string& latin1);
long CNV_Latin1FromUTF8Bytes(std::string& out, const std::string& utf8);

// Errors.
std::string PKI_LastError();
std::string PKI_ErrorLookup(long code);

// The program's operations over the layer: each gives the result, or the
// empty text when the input is empty or the layer fails.
std::string cnvB64StrFromBytes(const std::string& bytes);
std::string cnvBytesFromB64Str(const std::string& b64);
std::string cnvHexStrFromBytes(const std::string& bytes);
std::string cnvBytesFromHexStr(const std::string& hex);
std::string cnvB64StrFromHexStr(const std::string& hex);
std::string cnvHexStrFromB64Str(const std::string& b64);
std::string ConvertUTF8(const std::string& latin1);
std::string ConvertLatin1(const std::string& utf8);
std::string rsaReadPrivateKey(const std::string& key_file, const std::string& password);
std::string rsaReadPublicKey(const std::string& key_file);
std::string rsaReadPrivateKeyInfo(const std::string& key_file);
std::string rsaGetPublicKeyFromCert(const std::string& cert_file);
// An unreadable certificate gives the message box "Cannot read certificate
// file '<file>'" and the empty text.
std::string GetRSAKeyValueFromCert(const std::string& cert_file);
std::string pkiGetLastError();                // at most 511 characters
std::string pkiErrorLookup(long error_code);  // at most 127 characters

}  // namespace brevant
