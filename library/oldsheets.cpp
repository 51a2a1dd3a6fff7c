// BIFF5 and Lotus 1-2-3 records, little-endian, and the OLE2 compound file
// that holds an Excel 5 workbook stream.
#include "library/oldsheets.h"

#include <cstdint>
#include <cerrno>
#include <cstring>

#include "library/files.h"
#include "library/text.h"
#include "runtime/support/private_files.h"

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

// The file is written beside its name and then takes it, so a link planted
// at the name is replaced, never written through.
bool save(const std::string& file, const std::string& bytes, std::string& error) {
  return replace_file(file, bytes, 0666, error);
}

std::string at_cell(size_t r, size_t c) { return "row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1); }

// What a cell of the format cannot hold, as the reason the file is refused:
// a text longer than `longest` bytes once in the file's code page, or a
// date before the first day the format counts (1 January 1900).
bool cell_fits(const FlatCell& cell, const std::string& encoded, size_t longest, size_t r, size_t c,
               const char* format, std::string& error) {
  if (cell.kind == FlatCell::Text && encoded.size() > longest) {
    error = at_cell(r, c) + ": a text of " + std::to_string(encoded.size()) + " characters is longer than the " +
            std::to_string(longest) + " " + format + " cell holds";
    return false;
  }
  if ((cell.kind == FlatCell::Date || cell.kind == FlatCell::DateTime) && cell.number < 1) {
    error = at_cell(r, c) + ": a date before 1 January 1900 has no day number in " + format + " worksheet";
    return false;
  }
  return true;
}

size_t widest(const FlatRows& rows) {
  size_t n = 0;
  for (const auto& r : rows) n = std::max(n, r.size());
  return n;
}

// --- Excel 5 ---------------------------------------------------------------

constexpr unsigned k_xf_general = 15, k_xf_date = 16, k_xf_datetime = 17;

// The workbook stream; "" with the reason when a cell can't be written.
std::string workbook_stream(const FlatRows& rows, std::string& error) {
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
  // Fifteen style formats, the general cell format, the date one (built-in
  // number format 14) and the date and time one (22).
  for (unsigned i = 0; i <= k_xf_datetime; ++i) {
    Bytes x;
    bool style = i < k_xf_general;
    unsigned number_format = i == k_xf_date ? 14 : i == k_xf_datetime ? 22 : 0;
    x.u16(0);
    x.u16(number_format);
    x.u16(style ? 0xFFF5 : 0x0001);
    x.u16(0x0020 | (number_format ? 0x0400 : 0));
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
      std::string t = cell.kind == FlatCell::Text ? to_cp1252(cell.text) : "";
      if (!cell_fits(cell, t, 255, r, c, "an Excel 5", error)) return "";
      Bytes b;
      b.u16(static_cast<unsigned>(r));
      b.u16(static_cast<unsigned>(c));
      if (cell.kind == FlatCell::Text) {
        b.u16(k_xf_general);
        b.u16(static_cast<unsigned>(t.size()));
        b.raw(t);
        record(sheet, 0x0204, b);
      } else if (cell.kind != FlatCell::Empty) {
        b.u16(cell.kind == FlatCell::Date ? k_xf_date : cell.kind == FlatCell::DateTime ? k_xf_datetime : k_xf_general);
        b.f64(cell.number);
        record(sheet, 0x0203, b);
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
// allocation table first, then the sectors that list the allocation
// table's sectors past the 109 the header lists, then the directory, then
// the stream. A stream under 4,096 bytes would belong in the small-block
// stream, so it is padded to that size (readers stop at the workbook's last
// EOF record).
std::string compound_file(std::string stream) {
  constexpr uint32_t k_free = 0xFFFFFFFF, k_end = 0xFFFFFFFE, k_fat = 0xFFFFFFFD, k_difat = 0xFFFFFFFC;
  constexpr size_t k_in_header = 109, k_per_difat = 127;
  if (stream.size() < 4096) stream.resize(4096, '\0');
  size_t stream_sectors = (stream.size() + 511) / 512;
  size_t fat_sectors = 1, difat_sectors = 0;
  for (;; ++fat_sectors) {
    difat_sectors = fat_sectors > k_in_header ? (fat_sectors - k_in_header + k_per_difat - 1) / k_per_difat : 0;
    if (fat_sectors * 128 >= fat_sectors + difat_sectors + 1 + stream_sectors) break;
  }
  auto first_difat = static_cast<uint32_t>(fat_sectors);
  auto dir_sector = static_cast<uint32_t>(fat_sectors + difat_sectors);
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
  h.u32(difat_sectors ? first_difat : k_end);
  h.u32(static_cast<uint32_t>(difat_sectors));
  for (size_t i = 0; i < k_in_header; ++i) h.u32(i < fat_sectors ? static_cast<uint32_t>(i) : k_free);
  Bytes difat;  // 127 allocation sectors each, then the next such sector
  for (size_t d = 0; d < difat_sectors; ++d) {
    for (size_t j = 0; j < k_per_difat; ++j) {
      size_t fat = k_in_header + d * k_per_difat + j;
      difat.u32(fat < fat_sectors ? static_cast<uint32_t>(fat) : k_free);
    }
    difat.u32(d + 1 < difat_sectors ? first_difat + static_cast<uint32_t>(d) + 1 : k_end);
  }
  Bytes fat;
  for (size_t i = 0; i < fat_sectors; ++i) fat.u32(k_fat);
  for (size_t i = 0; i < difat_sectors; ++i) fat.u32(k_difat);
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
  out += fat.b + difat.b + dir.b + stream;
  out.resize(512 + (fat_sectors + difat_sectors + 1 + stream_sectors) * 512, '\0');
  return out;
}

}  // namespace

bool write_excel5(const std::string& file, const FlatRows& rows, std::string& error) {
  if (rows.size() > 16384 || widest(rows) > 256) {
    error = "the sheet is larger than an Excel 5 worksheet (16,384 rows, 256 columns)";
    return false;
  }
  std::string stream = workbook_stream(rows, error);
  if (stream.empty()) return false;
  return save(file, compound_file(std::move(stream)), error);
}

// --- Lotus 1-2-3 -----------------------------------------------------------

// A text in a DOS code page; a character the page lacks becomes "?".
std::string dos_text(const std::string& utf8, const char* page) {
  std::string out;
  if (!convert_text(utf8, (std::string(page) + "//TRANSLIT").c_str(), "UTF-8", out)) return utf8;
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
      bool text = cell.kind == FlatCell::Text;
      std::string t = text ? dos_text(cell.text, wk1 ? "CP850" : "CP437") : "";
      if (!cell_fits(cell, t, 239, r, c, wk1 ? "a WK1" : "a WKS", error)) return false;
      Bytes b;
      // No format of the file shows a date with its time: a datetime is its
      // day number with the time as the fraction, in the general format (a
      // date format would have readers keep the day alone).
      b.u8(cell.kind == FlatCell::Date ? k_date : k_general);
      b.u16(static_cast<unsigned>(c));
      b.u16(static_cast<unsigned>(r));
      if (text) {
        b.raw("'" + t);  // a left-aligned label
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
