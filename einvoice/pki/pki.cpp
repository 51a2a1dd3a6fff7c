// The PKI layer over OpenSSL 3: the key, certificate, RSA, cipher, digest and
// conversion functions that the signing certificate, the XML signature and the
// fiscal-data encryption call.
#include "einvoice/pki/pki.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "runtime/support/private_files.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// Text of the latest failure on this thread. Only fail() writes it, and a later success does not
// clear it, so it has meaning only right after a call that reported failure. Being thread_local,
// it keeps one thread's failure from replacing the text another thread is about to read.
thread_local std::string last_error;

// Turns an OpenSSL free function into a unique_ptr deleter, so that each early return below
// releases what was acquired. The function is part of the type and must return void, which is why
// Bio uses BIO_free_all rather than BIO_free, whose result is an int.
template <typename T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Pkcs12 = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// Records the failure and gives the negative code that length functions return.
long fail(PkiError code, const std::string& detail) {
  std::string text = PKI_ErrorLookup(code);
  if (!detail.empty()) text += ": " + detail;
  // ERR_get_error takes the oldest entry of OpenSSL's queue for this thread, which is usually
  // nearest to the cause. The rest is dropped below, so that it cannot turn up in the text of a
  // later, unrelated failure.
  unsigned long e = ERR_get_error();
  if (e != 0) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    text += " (";
    text += buf;
    text += ")";
  }
  ERR_clear_error();
  // The limit of 511 characters matches what pki.h promises for pkiGetLastError.
  last_error = text.substr(0, 511);
  // The codes are positive, so the negated one cannot be taken for a length: kPkiBadFormat (2)
  // comes back as -2.
  return -static_cast<long>(code);
}

// A status function gives the positive code.
long fail_status(PkiError code, const std::string& detail) { return -fail(code, detail); }

// Common end of the functions that yield text or bytes. The value arrives complete and by copy
// before `out` is touched, so a caller's `out` keeps its old content on failure. An empty value
// returns 0, which callers count as failure, so helpers may signal trouble with an empty string.
long done(std::string& out, std::string value) {
  out = std::move(value);
  return static_cast<long>(out.size());
}

// Old PKCS#12 files (RC2, single DES) need the legacy provider; the default
// provider stays available beside it. Loaded once and unloaded when the
// process ends.
void load_providers() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The last argument, 1, keeps OpenSSL's fallback to the default provider. Without it, loading
    // any provider by hand would turn the fallback off, and ordinary algorithms would no longer be
    // found.
    static std::unique_ptr<OSSL_PROVIDER, decltype(&OSSL_PROVIDER_unload)> legacy(
        OSSL_PROVIDER_try_load(nullptr, "legacy", 1), &OSSL_PROVIDER_unload);
    // The legacy module may not be installed. That is no failure here, since newer files open
    // without it, but its queued error would otherwise appear in the next failure text.
    ERR_clear_error();
  });
}

// True also for an empty file, which leaves `bytes` empty; the parser or the caller then refuses
// it. Binary mode matters because DER bytes must arrive unchanged.
bool read_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A new file that takes the name: a link planted there is replaced, never
// followed. The mode a created file always had (0666 less the umask).
bool write_file(const std::string& path, const std::string& bytes) { return replace_file(path, bytes, 0666); }

// The BIO reads straight from the string and does not copy it, so `bytes` must outlive the BIO and
// stay unchanged. Callers declare the string first, and it is therefore destroyed last.
Bio mem_bio(const std::string& bytes) {
  return Bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// Searches the whole content and not just its start, because PEM files may carry descriptive text
// before the first header.
bool is_pem(const std::string& bytes) { return bytes.find("-----BEGIN ") != std::string::npos; }

// A certificate from a PEM or DER file; the code of the failure otherwise.
Cert load_cert(const std::string& file, PkiError& error) {
  std::string bytes;
  if (!read_file(file, bytes)) {
    error = kPkiOpenFile;
    return nullptr;
  }
  Bio bio = mem_bio(bytes);
  Cert cert(is_pem(bytes) ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)
                          : d2i_X509_bio(bio.get(), nullptr));
  error = cert ? kPkiOk : kPkiBadFormat;
  return cert;
}

std::string to_b64(const unsigned char* data, size_t len) {
  return qv_base64(std::string_view(reinterpret_cast<const char*>(data), len));
}

// Base64 of the key's DER, the form in which keys travel between these functions. On failure the
// result is empty, which done() turns into the return value 0. Since `der` starts null, OpenSSL
// allocates the buffer, and it must go back through OPENSSL_free.
std::string der_private(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  int n = i2d_PrivateKey(key, &der);  // PKCS#8 for RSA under OpenSSL 3
  if (n <= 0) return "";
  std::string text = to_b64(der, n);
  OPENSSL_free(der);
  return text;
}

// Writes SubjectPublicKeyInfo whatever form the key was read from, so key texts of one key compare
// equal as strings. It also accepts a private key and encodes just its public part.
std::string der_public(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  int n = i2d_PUBKEY(key, &der);
  if (n <= 0) return "";
  std::string text = to_b64(der, n);
  OPENSSL_free(der);
  return text;
}

// Accepts null, so callers can test a failed read and a key of another algorithm in one step.
bool is_rsa(EVP_PKEY* key) { return key && EVP_PKEY_is_a(key, "RSA"); }

// A key from a key text: private when it holds private parts.
Pkey key_from_text(const std::string& text, bool want_private) {
  std::string der;
  // Covers both a refused Base64 text (negative) and one that decodes to nothing (0). The call may
  // already have set last_error; the callers then overwrite it with their own message.
  if (CNV_BytesFromB64Str(der, text) <= 0) return nullptr;
  // The d2i functions advance the pointer they are given, so they get a copy, and it is set back
  // to the start before the second attempt below.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  Pkey key(want_private ? d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size()))
                        : d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
  if (!key && !want_private) {
    // A private key text also serves where a public key is asked for.
    p = reinterpret_cast<const unsigned char*>(der.data());
    key.reset(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
  }
  // A failed first attempt leaves entries in OpenSSL's queue even when the second one succeeds.
  // Clearing them keeps them out of later failure texts.
  ERR_clear_error();
  return is_rsa(key.get()) ? std::move(key) : nullptr;
}

// OpenSSL reads passwords as UTF-8; a Latin-1 password is converted first so
// that its characters reach the key derivation as the same code points.
std::string password_utf8(const std::string& password) {
  // Plain ASCII is valid UTF-8 and passes unchanged. A lone byte F1 (ñ in Latin-1) is not, and
  // becomes C3 B1.
  if (qv_valid_utf8(password)) return password;
  std::string out;
  CNV_UTF8BytesFromLatin1(out, password);
  return out;
}

// The empty text stands for a missing or unreadable time. ASN1_TIME_to_tm gives the time in GMT,
// so the closing Z holds without a time zone conversion.
std::string iso_time(const ASN1_TIME* t) {
  struct tm tm {};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return "";
  char buf[64];
  // struct tm counts years from 1900 and months from 0: tm_year 120 with tm_mon 0 prints as
  // 2020-01.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string name_text(const X509_NAME* name) {
  Bio bio(BIO_new(BIO_s_mem()));
  // RFC 2253 form with UTF-8 kept as characters, then made Latin-1.
  unsigned long flags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
  // With the ESC_MSB flag left on, each byte of an accented letter would come out as a backslash
  // and two hex digits, and ó would read \C3\B3. The RFC 2253 form also lists the name in reverse,
  // so the country usually comes last.
  if (X509_NAME_print_ex(bio.get(), name, 0, flags) < 0) return "";
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  // BIO_get_mem_data hands out the BIO's own memory, so the text is copied while the BIO still
  // lives.
  std::string utf8(data, static_cast<size_t>(n));
  std::string latin1;
  // A name with a character beyond Latin-1, such as €, gives the empty text, which X509_QueryCert
  // reports as kPkiBadFormat.
  if (CNV_Latin1FromUTF8Bytes(latin1, utf8) < 0) return "";
  return latin1;
}

// Reads a key file (PEM or DER). `password` null: an unencrypted key.
Pkey read_private_key_file(const std::string& file, const std::string* password, long& error) {
  // Returns null on every failure and sets `error` to the negative code only then. Callers test
  // the key, not `error`.
  std::string bytes;
  if (!read_file(file, bytes)) {
    error = fail(kPkiOpenFile, file);
    return nullptr;
  }
  std::string pass = password ? password_utf8(*password) : std::string();
  Bio bio = mem_bio(bytes);
  Pkey key;
  if (is_pem(bytes)) {
    // With a null callback, OpenSSL takes the last argument as the passphrase itself, a string
    // ending in a NUL. `pass` must therefore live until the call returns.
    key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr,
                                      password ? const_cast<char*>(pass.c_str()) : nullptr));
  } else if (password) {
    // This branch reads encrypted PKCS#8 only. A DER key without encryption has to come through
    // the call without a password.
    key.reset(d2i_PKCS8PrivateKey_bio(bio.get(), nullptr, nullptr, const_cast<char*>(pass.c_str())));
  } else {
    key.reset(d2i_PrivateKey_bio(bio.get(), nullptr));
  }
  if (!is_rsa(key.get())) {
    // OpenSSL's result does not separate a wrong password from damaged data, so whenever a
    // password was given the failure is reported as kPkiBadPassword, whose text names both causes.
    error = fail(password ? kPkiBadPassword : kPkiBadFormat, file);
    return nullptr;
  }
  return key;
}

// Opens a PKCS#12 file with its password into its key and certificate: 0,
// or the failure code as the length functions return it.
long open_pfx(const std::string& pfx_file, const std::string& password, Pkey& key, Cert& cert) {
  // Must come before the file is parsed, since decrypting old containers looks up algorithms that
  // only the legacy provider has.
  load_providers();
  std::string bytes;
  if (!read_file(pfx_file, bytes)) return fail(kPkiOpenFile, pfx_file);
  Bio bio = mem_bio(bytes);
  Pkcs12 p12(d2i_PKCS12_bio(bio.get(), nullptr));
  if (!p12) return fail(kPkiBadFormat, pfx_file);
  EVP_PKEY* raw_key = nullptr;
  X509* raw_cert = nullptr;
  std::string pass = password_utf8(password);
  int ok = PKCS12_parse(p12.get(), pass.c_str(), &raw_key, &raw_cert, nullptr);
  // The raw pointers get owners before the result is tested, so nothing leaks on either path.
  // Success does not mean both are set: a container may hold only a key or only a certificate, and
  // each caller checks the one it needs.
  key.reset(raw_key);
  cert.reset(raw_cert);
  if (!ok) return fail(kPkiBadPassword, pfx_file);
  return 0;
}

}  // namespace

long RSA_ReadPrivateKeyFromPFX(std::string& out, const std::string& pfx_file,
                               const std::string& password) {
  Pkey key;
  Cert cert;
  if (long rc = open_pfx(pfx_file, password, key, cert)) return rc;
  if (!is_rsa(key.get())) return fail(kPkiNotFound, "no RSA private key in " + pfx_file);
  return done(out, der_private(key.get()));
}

long RSA_GetPublicKeyFromCert(std::string& out, const std::string& cert_file) {
  PkiError error;
  Cert cert = load_cert(cert_file, error);
  if (!cert) return fail(error, cert_file);
  // A get0 function lends the key; it belongs to the certificate, so it must not be freed and is
  // encoded while `cert` is still alive.
  EVP_PKEY* key = X509_get0_pubkey(cert.get());
  if (!is_rsa(key)) return fail(kPkiNotFound, "no RSA public key in " + cert_file);
  return done(out, der_public(key));
}

long RSA_ReadEncPrivateKey(std::string& out, const std::string& key_file,
                           const std::string& password) {
  long error = 0;
  // The password's address is passed even when the text is empty; a null pointer is what selects
  // the reading without a password.
  Pkey key = read_private_key_file(key_file, &password, error);
  if (!key) return error;
  return done(out, der_private(key.get()));
}

long RSA_ReadPrivateKeyInfo(std::string& out, const std::string& key_file) {
  long error = 0;
  Pkey key = read_private_key_file(key_file, nullptr, error);
  if (!key) return error;
  return done(out, der_private(key.get()));
}

long RSA_ReadPublicKey(std::string& out, const std::string& key_file) {
  std::string bytes;
  if (!read_file(key_file, bytes)) return fail(kPkiOpenFile, key_file);
  // PEM or DER, SubjectPublicKeyInfo or PKCS#1.
  EVP_PKEY* raw = nullptr;
  // Null for the input format and the structure lets the decoder try what it knows, while "RSA"
  // and the public-key selection narrow what it may return.
  OSSL_DECODER_CTX* ctx = OSSL_DECODER_CTX_new_for_pkey(&raw, nullptr, nullptr, "RSA", EVP_PKEY_PUBLIC_KEY,
                                                        nullptr, nullptr);
  Bio bio = mem_bio(bytes);
  // The result needs no check: if nothing decodes, `raw` stays null and is_rsa refuses it below.
  if (ctx) OSSL_DECODER_from_bio(ctx, bio.get());
  OSSL_DECODER_CTX_free(ctx);
  Pkey key(raw);
  if (!is_rsa(key.get())) return fail(kPkiBadFormat, key_file);
  return done(out, der_public(key.get()));
}

long RSA_KeyBytes(const std::string& key) {
  Pkey k = key_from_text(key, false);
  if (!k) return fail(kPkiBadFormat, "key text");
  // Rounded up to whole bytes, so a 2048-bit key gives 256. This is the block length that
  // RSA_RawPublic and RSA_RawPrivate demand.
  return EVP_PKEY_get_size(k.get());
}

long RSA_ToXMLString(std::string& out, const std::string& key) {
  Pkey k = key_from_text(key, false);
  if (!k) return fail(kPkiBadFormat, "key text");
  // Both must start null, because EVP_PKEY_get_bn_param allocates a number only then. The numbers
  // are copies that the caller owns, hence the Bignum holders below, taken before the early
  // return.
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  EVP_PKEY_get_bn_param(k.get(), OSSL_PKEY_PARAM_RSA_N, &n);
  EVP_PKEY_get_bn_param(k.get(), OSSL_PKEY_PARAM_RSA_E, &e);
  Bignum nn(n), ee(e);
  if (!n || !e) return fail(kPkiBadFormat, "key text");
  auto b64 = [](const BIGNUM* bn) {
    // Exactly the bytes the number needs, big-endian with no leading zero, as RSAKeyValue asks.
    // Exponent 65537 is 01 00 01 and becomes AQAB.
    std::string bytes(BN_num_bytes(bn), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
    return to_b64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  };
  return done(out, "<RSAKeyValue><Modulus>" + b64(n) + "</Modulus><Exponent>" + b64(e) +
                       "</Exponent></RSAKeyValue>");
}

// Builds the padded block that raw_rsa then raises to the key's power. `modulus_bytes` should come
// from RSA_KeyBytes for the same key, since raw_rsa refuses any other length. `block` is assigned
// only at the end and is untouched on failure.
long RSA_EncodeMsg(std::string& block, long modulus_bytes, const std::string& message, int option) {
  static const unsigned char sha1_prefix[] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e,
                                              0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14};
  std::string payload;
  unsigned char type;
  if (option == kPkiEncodeForEncryption) {
    payload = message;
    type = 2;
  } else if (option == kPkiEncodeForSignature) {
    std::string digest;
    HASH_Bytes(digest, message);
    // A signature covers the prefix and the digest, not the message: 15 + 20 = 35 bytes however
    // long the message is.
    payload.assign(reinterpret_cast<const char*>(sha1_prefix), sizeof sha1_prefix);
    payload += digest;
    type = 1;
  } else {
    return fail_status(kPkiBadParameter, "encoding option");
  }
  // 00 type padding(at least 8) 00 payload
  if (modulus_bytes < static_cast<long>(payload.size()) + 11) {
    return fail_status(kPkiBadLength, "message too long for the key");
  }
  // For a signature under a 256-byte modulus this is 256 - 35 - 3 = 218: padding fills bytes 2 to
  // 219, the zero sits at 220 and the payload runs from 221 to 255.
  size_t pad = static_cast<size_t>(modulus_bytes) - payload.size() - 3;
  std::string out(static_cast<size_t>(modulus_bytes), '\0');
  // Byte 0 stays zero from the line above, which keeps the block, read as a number, below a
  // modulus of the same length. Bare RSA requires that.
  out[1] = static_cast<char>(type);
  if (type == 1) {
    std::memset(out.data() + 2, 0xFF, pad);
  } else {
    unsigned char* p = reinterpret_cast<unsigned char*>(out.data()) + 2;
    for (size_t i = 0; i < pad; ++i) {
      // A reader takes the first zero after the type byte as the end of the padding, so a random
      // zero would cut it short. Each byte is drawn again until it is not zero.
      do {
        if (RAND_bytes(p + i, 1) != 1) return fail_status(kPkiCryptoFailed, "random bytes");
      } while (p[i] == 0);
    }
  }
  out[2 + pad] = '\0';
  std::memcpy(out.data() + 3 + pad, payload.data(), payload.size());
  block = std::move(out);
  return kPkiOk;
}

namespace {

// Replaces `block` with its RSA power, and leaves it alone on failure. With `use_private` a public
// key text is refused; without it, either kind of key text works, because key_from_text falls back
// to a private one.
long raw_rsa(std::string& block, const std::string& key_text, bool use_private) {
  Pkey key = key_from_text(key_text, use_private);
  if (!key) return fail_status(kPkiBadFormat, "key text");
  // Without padding OpenSSL has nothing to fill a short block with, so the length must match
  // exactly.
  if (static_cast<long>(block.size()) != EVP_PKEY_get_size(key.get())) {
    return fail_status(kPkiBadLength, "block is not as long as the modulus");
  }
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  // The private operation is a decryption without padding, the public one an
  // encryption without padding: both are the bare modular power.
  int ok = ctx && (use_private ? EVP_PKEY_decrypt_init(ctx.get()) : EVP_PKEY_encrypt_init(ctx.get())) > 0 &&
           EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) > 0;
  if (!ok) return fail_status(kPkiCryptoFailed, "RSA");
  std::string out(block.size(), '\0');
  size_t out_len = out.size();
  const auto* in = reinterpret_cast<const unsigned char*>(block.data());
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  ok = use_private ? EVP_PKEY_decrypt(ctx.get(), o, &out_len, in, block.size())
                   : EVP_PKEY_encrypt(ctx.get(), o, &out_len, in, block.size());
  if (ok <= 0) return fail_status(kPkiCryptoFailed, "RSA");
  // Keep the block as long as the modulus (leading zero bytes included).
  out.resize(out_len);
  if (out.size() < block.size()) out.insert(0, block.size() - out.size(), '\0');
  block = std::move(out);
  return kPkiOk;
}

}  // namespace

long RSA_RawPublic(std::string& block, const std::string& public_key) {
  return raw_rsa(block, public_key, false);
}

long RSA_RawPrivate(std::string& block, const std::string& private_key) {
  return raw_rsa(block, private_key, true);
}

long X509_ReadStringFromFile(std::string& out, const std::string& cert_file) {
  PkiError error;
  Cert cert = load_cert(cert_file, error);
  if (!cert) return fail(error, cert_file);
  unsigned char* der = nullptr;
  int n = i2d_X509(cert.get(), &der);
  if (n <= 0) return fail(kPkiBadFormat, cert_file);
  std::string text = to_b64(der, n);
  OPENSSL_free(der);
  return done(out, text);
}

long X509_CertSerialNumber(std::string& out, const std::string& cert_file, int options) {
  PkiError error;
  Cert cert = load_cert(cert_file, error);
  if (!cert) return fail(error, cert_file);
  // ASN1_INTEGER_to_BN allocates a new number that the holder frees, while the serial it reads
  // still belongs to the certificate.
  Bignum bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert.get()), nullptr));
  if (!bn) return fail(kPkiBadFormat, cert_file);
  // Tests one bit of `options`. Hex comes in capitals with whole bytes, so serial 123456 reads
  // 01E240 in hex and 123456 in decimal.
  char* text = (options & kPkiSerialDecimal) ? BN_bn2dec(bn.get()) : BN_bn2hex(bn.get());
  if (!text) return fail(kPkiCryptoFailed, cert_file);
  std::string value = text;
  OPENSSL_free(text);
  return done(out, value);
}

long X509_QueryCert(std::string& out, const std::string& cert_file, const std::string& query) {
  PkiError error;
  Cert cert = load_cert(cert_file, error);
  if (!cert) return fail(error, cert_file);
  std::string value;
  if (query == "issuerName") {
    value = name_text(X509_get_issuer_name(cert.get()));
  } else if (query == "subjectName") {
    value = name_text(X509_get_subject_name(cert.get()));
  } else if (query == "notBefore") {
    value = iso_time(X509_get0_notBefore(cert.get()));
  } else if (query == "notAfter") {
    value = iso_time(X509_get0_notAfter(cert.get()));
  } else {
    return fail(kPkiBadParameter, "query " + query);
  }
  // The helpers signal failure with an empty text. Turning it into an error here gives the caller
  // a reason instead of a bare 0.
  if (value.empty()) return fail(kPkiBadFormat, cert_file);
  return done(out, value);
}

long X509_GetCertFromPFX(const std::string& der_file, const std::string& pfx_file,
                         const std::string& password) {
  Pkey key;
  Cert cert;
  if (long rc = open_pfx(pfx_file, password, key, cert)) return rc;
  // open_pfx succeeds for a container that holds only a key, so the certificate is checked
  // separately.
  if (!cert) return fail(kPkiNotFound, "no certificate in " + pfx_file);
  unsigned char* der = nullptr;
  int n = i2d_X509(cert.get(), &der);
  if (n <= 0) return fail(kPkiBadFormat, pfx_file);
  std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(n));
  OPENSSL_free(der);
  if (!write_file(der_file, out)) return fail(kPkiWriteFile, der_file);
  return n;
}

long PEM_FileFromBinFile(const std::string& pem_file, const std::string& bin_file,
                         const std::string& label, int line_length) {
  std::string bytes;
  if (!read_file(bin_file, bytes)) return fail(kPkiOpenFile, bin_file);
  if (bytes.empty()) return fail(kPkiBadLength, bin_file);
  // Zero or less selects 64 characters a line, which holds 48 bytes. A 100-byte file has 136
  // Base64 characters and fills lines of 64, 64 and 8.
  if (line_length <= 0) line_length = 64;
  std::string b64;
  CNV_B64StrFromBytes(b64, bytes);
  std::string text = "-----BEGIN " + label + "-----\n";
  for (size_t i = 0; i < b64.size(); i += static_cast<size_t>(line_length)) {
    text += b64.substr(i, static_cast<size_t>(line_length)) + "\n";
  }
  text += "-----END " + label + "-----\n";
  if (!write_file(pem_file, text)) return fail(kPkiWriteFile, pem_file);
  return static_cast<long>(text.size());
}

long CIPHER_Bytes(int direction, std::string& out, const std::string& input,
                  const std::string& key, const std::string& iv, const std::string& alg_mode) {
  if (alg_mode != "tdea-cbc-pkcs5" && alg_mode != "tdea-cbc") {
    // Both names lead to the same operation. The padding named in the first one is the caller's
    // work and must already be in the input.
    return fail(kPkiBadParameter, "algorithm " + alg_mode);
  }
  if (key.size() != 24 || iv.size() != 8) return fail(kPkiBadLength, "key or vector");
  if (input.empty() || input.size() % 8 != 0) return fail(kPkiBadLength, "input is not a multiple of 8");
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  // Any direction other than kPkiEncrypt decrypts.
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr, k, v, direction == kPkiEncrypt ? 1 : 0) != 1) {
    return fail(kPkiCryptoFailed, "Triple DES");
  }
  // Set after the init call, which prepares the context. Padding left on would add a block of 8
  // bytes when encrypting and overrun `result`, which is only as long as the input; when
  // decrypting it would check and strip the last bytes.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::string result(input.size(), '\0');
  int n = 0;
  int tail = 0;
  auto* o = reinterpret_cast<unsigned char*>(result.data());
  if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1) {
    return fail(kPkiCryptoFailed, "Triple DES");
  }
  result.resize(static_cast<size_t>(n + tail));
  return done(out, result);
}

long HASH_Bytes(std::string& out, const std::string& message) {
  // Sized for the largest digest OpenSSL has; `len` then says that SHA-1 filled 20 bytes. An empty
  // message is valid and has a digest too.
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(message.data(), message.size(), md, &len, EVP_sha1(), nullptr) != 1) {
    return fail(kPkiCryptoFailed, "SHA-1");
  }
  return done(out, std::string(reinterpret_cast<char*>(md), len));
}

long CNV_B64StrFromBytes(std::string& out, const std::string& bytes) {
  return done(out, to_b64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

long CNV_BytesFromB64Str(std::string& out, const std::string& b64) {
  std::string clean;
  for (char c : b64) {
    // White space is dropped before decoding, so Base64 broken into lines, as in PEM or XML, is
    // accepted.
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') clean += c;
  }
  std::optional<std::string> bytes = qv_unbase64(clean);
  if (!bytes) return fail(kPkiBadFormat, "Base64 text");
  return done(out, *bytes);
}

long CNV_HexStrFromBytes(std::string& out, const std::string& bytes) {
  return done(out, qv_hex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

long CNV_BytesFromHexStr(std::string& out, const std::string& hex) {
  // Gives 0 to 15 for a digit in either case, or -1 for anything else. Spaces are not skipped
  // here, unlike in the Base64 reader.
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return fail(kPkiBadFormat, "odd number of hexadecimal digits");
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = value(hex[i]);
    int lo = value(hex[i + 1]);
    if (hi < 0 || lo < 0) return fail(kPkiBadFormat, "not a hexadecimal digit");
    // The first digit is the high half: "1a" gives 1 * 16 + 10 = 26.
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return done(out, bytes);
}

long CNV_UTF8BytesFromLatin1(std::string& out, const std::string& latin1) {
  std::string utf8;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      // Latin-1 codes equal the Unicode code points, so two bytes are enough: F1 (ñ) gives C0 | 3
      // = C3, then 80 | 31 = B1 in hex.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return done(out, utf8);
}

long CNV_Latin1FromUTF8Bytes(std::string& out, const std::string& utf8) {
  std::string latin1;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      latin1 += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      // Undoes the split: C3 B1 gives (3 << 6) | 31 = F1 in hex. The second byte is then skipped.
      latin1 += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
      ++i;
    } else {
      // Not UTF-8, or a character beyond Latin-1.
      return fail(kPkiBadEncoding, "text is not UTF-8 of Latin-1 characters");
    }
  }
  return done(out, latin1);
}

std::string PKI_LastError() { return last_error; }

// Expects the positive code. A negative result of a length function must be negated first, or it
// reads "Unknown error". fail() begins its message with this text, so callers can recognise a
// failure by its start.
std::string PKI_ErrorLookup(long code) {
  switch (code) {
    case kPkiOk: return "OK, success, no error";
    case kPkiOpenFile: return "Cannot open input file";
    case kPkiBadFormat: return "Invalid data format";
    case kPkiBadPassword: return "Invalid password or corrupt key file";
    case kPkiBadParameter: return "Invalid parameter";
    case kPkiBadLength: return "Invalid length of data, key or block";
    case kPkiCryptoFailed: return "Cryptographic operation failed";
    case kPkiWriteFile: return "Cannot create output file";
    case kPkiNotFound: return "Item not found";
    case kPkiBadEncoding: return "Invalid character encoding";
    default: return "Unknown error";
  }
}

}  // namespace brevant
