// Statements as data, and their use from procedures, screens and lists.
// A unit keeps its statements together as StatementDefs (id, text, column and
// parameter bindings); a Statement finds the id on the connection or declares
// it once per run, sets parameter values by type, runs it as a data call and
// reads the current row's columns.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/data/qvdatapr.h"
#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

enum class BindType { Short, Long, Decimal, Char, LongChar, Date, DateTime };

struct Bind {
  BindType type;
  int digits = 0;    // precision of numbers; width of texts
  int decimals = 0;  // scale of decimals
};

// Bindings by the model's column types.
constexpr Bind b_short(int digits = 4) { return {BindType::Short, digits, 0}; }
constexpr Bind b_long(int digits = 9) { return {BindType::Long, digits, 0}; }
constexpr Bind b_dec(int digits, int decimals) { return {BindType::Decimal, digits, decimals}; }
constexpr Bind b_char(int width) { return {BindType::Char, width, 0}; }
constexpr Bind b_text(int width) { return {BindType::LongChar, width, 0}; }
constexpr Bind b_date() { return {BindType::Date, 0, 0}; }
constexpr Bind b_datetime() { return {BindType::DateTime, 0, 0}; }
// An integer of up to n digits: short, long, or decimal from 10 digits on.
constexpr Bind b_int(int digits) {
  return digits <= 4 ? b_short(digits) : digits <= 9 ? b_long(digits) : b_dec(digits, 0);
}
// A number as a parameter of this binding sends it, and so as its column
// keeps it: a decimal at the binding's scale, an integer whole.
Decimal kept_as(const Decimal& value, const Bind& bind);

struct StatementDef {
  const char* id;    // "P07433"
  const char* sql;   // in the deployed server's dialect, "?" markers
  std::vector<Bind> columns;
  std::vector<Bind> params;
  int fetch_size = 0;        // for statements read in a loop
  bool drives_writes = false;  // a plain SELECT whose loop writes (update flag 1)
};

class Statement {
 public:
  // `program` is the module's name in capitals ("PAUDIT"); lock action 0 in
  // screens, 1 everywhere else.
  Statement(const StatementDef& def, std::string program, int lock_action = 1);

  // Parameter values, counted from 1, by the parameter's bound type.
  Statement& set(int parm, long value);
  Statement& set(int parm, int value) { return set(parm, static_cast<long>(value)); }
  Statement& set(int parm, const Decimal& value);
  Statement& set(int parm, const std::string& value);
  Statement& set(int parm, const char* value) { return set(parm, std::string(value)); }
  Statement& set(int parm, const Date& value);
  Statement& set(int parm, const DateTime& value);

  // Each is a data call; the mapped result is also kept in result().
  int fetch_first();
  int fetch_next();
  int execute();
  // The caller is done with the rows; the statement stays declared.
  void closable();
  // Closes a cursor whose rows were not read to the end.
  void close();

  // Columns of the current row, counted from 1.
  long i(int col) const;
  Decimal d(int col) const;
  std::string s(int col) const;  // fixed-width texts padded; long texts cut at NUL
  Date date(int col) const;
  DateTime dt(int col) const;

  int result() const { return result_; }
  int handle() const { return handle_; }
  const StatementDef& def() const { return def_; }

 private:
  // Finds the id or declares it; a handle found once is kept for the rest
  // of the library's run.
  void declare();
  const StatementDef& def_;
  std::string program_;
  int lock_action_;
  int handle_ = -1;
  long generation_ = -1;  // the library start the handle belongs to
  int result_ = 0;
};

// The commit: made only while connected. Inside a HeldCommits scope commits
// are held and made once when the scope releases them, so a unit of work (one
// document's confirmation) commits once while its steps keep their commits.
int qv_commit();
// Whether commits are held now (a unit of work is open).
bool qv_commits_held();

class HeldCommits {
 public:
  HeldCommits();
  ~HeldCommits();
  HeldCommits(const HeldCommits&) = delete;
  HeldCommits& operator=(const HeldCommits&) = delete;
  // Commits now when a held commit is pending (or `always`); the scope stays.
  int release(bool always = false);

 private:
  bool active_ = true;
};

}  // namespace brevant
