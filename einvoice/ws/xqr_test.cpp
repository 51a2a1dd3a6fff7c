// QR images read back by zbarimg, and the digest of one CFE among several.
#include "einvoice/ws/xqr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "testing/pki/testcerts.h"

namespace brevant {
namespace {

using testing_pki::fresh_dir;
using testing_pki::read_file;
using testing_pki::write_file;

// The text zbarimg reads from an image; "" when it finds no code.
std::string decode(const std::string& image) {
  std::string cmd = "zbarimg --quiet --raw '" + image + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(QrImage, DecodesBackToItsText) {
  std::string dir = fresh_dir("qr");
  const std::string texts[] = {
      "https://www.efactura.dgi.gub.uy/consultaQR/cfe?210000000017,101,A,1234,100.50,05/03/2024,abc%2Bdef%3D",
      "A",
      std::string(600, '7'),
  };
  int n = 0;
  for (const std::string& text : texts) {
    std::string file = dir + "/qr" + std::to_string(++n);  // no extension: used as given
    ASSERT_EQ(xQRBitMap(text, file), 1);
    EXPECT_EQ(read_file(file).substr(1, 3), "PNG");
    EXPECT_EQ(decode(file), text);
  }
}

TEST(QrImage, ReplacesAnOldImageAndFailsWithoutAFolder) {
  std::string dir = fresh_dir("qr");
  write_file(dir + "/qr.png", "viejo");
  EXPECT_EQ(xQRBitMap("nuevo", dir + "/qr.png"), 1);
  EXPECT_EQ(decode(dir + "/qr.png"), "nuevo");
  EXPECT_EQ(xQRBitMap("x", dir + "/no/existe.png"), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary left
}

std::string cfe(const std::string& start, const std::string& type, const std::string& series, const std::string& nro,
                const std::string& digest, const std::string& eol = "\n") {
  return start + "\n<Encabezado>\n<TipoCFE>" + type + "</TipoCFE>" + eol + "<Serie>" + series + "</Serie>" + eol +
         "<Nro>" + nro + "</Nro>" + eol + "</Encabezado>\n<Signature><DigestValue>" + digest +
         "</DigestValue></Signature>\n</CFE>\n";
}

TEST(DigestLookup, FindsTheCfeOfTypeSeriesAndNumber) {
  const std::string attrs = "<CFE version=\"1.0\">";
  const std::string text = "<EnvioCFE>\n" + cfe(attrs, "101", "A", "1233", "first=") +
                           cfe(attrs, "101", "A", "1234", "second=") + cfe(attrs, " 11", "B", "5", "short=") +
                           cfe("<CFE>", "111", "C", "9", "bare=") + cfe(attrs, "181", "D", "3", "crlf=", "\r\n") +
                           "</EnvioCFE>";
  struct {
    long type;
    const char* series;
    Decimal number;
    const char* digest;
  } cases[] = {
      {101, "A", 1234, "second="},
      {101, " A ", 1233, "first="},
      {11, "B", 5, "short="},  // a two-digit type is written with a leading blank
      {111, "C", 9, ""},       // a CFE start tag without attributes is not found
      {181, "D", 3, ""},       // CR LF line ends do not match
      {101, "A", 1235, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xGetHash(text, c.type, c.series, c.number), c.digest) << c.type << " " << c.series;
  EXPECT_EQ(xGetHash(attrs + "\n<TipoCFE>101</TipoCFE>\n<Serie>A</Serie>\n<Nro>1</Nro>\n</CFE>", 101, "A", 1), "");
}

}  // namespace
}  // namespace brevant
