// The signing certificate: loading it with its private key, the tax
// identifier, its validity on the program's clock, releasing it, and the
// preparation of the certificate files from a PKCS#12 file.
#include "einvoice/pki/xcrypto.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "einvoice/pki/pki.h"
#include "einvoice/pki/xmltext.h"
#include "runtime/support/operator.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace brevant {

// Loads a signing certificate with its private key, keeps it as the one shared certificate and
// releases it. xCrypCreate answers from the loaded object when the base name matches; otherwise it
// drops that object and has FindCertificate fill a new one, which is stored here only after a
// complete load. certificate_valid checks the stored object against the clock and releases it on
// failure. A reference taken from this pointer ends with the next release or replacement.
// xmakecert stands apart: it writes files and leaves the loaded certificate alone.
std::unique_ptr<xCryptoUtils> _xCryptoPub;

namespace {

std::string lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // accented bytes would give where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Only s is lowered, so end must be given in lower case. The length test comes first to keep the
// subtraction from wrapping.
bool ends_with_nocase(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && lower(s.substr(s.size() - end.size())) == end;
}

std::string empty_after(const std::string& message) {
  op().message_box(message, "", Icon::Exclamation, Buttons::Ok, Answer::Ok);
  return "";
}

std::string query(const std::string& file, const std::string& what) {
  std::string out;
  X509_QueryCert(out, file, what);
  return out;
}

// The substitution table of the installation: 256 hexadecimal byte values.
std::optional<std::string> substitution_table(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string table;
  std::string line;
  while (std::getline(in, line)) {
    // Without a "#", find gives npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      std::string byte;
      if (word.size() != 2 || CNV_BytesFromHexStr(byte, word) != 1) return std::nullopt;
      table += byte;
    }
  }
  // Too few or too many values reject the table as a whole, so every possible byte has an entry
  // when xencripta indexes it.
  if (table.size() != 256) return std::nullopt;
  return table;
}

}  // namespace

std::optional<std::string> xencripta(const std::string& text) {
  std::string path = setting("BREVANT_PASSWORD_TABLE", "");
  if (path.empty()) return text;
  std::optional<std::string> table = substitution_table(path);
  if (!table) return std::nullopt;
  std::string out = text;
  // The cast keeps bytes above 127 from becoming negative indexes. Each byte picks its own entry:
  // "c" is 63 in hexadecimal, so it becomes entry 99.
  for (char& c : out) c = (*table)[static_cast<unsigned char>(c)];
  return out;
}

// Checks the file, then the dates, then the password and key, and stops with a box at the first
// failure. _base, _tit and privkfile may already be set by then, so a failed object must be
// discarded, as xCrypCreate does.
std::string xCryptoUtils::FindCertificate(const std::string& file, const std::string& password) {
  std::string certificate;
  if (X509_ReadStringFromFile(certificate, file) <= 0) {
    return empty_after("No pudo leerse el Archivo de Certificado '" + file + "'");
  }
  std::string serial;
  if (X509_CertSerialNumber(serial, file, kPkiSerialDecimal) <= 0) {
    return empty_after("No pudo leerse el archivo de certificado '" + file + "'");
  }
  std::string issuer = query(file, "issuerName");
  std::string subject = query(file, "subjectName");
  std::string not_before = query(file, "notBefore");
  std::string not_after = query(file, "notAfter");

  std::string now = pki_text::Iso_DateString();
  // Text comparison gives time order as long as both sides have the same fixed-width form:
  // 2024-03-05T14:07:09Z sorts before 2090-01-01T00:00:00Z.
  if (now < not_before) {
    return empty_after("Este Certificado recién será válido a partir de " + not_before);
  }
  if (now > not_after) return empty_after("Este Certificado caducó en " + not_after);

  // The files are opened with the name's own case (file names are
  // case-sensitive here); the base name is kept lower-cased for comparisons.
  bool pem = ends_with_nocase(file, "pem");
  std::string file_base = pem ? file.substr(0, file.size() - 4) : file;
  _base = lower(file_base);

  if (password.empty()) {
    // The base includes the folder: for /tmp/Firma.pem the password tried is /tmp/firma.
    _tit = setting("BREVANT_PFX_BASE_AS_PASSWORD", "1") == "0" ? "" : _base;
  } else {
    std::optional<std::string> substituted = xencripta(password);
    if (!substituted) {
      // The setting is a secret: the message names it, never its value.
      return empty_after(
          "No pudo leerse la tabla de sustitución de contraseñas que nombra BREVANT_PASSWORD_TABLE (256 bytes en "
          "hexadecimal): revise ese archivo");
    }
    _tit = *substituted;
  }

  if (pem) {
    privkfile = file_base + ".pfx";
    if (!pki_text::file_exists(privkfile)) {
      return empty_after("No se encuentra Archivo de Clave Privada '" + privkfile + "'");
    }
  }
  std::string key;
  // privkfile is still empty for a file not taken as PEM, so that case ends with the password
  // message too, without trying to open a key.
  if (privkfile.empty() || RSA_ReadPrivateKeyFromPFX(key, privkfile, _tit) <= 0) {
    return empty_after("No es válida la contraseña");
  }
  privatekey = key;

  _notafter = not_after;
  issuername = ConvertUTF8(issuer);
  issuerserial = serial;
  x509certificate = certificate;

  size_t ruc = subject.find("=RUC");
  // Skips the equals sign and takes 3 + 12 characters: "=RUC210000000017" gives "RUC210000000017".
  // The result is never empty, which lets the caller read an empty return as failure.
  _rut = ruc == std::string::npos ? "RUC" : subject.substr(ruc + 1, 15);

  publickey = rsaGetPublicKeyFromCert(file);
  return _rut;
}

std::string xCrypCreate(const std::string& file, const std::string& password) {
  std::string name = qv_trim(file);
  std::string pass = qv_trim(password);
  std::string requested = lower(name);
  if (ends_with_nocase(requested, ".pem")) requested.resize(requested.size() - 4);

  // A match returns before the password or the dates are looked at.
  if (_xCryptoPub && !requested.empty() && lower(_xCryptoPub->_base) == requested) {
    return _xCryptoPub->x509certificate;
  }
  auto next = std::make_unique<xCryptoUtils>();
  // Dropped before the attempt, so a failed load leaves no certificate rather than the earlier
  // one.
  _xCryptoPub.reset();
  if (next->FindCertificate(name, pass).empty()) return "";
  _xCryptoPub = std::move(next);
  return _xCryptoPub->x509certificate;
}

int xCrypClose() {
  _xCryptoPub.reset();
  return 0;
}

bool certificate_valid() {
  if (!_xCryptoPub) return false;
  if (pki_text::Iso_DateString() < _xCryptoPub->_notafter) return true;
  // The text is built first because xCrypClose destroys the object that holds _notafter.
  std::string message = "Este Certificado caducó en " + _xCryptoPub->_notafter;
  op().message_box(message, "", Icon::Exclamation, Buttons::Ok, Answer::Ok);
  xCrypClose();
  return false;
}

long xmakecert(const std::string& name, const std::string& password) {
  std::string given = qv_trim(name);
  bool has_extension = ends_with_nocase(given, ".pfx");
  std::string base = has_extension ? given.substr(0, given.size() - 4) : given;
  // A given extension keeps its case for opening the file: Firma.PFX is read as such, while the
  // outputs are Firma.cer and Firma.pem.
  std::string pfx = has_extension ? given : base + ".pfx";
  if (base.empty() || !pki_text::file_exists(pfx)) return -1;
  long extracted = X509_GetCertFromPFX(base + ".cer", pfx, password);
  // Without an extracted certificate the PEM step is skipped and the layer's result goes back to
  // the caller.
  if (extracted <= 0) return extracted;
  return PEM_FileFromBinFile(base + ".pem", base + ".cer", "CERTIFICATE", 64);
}

}  // namespace brevant
