// Encryption of the complementary fiscal data for the tax authority: the
// Compl_Fiscal_Data element goes Triple DES encrypted, with the key and vector
// encrypted under the RSA key of the authority's certificate, in the
// authority's EncryptedData layout (line feeds and short-form elements
// included, since that text is what the authority reads).
#include "einvoice/pki/pki.h"
#include "einvoice/pki/xcrypto.h"
#include "einvoice/pki/xmltext.h"
#include "runtime/support/settings.h"

namespace brevant {
namespace {

constexpr const char* kRecipientCertificate = "dgiprueba.pem";

std::string encrypted_data(const std::string& key_cipher, const std::string& data_cipher) {
  return "<EncryptedData xmlns:xenc=\"http://www.w3.org/2001/04/xmlenc#\""
         " Type=\"http://www.w3.org/2001/04/xmlenc#Element\">\n"
         "<EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#tripledes-cbc\"></EncryptionMethod>\n"
         "<KeyInfo xmlns:dsig=\"http://www.w3.org/2000/09/xmldsig#\">\n"
         "<EncryptedKey Recipient=\"name:CERT_DGI_EFACTURA\">\n"
         "<EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#rsa-1_5\"></EncryptionMethod>\n"
         "<KeyInfo><KeyName>CERT_DGI_EFACTURA</KeyName></KeyInfo>\n"
         "<CipherData><CipherValue>" + key_cipher + "</CipherValue></CipherData></EncryptedKey></KeyInfo>\n"
         "<CipherData><CipherValue>" + data_cipher + "</CipherValue></CipherData></EncryptedData>";
}

}  // namespace

std::string xtriple(const std::string& xml) {
  size_t position = 0;
  std::string plain = pki_text::gettoken(xml, "Compl_Fiscal_Data", 1, &position);
  if (plain.empty()) return xml;
  size_t length = plain.size();
  if (length % 8 != 0) plain.append(8 - length % 8, ' ');

  // Read on every call; never logged.
  std::string key = cnvBytesFromHexStr(setting("BREVANT_CFE_TDES_KEY", ""));
  std::string iv = cnvBytesFromHexStr(setting("BREVANT_CFE_TDES_IV", ""));
  if (key.size() != 24 || iv.size() != 8) return xml;

  std::string cipher;
  if (CIPHER_Bytes(kPkiEncrypt, cipher, plain, key, iv, "tdea-cbc-pkcs5") != static_cast<long>(plain.size())) {
    return xml;
  }

  std::string public_key = rsaGetPublicKeyFromCert(kRecipientCertificate);
  if (public_key.empty()) return xml;
  long modulus = RSA_KeyBytes(public_key);
  std::string block;
  if (modulus <= 0 || RSA_EncodeMsg(block, modulus, iv + key, kPkiEncodeForEncryption) != kPkiOk ||
      RSA_RawPublic(block, public_key) != kPkiOk) {
    return xml;
  }

  // Replaced where the element was found.
  std::string result = xml;
  result.replace(position, length, encrypted_data(cnvB64StrFromBytes(block), cnvB64StrFromBytes(cipher)));
  return result;
}

}  // namespace brevant
