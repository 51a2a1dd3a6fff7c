// Reading dBASE table files written by other programs: a header that
// disagrees with its file, memo fields, code pages and dates.
#include "library/dbf.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include "library/files.h"
#include "library/resultdef.h"
#include "testing/common/unique_name.h"

namespace brevant::xkernel {
namespace {

namespace fs = std::filesystem;

struct FieldSpec {
  const char* name;
  char type;
  int width;
};

void put(std::string& s, size_t at, unsigned long v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put_be(std::string& s, size_t at, unsigned long v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * (bytes - 1 - i))) & 0xFF);
}

// A table file as another program writes it; the lengths and the count are
// those of its fields and records unless a case gives others.
struct Table {
  unsigned char version = 0x03;
  unsigned char driver = 0x03;
  std::vector<FieldSpec> fields;
  std::vector<std::string> records;  // each with its deletion mark
  long count = -1, record_length = -1, header_length = -1;
  bool terminator = true;

  std::string bytes() const {
    std::string h(32, '\0');
    h[0] = static_cast<char>(version);
    h[1] = 124, h[2] = 3, h[3] = 1;
    size_t record = 1;
    for (const FieldSpec& f : fields) record += static_cast<size_t>(f.width);
    size_t header = 32 + 32 * fields.size() + (terminator ? 1 : 0);
    put(h, 4, count < 0 ? records.size() : static_cast<unsigned long>(count), 4);
    put(h, 8, header_length < 0 ? header : static_cast<unsigned long>(header_length), 2);
    put(h, 10, record_length < 0 ? record : static_cast<unsigned long>(record_length), 2);
    h[29] = static_cast<char>(driver);
    for (const FieldSpec& f : fields) {
      std::string d(32, '\0');
      std::string n = f.name;
      std::copy(n.begin(), n.end(), d.begin());
      d[11] = f.type;
      d[16] = static_cast<char>(f.width);
      h += d;
    }
    if (terminator) h += '\x0D';
    for (const std::string& r : records) h += r;
    return h + '\x1A';
  }
};

class DbfRead : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = brevant::testing::scratch_path("dbf-read");
    fs::create_directories(dir_);
  }
  void TearDown() override {
    xuse();
    fs::remove_all(dir_);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    std::string p = (dir_ / name).string();
    WriteFileFromString(p, bytes);
    return p;
  }
  static std::vector<std::string> column(const ResultCursor& t, size_t k) {
    std::vector<std::string> out;
    for (size_t r = 0; r < t.row_count(); ++r) out.push_back(t.row(r)[k].text());
    return out;
  }
  fs::path dir_;
};

// Two fields C(200) and C(3) and records of 204 bytes, one of them deleted.
Table two_fields() {
  Table t;
  t.fields = {{"NOMBRE", 'C', 200}, {"COD", 'C', 3}};
  t.records = {" " + std::string(200, 'a') + "001", "*" + std::string(200, 'b') + "002",
               " " + std::string(200, 'c') + "003"};
  return t;
}

// Every length and offset of the header is checked against the fields and
// the file: a table that can't be read whole is no table, with its reason,
// and neither xDBFtoCursor nor xuse ends the program or touches micursor.
TEST_F(DbfRead, AHeaderThatDisagreesWithItsFileIsRefusedWithTheReason) {
  const std::string good = write("good.dbf", two_fields().bytes());
  std::string reason;
  std::optional<ResultCursor> read = read_dbf(good, reason);
  ASSERT_TRUE(read) << reason;
  EXPECT_EQ(column(*read, 1), (std::vector<std::string>{"001", "003"}));

  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  Table t = two_fields();
  t.record_length = 4;
  t.records = {" abc", " def"};
  cases.push_back({"a record shorter than its fields", t.bytes(), "record length 4 is shorter than its fields' 204"});
  t = two_fields();
  t.count = 5;
  cases.push_back({"a file cut short", t.bytes(), "counts 5 records and the file holds 3"});
  t = two_fields();
  t.header_length = 5000;
  cases.push_back({"a header longer than the file", t.bytes(), "header's length 5000"});
  t = two_fields();
  t.header_length = 48;
  cases.push_back({"a field described past the header", t.bytes(), "runs past the header"});
  t = two_fields();
  t.terminator = false;
  cases.push_back({"fields without their end", t.bytes(), "no end of its fields"});
  cases.push_back({"a few bytes", std::string("\x03\x01\x02", 3), "is not a dBASE table"});
  cases.push_back({"a text", "hola, mundo, esto no es una tabla de ninguna clase\n", "is not a dBASE table"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write("bad.dbf", c.bytes);
    std::string why;
    EXPECT_FALSE(read_dbf(path, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    ASSERT_TRUE(xDBFtoCursor(good));
    EXPECT_FALSE(xDBFtoCursor(path));
    ASSERT_NE(micursor(), nullptr);
    EXPECT_EQ(micursor()->row_count(), 2u) << "micursor as it was";
    EXPECT_FALSE(xuse(path));
  }
}

// The memo file of each kind beside the table: dBASE III (blocks of 512
// bytes, a text ended by 0x1A), dBASE IV (its block size in its header, a
// text after FF FF 08 00 and its length), FoxPro (.fpt, block size and
// lengths big-endian); its texts in the table's code page.
TEST_F(DbfRead, AMemoFieldIsReadFromItsMemoFile) {
  struct Case {
    const char* what;
    unsigned char version, driver;
    const char* table;
    const char* memo;
    size_t block_size;
    unsigned first_block;
  } cases[] = {
      {"dBASE III", 0x83, 0x03, "t.dbf", "t.dbt", 512, 1},
      {"dBASE III in capitals", 0x83, 0x03, "T.DBF", "T.DBT", 512, 1},
      {"dBASE IV", 0x8B, 0x03, "t.dbf", "t.dbt", 64, 8},
      {"FoxPro, code page 850", 0xF5, 0x02, "t.dbf", "t.fpt", 64, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ene = c.driver == 0x02 ? "\xA4" : "\xF1";
    const std::string texts[] = {"Pe" + ene + "a dice\r\nhola", "dos"};
    std::string memo(512, '\0');
    if (c.version == 0x8B) put(memo, 20, c.block_size, 2);
    if (c.version == 0xF5) put_be(memo, 6, c.block_size, 2);
    std::vector<unsigned> blocks;
    for (const std::string& text : texts) {
      std::string block;
      if (c.version == 0x83) block = text + "\x1A\x1A";
      if (c.version == 0x8B) {
        block = std::string("\xFF\xFF\x08\x00", 4) + std::string(4, '\0') + text;
        put(block, 4, text.size() + 8, 4);
      }
      if (c.version == 0xF5) {
        block = std::string(8, '\0') + text;
        put_be(block, 0, 1, 4);
        put_be(block, 4, text.size(), 4);
      }
      blocks.push_back(static_cast<unsigned>(memo.size() / c.block_size));
      memo += block + std::string(c.block_size - block.size() % c.block_size, '\0');
    }
    ASSERT_EQ(blocks[0], c.first_block);
    Table t;
    t.version = c.version;
    t.driver = c.driver;
    t.fields = {{"COD", 'C', 3}, {"NOTAS", 'M', 10}};
    char b0[11], b1[11];
    std::snprintf(b0, sizeof b0, "%10u", blocks[0]);
    std::snprintf(b1, sizeof b1, "%10u", blocks[1]);
    t.records = {" 001" + std::string(b0), " 002" + std::string(10, ' '), " 003" + std::string(b1)};
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string path = write(c.table, t.bytes());
    write(c.memo, memo);
    std::string reason;
    std::optional<ResultCursor> read = read_dbf(path, reason);
    ASSERT_TRUE(read) << reason;
    EXPECT_EQ(column(*read, 1), (std::vector<std::string>{"Peña dice\r\nhola", "", "dos"}));
    EXPECT_EQ(read->columns()[1].type, 'C');

    // A text the memo file does not hold refuses the table by the field's
    // name, as a memo file that is not there does.
    const std::pair<std::string, std::string> faults[] = {
        {"        99", "memo field NOTAS of record 1 is not in " + std::string(c.memo)},
        {"       abc", "memo field NOTAS of record 1"},
    };
    for (const auto& [block, words] : faults) {
      t.records[0] = " 001" + block;
      write(c.table, t.bytes());
      EXPECT_FALSE(read_dbf(path, reason)) << block;
      EXPECT_NE(reason.find(words), std::string::npos) << reason;
    }
    fs::remove(dir_ / c.memo);
    t.records[0] = " 001" + std::string(b0);
    write(c.table, t.bytes());
    EXPECT_FALSE(read_dbf(path, reason));
    EXPECT_NE(reason.find("memo field NOTAS has no memo file"), std::string::npos) << reason;
  }

  // Binary memo fields are refused by name, never read as block numbers.
  for (char type : {'B', 'G', 'P'}) {
    Table t;
    t.version = 0x83;
    t.fields = {{"COD", 'C', 3}, {"FOTO", type, 10}};
    t.records = {" 001         1"};
    write("t.dbt", std::string(512, '\0') + "x\x1A\x1A");
    std::string reason;
    EXPECT_FALSE(read_dbf(write("t.dbf", t.bytes()), reason)) << type;
    EXPECT_NE(reason.find("field FOTO"), std::string::npos) << reason;
  }
}

TEST_F(DbfRead, TextsAreReadInTheCodePageTheHeaderNames) {
  const struct {
    unsigned char driver;
    const char* bytes;
    const char* text;
  } cases[] = {
      {0x02, "A\xA5O", "AÑO"},   // 850
      {0x01, "a\xA4o", "año"},   // 437
      {0x14, "A\xA5O", "AÑO"},   // 850, Spanish
      {0x03, "A\xD1O", "AÑO"},   // 1252
      {0x00, "A\xD1O", "AÑO"},   // none given: 1252
      {0xC9, "\xC0\xE1", "Аб"},  // 1251
      {0x26, "\x80\xA1", "Аб"},  // 866
  };
  for (const auto& c : cases) {
    Table t;
    t.driver = c.driver;
    t.fields = {{"NOMBRE", 'C', static_cast<int>(std::string(c.bytes).size())}};
    t.records = {" " + std::string(c.bytes)};
    std::string reason;
    std::optional<ResultCursor> read = read_dbf(write("p.dbf", t.bytes()), reason);
    ASSERT_TRUE(read) << reason;
    EXPECT_EQ(read->row(0)[0], Value(c.text)) << int(c.driver);
  }
}

TEST_F(DbfRead, ADateThatIsNoDateReadsAsTheEmptyDate) {
  const struct {
    const char* text;
    Date date;
  } cases[] = {
      {"20240229", Date(2024, 2, 29)}, {"19000101", Date(1900, 1, 1)}, {"20240230", Date()}, {"2024-3-1", Date()},
      {"20241301", Date()},            {"        ", Date()},           {"2024031 ", Date()}, {"+2024031", Date()},
  };
  Table t;
  t.fields = {{"ALTA", 'D', 8}};
  for (const auto& c : cases) t.records.push_back(" " + std::string(c.text));
  std::string reason;
  std::optional<ResultCursor> read = read_dbf(write("d.dbf", t.bytes()), reason);
  ASSERT_TRUE(read) << reason;
  for (size_t r = 0; r < std::size(cases); ++r) EXPECT_EQ(read->row(r)[0], Value(cases[r].date)) << cases[r].text;
}

// The versions, field types and deletion marks of dBASE III, dBASE IV and
// FoxPro 2 are read; any other byte in their places refuses the table with
// the reason, never read as text of its raw bytes or as a live record.
TEST_F(DbfRead, OnlyTheVersionsTypesAndMarksOfTheFormatsAreRead) {
  struct Case {
    const char* what;
    unsigned char version;
    FieldSpec field;
    std::string value;  // the record after its mark
    char mark;
    const char* reason;  // nullptr: read, the value as `read`
    Value read;
  };
  const Case cases[] = {
      {"dBASE III", 0x03, {"A", 'C', 3}, "abc", ' ', nullptr, Value("abc")},
      {"dBASE III, memo", 0x83, {"A", 'N', 5}, "   12", ' ', nullptr, Value(Decimal(12))},
      {"dBASE IV, memo", 0x8B, {"A", 'F', 6}, "  12.5", ' ', nullptr, Value(*Decimal::parse("12.5"))},
      {"FoxPro 2, memo", 0xF5, {"A", 'L', 1}, "T", ' ', nullptr, Value(true)},
      {"a deleted record", 0x03, {"A", 'C', 3}, "abc", '*', nullptr, Value()},
      {"version 0x7B", 0x7B, {"A", 'C', 3}, "abc", ' ', "version byte 0x7B", Value()},
      {"version 0x0B", 0x0B, {"A", 'C', 3}, "abc", ' ', "version byte 0x0B", Value()},
      {"Visual FoxPro", 0x30, {"A", 'C', 3}, "abc", ' ', "version byte 0x30", Value()},
      {"type 0x00", 0x03, {"A", '\0', 4}, std::string("@\xE2\x01\0", 4), ' ', "field A has the type 0x00", Value()},
      {"type I", 0x03, {"A", 'I', 4}, std::string("@\xE2\x01\0", 4), ' ', "field A has the type 'I'", Value()},
      {"type X", 0x03, {"A", 'X', 3}, "abc", ' ', "field A has the type 'X'", Value()},
      {"a character field of width 0", 0x03, {"A", 'C', 0}, "", ' ', "field A is a character field of width 0",
       Value()},
      {"a number field of width 0", 0x03, {"A", 'N', 0}, "", ' ', "field A is a number field of width 0", Value()},
      {"a date field of width 7", 0x03, {"A", 'D', 7}, "2024010", ' ', "field A is a date field of width 7",
       Value()},
      {"a record marked 0x00", 0x03, {"A", 'C', 3}, "abc", '\0', "record 2 is marked 0x00", Value()},
      {"a record marked X", 0x03, {"A", 'C', 3}, "abc", 'X', "record 2 is marked 'X' (0x58)", Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    t.version = c.version;
    t.fields = {{"COD", 'C', 3}, c.field};
    t.records = {" 001" + std::string(static_cast<size_t>(c.field.width), ' '), c.mark + ("002" + c.value)};
    std::string reason;
    std::optional<ResultCursor> read = read_dbf(write("v.dbf", t.bytes()), reason);
    if (c.reason) {
      EXPECT_FALSE(read);
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
      continue;
    }
    ASSERT_TRUE(read) << reason;
    ASSERT_EQ(read->row_count(), c.mark == '*' ? 1u : 2u);
    if (c.mark != '*') {
      EXPECT_EQ(read->row(1)[1], c.read);
    }
  }
}

// Runs `read` in a child whose address space may grow by at most `limit`
// bytes (under the address sanitizer, whose shadow memory takes terabytes
// of it, without the limit) and `seconds` of processor time: its exit
// status, 100 when it ran out of memory, 101 when it was killed.
int in_bounded_child(size_t limit, int seconds, const std::function<int()>& read) {
  pid_t pid = ::fork();
  if (pid == 0) {
#if defined(__SANITIZE_ADDRESS__)
    (void)limit;
#else
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    const rlim_t cap = static_cast<rlim_t>(pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) + limit);
    rlimit as{cap, cap};
    ::setrlimit(RLIMIT_AS, &as);
#endif
    rlimit cpu{static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds)};
    ::setrlimit(RLIMIT_CPU, &cpu);
    int code = 0;
    try {
      code = read();
    } catch (const std::bad_alloc&) {
      code = 100;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// A small table read as millions of cells or gigabytes of memo text is
// refused with the reason before it takes more memory than its files: 2,000
// character fields of width 0 over 20,000 one-byte records (84 KB), and
// 1,000 memo fields of 3 records all naming one block of 1 MB (3 GB of
// text). Fields that name one block a few times read it once, whole.
TEST_F(DbfRead, ATableIsReadInMemoryBoundedByItsFiles) {
  const size_t limit = size_t{768} << 20;
  struct Case {
    const char* what;
    std::string table, memo;
    const char* reason;  // nullptr: read whole
  };
  std::vector<Case> cases;
  Table t;
  t.fields.assign(2000, {"VACIO", 'C', 0});
  t.records.assign(20000, " ");
  cases.push_back({"2,000 fields of width 0", t.bytes(), "", "field VACIO is a character field of width 0"});

  const std::string big(1 << 20, 'm');
  const std::string memo = std::string(512, '\0') + big + "\x1A\x1A";
  t = Table();
  t.version = 0x83;
  t.fields.assign(1000, {"NOTA", 'M', 10});
  std::string record = " ";
  for (int i = 0; i < 1000; ++i) record += "         1";
  t.records.assign(3, record);
  cases.push_back({"3,000 memos naming one block", t.bytes(), memo, "memo texts come to more than 67108864 bytes"});

  t.fields.resize(20);
  t.records.assign(3, record.substr(0, 1 + 20 * 10));
  cases.push_back({"60 memos naming one block", t.bytes(), memo, nullptr});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write("big.dbf", c.table);
    if (!c.memo.empty()) write("big.dbt", c.memo);
    const int code = in_bounded_child(limit, 60, [&] {
      std::string reason;
      std::optional<ResultCursor> read = read_dbf(path, reason);
      if (!c.reason) {
        if (!read) return 2;
        for (size_t r = 0; r < read->row_count(); ++r)
          for (size_t k = 0; k < read->columns().size(); ++k)
            if (read->row(r)[k].text() != big) return 3;
        return read->row_count() == 3 ? 0 : 4;
      }
      if (read) return 5;
      return reason.find(c.reason) != std::string::npos ? 0 : 6;
    });
    EXPECT_EQ(code, 0) << "100: out of memory, 101: killed, 2-4: not read whole, 5: read, 6: another reason";
  }
}

}  // namespace
}  // namespace brevant::xkernel
