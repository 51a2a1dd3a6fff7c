// The signing certificate of the fiscal-document library, the XML signature of
// fiscal documents and the encryption of their complementary fiscal data.
//
// One certificate is loaded at a time, into `_xCryptoPub`: the issuer's X.509
// certificate (B + ".pem") with its RSA private key (B + ".pfx"). Signing and
// the signed calls use it while it is valid on the program's clock.
//
// The cleaning of `SignXML` reads a text as UTF-8 when it is well-formed
// UTF-8, else as Latin-1, and works on its characters (an escape as the
// character it stands for); what it signs is plain ASCII. Every signature's
// digest is the element's Canonical XML, so an element that is not
// well-formed UTF-8 XML is not signed (a box says why).
//
// Settings:
//   BREVANT_PFX_BASE_AS_PASSWORD  "1" (default): an empty password opens the
//       key file with the base name as password; "0": the empty password is
//       used as typed.
//   BREVANT_PASSWORD_TABLE  file of the byte substitution applied to typed
//       passwords: 256 two-digit hexadecimal values, the substitute of byte
//       0, 1, ... 255, separated by blanks or line feeds ("#" starts a
//       comment). Without it a password is used as typed.
//   BREVANT_CFE_TDES_KEY, BREVANT_CFE_TDES_IV  the Triple DES key (48
//       hexadecimal digits) and initialisation vector (16) of the fiscal-data
//       encryption. Secrets: never logged or shown.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace brevant {

class xCryptoUtils {
 public:
  std::string errmsg;
  bool includebase64cert = false;
  std::string issuername;       // UTF-8
  std::string issuerserial;     // decimal digits
  std::string x509certificate;  // DER in Base64
  std::string publickey;        // key text of the PKI layer
  std::string privkfile;        // B + ".pfx"
  std::string privatekey;       // key text of the PKI layer
  std::string _tit;             // the password that opened the key file
  std::string _rut;             // "RUC" and 12 characters, or "RUC" alone
  std::string _base;            // the base name B
  std::string _notafter;        // YYYY-MM-DDThh:mm:ssZ

  // Fills the object from the certificate files; `_rut`, or the empty text
  // after a message box.
  std::string FindCertificate(const std::string& file, const std::string& password);
  // The cleaned text with every element `tag` signed.
  std::string SignXML(const std::string& xml, const std::string& tag, int include_certificate);
  // One element of `tag`, start tag to end tag, signed.
  std::string SignTag2(const std::string& element, const std::string& tag);
};

// The loaded certificate; empty when none is loaded.
extern std::unique_ptr<xCryptoUtils> _xCryptoPub;

// Loads the certificate of a PEM file; its Base64 text, or the empty text
// (and no certificate loaded) when it cannot be loaded.
std::string xCrypCreate(const std::string& file, const std::string& password);
// Releases the loaded certificate (also part of the library's xBye).
int xCrypClose();
// Writes B + ".cer" and B + ".pem" from B + ".pfx"; -1 without the ".pfx",
// else what the layer gives (above 0 on success).
long xmakecert(const std::string& name, const std::string& password);

// The check made before the loaded certificate is used: true while it is
// valid; otherwise the expiry message is shown and the certificate released.
bool certificate_valid();

// The installation's byte substitution of a password (the password itself
// without a table); nullopt when a table is named but cannot be used.
std::optional<std::string> xencripta(const std::string& text);

// Signs a fiscal document with the loaded certificate. Mode 2 signs the text
// as one element, untouched; any other mode cleans it and signs every element
// `tag`. The empty text when no valid certificate is loaded or an element is
// not well-formed XML.
std::string xCryptoSign(int mode, const std::string& xml, const std::string& tag,
                        int include_certificate);

// The tax authority's certificate for the fiscal data: "dgiprueba.pem" in
// the configuration folder (BREVANT_CONFIG_DIR).
std::string fiscal_data_certificate();
// The text with its first Compl_Fiscal_Data element replaced by its
// encryption for the tax authority; the text unchanged when it has no such
// element. When the data cannot be encrypted (no usable key, vector or
// certificate) a message box says why and the result is the empty text:
// the data never goes on in the clear.
std::string xtriple(const std::string& xml);

}  // namespace brevant
