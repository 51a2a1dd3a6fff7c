// BIFF5 and Lotus 1-2-3 records, little-endian, and the OLE2 compound file
// that holds an Excel 5 workbook stream.
#include "library/oldsheets.h"

#include <iconv.h>

#include <cstdint>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "library/text.h"

namespace brevant::xkernel {
namespace {

struct Bytes {
  std::string b;
  void u8(unsigned v) { b += static_cast<char>(v & 0xFF); }
  void u16(unsigned v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void f64(double v) {
    uint64_t x;
    std::memcpy(&x, &v, 8);
    u32(static_cast<uint32_t>(x));
    u32(static_cast<uint32_t>(x >> 32));
  }
  void raw(const std::string& s) { b += s; }
};

void record(Bytes& out, unsigned type, const Bytes& body) {
  out.u16(type);
  out.u16(static_cast<unsigned>(body.b.size()));
  out.raw(body.b);
}

bool save(const std::string& file, const std::string& bytes, std::string& error) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) error = "cannot write " + file;
  return static_cast<bool>(f);
}

size_t widest(const FlatRows& rows) {
  size_t n = 0;
  for (const auto& r : rows) n = std::max(n, r.size());
  return n;
}

// --- Excel 5 ---------------------------------------------------------------

constexpr unsigned k_xf_general = 15, k_xf_date = 16;

std::string workbook_stream(const FlatRows& rows) {
  auto bof = [](Bytes& out, unsigned kind) {
    Bytes b;
    b.u16(0x0500);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    record(out, 0x0809, b);
  };
  Bytes globals;
  bof(globals, 0x0005);
  Bytes cp;
  cp.u16(1252);
  record(globals, 0x0042, cp);
  for (int i = 0; i < 4; ++i) {  // fonts 0 to 3; Arial 10
    Bytes f;
    f.u16(200);
    f.u16(0);
    f.u16(0x7FFF);
    f.u16(400);
    f.u16(0);
    f.u8(0);
    f.u8(0);
    f.u8(0);
    f.u8(0);
    f.u8(5);
    f.raw("Arial");
    record(globals, 0x0031, f);
  }
  // Fifteen style formats, the general cell format and the date one
  // (built-in number format 14).
  for (unsigned i = 0; i <= k_xf_date; ++i) {
    Bytes x;
    bool style = i < k_xf_general;
    x.u16(0);
    x.u16(i == k_xf_date ? 14 : 0);
    x.u16(style ? 0xFFF5 : 0x0001);
    x.u16(0x0020 | (style ? 0 : (i == k_xf_date ? 0x0400 : 0)));
    x.u32(0x000020C0);
    x.u32(0);
    record(globals, 0x00E0, x);
  }
  Bytes style;  // the Normal style on format 0
  style.u16(0x8000);
  style.u8(0);
  style.u8(0xFF);
  record(globals, 0x0293, style);
  const std::string name = "Hoja1";
  size_t sheet_pointer = globals.b.size() + 4;  // where BOUNDSHEET's offset goes
  Bytes bs;
  bs.u32(0);
  bs.u16(0);
  bs.u8(static_cast<unsigned>(name.size()));
  bs.raw(name);
  record(globals, 0x0085, bs);
  record(globals, 0x000A, Bytes{});

  Bytes sheet;
  bof(sheet, 0x0010);
  Bytes dim;
  dim.u16(0);
  dim.u16(static_cast<unsigned>(rows.size()));
  dim.u16(0);
  dim.u16(static_cast<unsigned>(widest(rows)));
  dim.u16(0);
  record(sheet, 0x0200, dim);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const FlatCell& cell = rows[r][c];
      Bytes b;
      b.u16(static_cast<unsigned>(r));
      b.u16(static_cast<unsigned>(c));
      if (cell.kind == FlatCell::Number || cell.kind == FlatCell::Date) {
        b.u16(cell.kind == FlatCell::Date ? k_xf_date : k_xf_general);
        b.f64(cell.number);
        record(sheet, 0x0203, b);
      } else if (cell.kind == FlatCell::Text) {
        std::string t = to_cp1252(cell.text).substr(0, 255);
        b.u16(k_xf_general);
        b.u16(static_cast<unsigned>(t.size()));
        b.raw(t);
        record(sheet, 0x0204, b);
      }
    }
  }
  record(sheet, 0x000A, Bytes{});
  std::string stream = globals.b;
  auto at = static_cast<uint32_t>(stream.size());
  for (int i = 0; i < 4; ++i) stream[sheet_pointer + i] = static_cast<char>((at >> (8 * i)) & 0xFF);
  return stream + sheet.b;
}

// An OLE2 compound file of 512-byte sectors holding one stream "Book": the
// allocation table first, then the directory, then the stream. A stream
// under 4,096 bytes would belong in the small-block stream, so it is padded
// to that size (readers stop at the workbook's last EOF record).
std::string compound_file(std::string stream) {
  constexpr uint32_t k_free = 0xFFFFFFFF, k_end = 0xFFFFFFFE, k_fat = 0xFFFFFFFD;
  if (stream.size() < 4096) stream.resize(4096, '\0');
  size_t stream_sectors = (stream.size() + 511) / 512;
  size_t fat_sectors = 1;
  while (fat_sectors * 128 < fat_sectors + 1 + stream_sectors) ++fat_sectors;
  uint32_t dir_sector = static_cast<uint32_t>(fat_sectors);
  uint32_t first = dir_sector + 1;
  Bytes h;
  h.raw(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  h.raw(std::string(16, '\0'));
  h.u16(0x003E);
  h.u16(0x0003);
  h.u16(0xFFFE);
  h.u16(9);
  h.u16(6);
  h.raw(std::string(6, '\0'));
  h.u32(0);
  h.u32(static_cast<uint32_t>(fat_sectors));
  h.u32(dir_sector);
  h.u32(0);
  h.u32(4096);
  h.u32(k_end);
  h.u32(0);
  h.u32(k_end);
  h.u32(0);
  for (size_t i = 0; i < 109; ++i) h.u32(i < fat_sectors ? static_cast<uint32_t>(i) : k_free);
  Bytes fat;
  for (size_t i = 0; i < fat_sectors; ++i) fat.u32(k_fat);
  fat.u32(k_end);  // the directory
  for (size_t i = 0; i < stream_sectors; ++i)
    fat.u32(i + 1 < stream_sectors ? first + static_cast<uint32_t>(i) + 1 : k_end);
  while (fat.b.size() < fat_sectors * 512) fat.u32(k_free);
  auto entry = [](Bytes& d, const std::string& name, unsigned type, uint32_t child, uint32_t start, uint32_t size) {
    Bytes n;
    for (char c : name) n.u16(static_cast<unsigned char>(c));
    n.u16(0);
    d.raw(n.b);
    d.raw(std::string(64 - n.b.size(), '\0'));
    d.u16(static_cast<unsigned>(n.b.size()));
    d.u8(type);
    d.u8(1);
    d.u32(0xFFFFFFFF);
    d.u32(0xFFFFFFFF);
    d.u32(child);
    d.raw(std::string(16 + 4 + 16, '\0'));
    d.u32(start);
    d.u32(size);
    d.u32(0);
  };
  Bytes dir;
  entry(dir, "Root Entry", 5, 1, k_end, 0);
  entry(dir, "Book", 2, 0xFFFFFFFF, first, static_cast<uint32_t>(stream.size()));
  for (int i = 0; i < 2; ++i) {
    dir.raw(std::string(64 + 2 + 2, '\0'));
    dir.u32(0xFFFFFFFF);
    dir.u32(0xFFFFFFFF);
    dir.u32(0xFFFFFFFF);
    dir.raw(std::string(16 + 4 + 16 + 4 + 8, '\0'));
  }
  std::string out = h.b;
  out.resize(512, '\0');
  out += fat.b + dir.b + stream;
  out.resize(512 + (fat_sectors + 1 + stream_sectors) * 512, '\0');
  return out;
}

}  // namespace

bool write_excel5(const std::string& file, const FlatRows& rows, std::string& error) {
  if (rows.size() > 16384 || widest(rows) > 256) {
    error = "the sheet is larger than an Excel 5 worksheet (16,384 rows, 256 columns)";
    return false;
  }
  return save(file, compound_file(workbook_stream(rows)), error);
}

// --- Lotus 1-2-3 -----------------------------------------------------------

// A text in a DOS code page; a character the page lacks becomes "?".
std::string dos_text(const std::string& utf8, const char* page) {
  iconv_t cd = iconv_open((std::string(page) + "//TRANSLIT").c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out;
  char* in = const_cast<char*>(utf8.data());
  size_t left = utf8.size();
  while (left > 0) {
    char buf[256];
    char* o = buf;
    size_t room = sizeof buf;
    size_t rc = iconv(cd, &in, &left, &o, &room);
    out.append(buf, static_cast<size_t>(o - buf));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out += '?';
      ++in;
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

bool write_lotus(const std::string& file, const FlatRows& rows, bool wk1, std::string& error) {
  size_t max_rows = wk1 ? 8192 : 2048;
  if (rows.size() > max_rows || widest(rows) > 256) {
    error = wk1 ? "the sheet is larger than a WK1 worksheet (8,192 rows, 256 columns)"
                : "the sheet is larger than a WKS worksheet (2,048 rows, 256 columns)";
    return false;
  }
  constexpr unsigned k_general = 0x71, k_date = 0x72;  // general; DD-MMM-YY
  Bytes out;
  Bytes bof;
  bof.u16(wk1 ? 0x0406 : 0x0404);
  record(out, 0x0000, bof);
  Bytes range;
  range.u16(0);
  range.u16(0);
  range.u16(rows.empty() ? 0 : static_cast<unsigned>(widest(rows) - 1));
  range.u16(rows.empty() ? 0 : static_cast<unsigned>(rows.size() - 1));
  record(out, 0x0006, range);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const FlatCell& cell = rows[r][c];
      if (cell.kind == FlatCell::Empty) continue;
      Bytes b;
      bool text = cell.kind == FlatCell::Text;
      b.u8(cell.kind == FlatCell::Date ? k_date : k_general);
      b.u16(static_cast<unsigned>(c));
      b.u16(static_cast<unsigned>(r));
      if (text) {
        b.raw("'" + dos_text(cell.text, wk1 ? "CP850" : "CP437").substr(0, 239));  // a left-aligned label
        b.u8(0);
        record(out, 0x000F, b);
      } else {
        b.f64(cell.number);
        record(out, 0x000E, b);
      }
    }
  }
  record(out, 0x0001, Bytes{});
  return save(file, out.b, error);
}

}  // namespace brevant::xkernel
