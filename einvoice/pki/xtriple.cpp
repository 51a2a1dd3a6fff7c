// Encryption of the complementary fiscal data for the tax authority: the
// Compl_Fiscal_Data element goes Triple DES encrypted, with the key and vector
// encrypted under the RSA key of the authority's certificate, in the
// authority's EncryptedData layout (line feeds and short-form elements
// included, since that text is what the authority reads).
#include "einvoice/pki/pki.h"
#include "einvoice/pki/xcrypto.h"
#include "einvoice/pki/xmltext.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvlocation.h"
#include "runtime/support/settings.h"

namespace brevant {
namespace {

// The data is never sent in the clear when it cannot be encrypted: the
// caller gets nothing to sign.
std::string refused(const std::string& why) {
  op().message_box("No se pueden cifrar los datos fiscales complementarios: " + why, "", Icon::Exclamation,
                   Buttons::Ok, Answer::Ok);
  return "";
}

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

std::string fiscal_data_certificate() { return config_file("dgiprueba.pem"); }

std::string xtriple(const std::string& xml) {
  size_t position = 0;
  std::string plain = pki_text::gettoken(xml, "Compl_Fiscal_Data", 1, &position);
  if (plain.empty()) return xml;
  size_t length = plain.size();
  if (length % 8 != 0) plain.append(8 - length % 8, ' ');

  // Read on every call; never logged.
  std::string key = cnvBytesFromHexStr(setting("BREVANT_CFE_TDES_KEY", ""));
  std::string iv = cnvBytesFromHexStr(setting("BREVANT_CFE_TDES_IV", ""));
  if (key.size() != 24 || iv.size() != 8)
    return refused("BREVANT_CFE_TDES_KEY y BREVANT_CFE_TDES_IV deben dar 24 y 8 bytes en hexadecimal");

  std::string cipher;
  if (CIPHER_Bytes(kPkiEncrypt, cipher, plain, key, iv, "tdea-cbc-pkcs5") != static_cast<long>(plain.size()))
    return refused("el cifrado Triple DES falló");

  const std::string certificate = fiscal_data_certificate();
  std::string public_key = rsaGetPublicKeyFromCert(certificate);
  if (public_key.empty()) return refused("el certificado " + certificate + " no da una clave pública");
  long modulus = RSA_KeyBytes(public_key);
  std::string block;
  if (modulus <= 0 || RSA_EncodeMsg(block, modulus, iv + key, kPkiEncodeForEncryption) != kPkiOk ||
      RSA_RawPublic(block, public_key) != kPkiOk) {
    return refused("la clave no se pudo cifrar con el certificado " + certificate);
  }

  // Replaced where the element was found.
  std::string result = xml;
  result.replace(position, length, encrypted_data(cnvB64StrFromBytes(block), cnvB64StrFromBytes(cipher)));
  return result;
}

}  // namespace brevant
