// xQRBitMap over libqrencode and libpng, and xGetHash.
#include "einvoice/ws/xqr.h"

#include <png.h>
#include <qrencode.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "library/elements.h"
#include "library/text.h"

namespace brevant {
namespace {

// Turns a text into a QR image on disk, and picks one document's digest out of an XML batch. The
// image path runs from libqrencode's module matrix through write_png into a temporary file, which
// is renamed over the destination only after it has been written and closed. The digest path
// builds the exact three-line key of a document, cuts out the CFE around it and reads the digest
// from that piece.
constexpr int k_scale = 3;   // pixels per module
constexpr int k_margin = 4;  // modules of quiet zone on each side

// Writes a 1-bit grey PNG of the code; false on any failure.
bool write_png(const QRcode& code, FILE* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this setjmp, so a failed write below ends in this
  // branch and the structs are still released.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // A code 21 modules wide gives (21 + 8) * 3 = 87 pixels a side, and so rows of (87 + 7) / 8 = 11
  // bytes.
  const int side = (code.width + 2 * k_margin) * k_scale;
  png_init_io(png, out);
  png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row((side + 7) / 8);
  for (int y = 0; y < side; ++y) {
    int my = y / k_scale - k_margin;
    std::fill(row.begin(), row.end(), 0xFF);  // white
    for (int x = 0; x < side; ++x) {
      int mx = x / k_scale - k_margin;
      bool dark = mx >= 0 && my >= 0 && mx < code.width && my < code.width &&
                  (code.data[my * code.width + mx] & 1);
      // The leftmost pixel is the high bit and 0 is black: x = 10 clears 0x20 in row[1].
      if (dark) row[x / 8] &= static_cast<png_byte>(~(0x80 >> (x % 8)));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

int xQRBitMap(const std::string& text, const std::string& destination) {
  namespace fs = std::filesystem;
  QRcode* code = QRcode_encodeData(static_cast<int>(text.size()),
                                   reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M);
  if (code) {
    // The image is made beside the destination and then put in its place,
    // so a failure never leaves half a file there.
    fs::path dest(destination);
    // The temporary shares the destination's folder because a rename cannot cross file systems.
    std::string temp = (dest.has_parent_path() ? dest.parent_path() / ".qrXXXXXX" : fs::path(".qrXXXXXX")).string();
    int fd = mkstemp(temp.data());
    if (fd >= 0) {
      FILE* out = fdopen(fd, "wb");
      bool ok = out && write_png(*code, out);
      // fclose flushes the last bytes, so its failure counts too; it also closes fd, which is
      // closed by hand only when fdopen failed.
      if (out) ok = (std::fclose(out) == 0) && ok;
      else close(fd);
      std::error_code ec;
      if (ok) fs::rename(temp, dest, ec);
      if (!ok || ec) fs::remove(temp, ec);
    }
    QRcode_free(code);
  }
  std::error_code ec;
  return fs::is_regular_file(destination, ec) ? 1 : 0;
}

std::string xGetHash(const std::string& xml, const Decimal& type, const std::string& series, const Decimal& number) {
  std::string t = std::to_string(type.round_whole().to_integer());
  // Type 11 becomes " 11", while 101 stays as it is.
  if (t.size() < 3) t.insert(0, 3 - t.size(), ' ');
  std::string key = "<TipoCFE>" + t + "</TipoCFE>\n<Serie>" + xkernel::trim_blanks(series) + "</Serie>\n<Nro>" +
                    std::to_string(number.round_whole().to_integer()) + "</Nro>\n";
  if (xml.find(key) == std::string::npos) return "";
  std::string cfe = xkernel::getEnvToken(xml, key, "CFE", 1);
  return xkernel::getValue(xkernel::gettoken(cfe, "DigestValue", 1));
}

}  // namespace brevant
