// The data-access runtime: result mapping of every data call with the retry
// while locked, the fatal stop, the statement wrappers (dates and datetimes as
// texts, long texts cut at NUL) and the in-memory LIKE test.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/data/qvlib.h"
#include "runtime/support/datetime.h"

namespace brevant {

// Program-wide values of the data layer.
extern int hconn_default;     // -1 while not connected
extern bool qvconnected;
extern long qv_dbe;           // native error number of the last mapped call
extern std::string qv_dbt;    // its error text
extern int qv_eop;            // next step: 0 go on, 1 repeat, 2 fatal
extern std::string qv_ope, qv_etb;
extern std::string qvcserh;   // error hook; empty in this system
extern int qv_err;            // the mapped result of the last call, which the error hook may change

// The error hook. After each call is mapped and before its next step is
// taken, a `qvcserh` that is not blank is run: a text naming
// "OBJECT.ErrorHandler('EVENT')" runs that object's ErrorHandler with the
// event when such an object exists (the object runner answers whether it
// does); any other text names a procedure registered here. Nothing is
// evaluated: a name nobody registered runs nothing. The hook may change
// qv_err (the call's result) and qv_eop (its next step).
void qv_register_error_procedure(const std::string& name, std::function<void()> procedure);
using QvErrorObjectRunner = std::function<bool(const std::string& object, const std::string& event)>;
void qv_set_error_object_runner(QvErrorObjectRunner runner);
void qv_run_error_hook();

// Result codes.
enum QvResult {
  k_qv_ok = 0,
  k_qv_duplicate = 1,
  k_qv_no_data = 101,
  k_qv_locked = 103,
  k_qv_not_found = 105,
  k_qv_exists = 106,
  k_qv_exists2 = 107,
  k_qv_referential = 500,
  k_qv_other = 999,
};

constexpr int k_default_connection = -2;

// Maps a library code; sets qv_eop, qv_dbe and qv_dbt. `connection`
// k_default_connection means hconn_default.
int qv_odbc_mrc(int libcode, int connection = k_default_connection, const std::string& mask = "",
                const std::string& module = "", int server_id = 4, int lock_action = 1);
// Silent check of set-up calls: a non-zero code ends the data library.
void qv_odbc_rc(int libcode, const std::string& source = "");
void qv_odbc_end();
void QVSQLRETD(int connection, std::string& text);
std::string qv_bld_errstr(const std::string& message, const std::string& state);

// The map of one server kind: native number (and for PostgreSQL and SQLite
// the SQL state and text) to result code and next step (0, 2 or 3).
struct QvMapped {
  int result;
  int next;
};
QvMapped qv_map_error(int kind, long native, const std::string& state, const std::string& text,
                      const std::string& mask);

// The data call: makes `call` and repeats it while the mapping says so (a
// locked row with lock action 1), pausing between attempts. The repeats are
// bounded by the lock wait in force (BREVANT_LOCK_WAIT_SECONDS, default 300,
// or a shorter LockWaitBound); at the bound the program stops with the
// lock's error, since callers with lock action 1 take any return as success,
// but inside a LockHandedBack, whose callers answer a lock.
int qv_data_call(const std::function<int()>& call, int lock_action = 1,
                 int connection = k_default_connection);

// While it lives, a database or a row another program still holds when the
// data call's retry reaches the lock wait in force is handed back to the
// caller as k_qv_locked, what the database said kept (qv_error_line), where
// outside it the program stops: a screen's commit, which keeps the window
// with what the clerk typed and says it. `waiting`, when given, takes the
// pauses between the tries: it is told the seconds waited so far, the wait
// in force and the pause to make, makes it (a window's binding keeps the
// window painted meanwhile), and answers true when the wait is given up,
// which hands the lock back at once. Scopes nest; the innermost counts.
class LockHandedBack {
 public:
  using Waiting = std::function<bool(double waited, double bound, double pause)>;
  explicit LockHandedBack(Waiting waiting = {});
  ~LockHandedBack();
  LockHandedBack(const LockHandedBack&) = delete;
  LockHandedBack& operator=(const LockHandedBack&) = delete;
  // A lock was handed back while it lived.
  bool handed() const { return handed_; }

 private:
  LockHandedBack* before_;
  Waiting waiting_;
  bool handed_ = false;
  friend int qv_data_call(const std::function<int()>&, int, int);
};

// What a failed data call means beyond its statement.
enum class DataFault {
  Data,        // the server refused this statement's values as data (SQLSTATE classes 22 and 23)
  Lock,        // a row stayed locked past the bound of the lock retry (or a lock aborted the transaction)
  Connection,  // the connection is lost or the server does not answer in time
  Server,      // anything else: rights, a missing table or column, a read-only or full database, an error
               // of the driver itself, a setting the server refuses; not the fault of the values sent
};
// Decided by the SQL state, and on SQLite (whose driver reports every error
// as HY000) by the engine's own result code, which the driver gives as the
// native number. The message's words (a lost link's phrases) are read only
// under a state that says nothing (HY000, 01000, none), after every class
// the state names: a value's own text never makes a lost connection.
// `kind` is the server kind (QV_DB_GetDBMS).
DataFault qv_fault_of(int kind, const std::string& state, long native, const std::string& text);

// The exit code of a program stopped by a fault of the server or of its
// settings (DataFault::Server): a supervisor starts it again once the cause
// is mended; the work in progress was rolled back, not refused.
inline constexpr int k_exit_server_fault = 5;
// The exit code of a program whose connect was refused for a setting a
// person must mend (the data source, the database, the user or password):
// a supervisor must not start it again until then.
inline constexpr int k_exit_connect_setting = 8;

// Thrown instead of the fatal stop while a FaultScope is open that takes the
// fault: the unit of work around the call is abandoned, not the program.
struct DataUnitError : std::runtime_error {
  DataUnitError(DataFault f, long number, std::string stmt, std::string why)
      : std::runtime_error(why), fault(f), error_number(number), statement(std::move(stmt)), reason(std::move(why)) {}
  DataFault fault;
  long error_number;      // the program's own refusal number; 0 for a server's refusal
  std::string statement;  // the statement id of the failed call, when there was one
  std::string reason;     // the driver's text, or the program's
  // A row held by another past the lock wait in force.
  bool held_row = false;
  // For a lock (held past the wait, or a wait a stop request ended): the
  // table of the row the statement waited for, in capitals ("" when its
  // text names none).
  std::string table;
};

// While it lives, a row another connection holds is waited for up to
// `seconds` (never more than BREVANT_LOCK_WAIT_SECONDS), on the server
// within a Document scope as by the data call's retry: the daemon's look at
// a document and its steps outside a document. A row still held then is
// said "fila de TABLE reservada por otro más de N segundos" with N
// `said_seconds`, or "fila de TABLE reservada por otro" when that is 0 (a
// document's look), TABLE the one the lock was met on. Bounds nest; the
// innermost one counts.
class LockWaitBound {
 public:
  LockWaitBound(double seconds, long said_seconds);
  ~LockWaitBound();
  LockWaitBound(const LockWaitBound&) = delete;
  LockWaitBound& operator=(const LockWaitBound&) = delete;

 private:
  double before_seconds_;
  long before_said_;
};

// Which faults are handed to the caller as DataUnitError while the scope is
// open: Connection takes a lost connection (the daemon's cycle reconnects);
// Document also a refused value and the lock bound (one document's
// confirmation is rolled back and the queue goes on) and a fault of the
// server (the document is rolled back and left queued, and the daemon
// stops). Scopes nest; the innermost one counts. Outside a Document scope a
// server fault stops the program with k_exit_server_fault.
class FaultScope {
 public:
  enum Level { None = 0, Connection = 1, Document = 2 };
  explicit FaultScope(Level level);
  ~FaultScope();
  FaultScope(const FaultScope&) = delete;
  FaultScope& operator=(const FaultScope&) = delete;
  static Level current();

 private:
  Level before_;
};
// While it lives, a commit on the default connection also begins the next
// transaction in its round trip: for a run of units that follow one another
// at once (the daemon's documents of a pass). At its end no transaction it
// began is left open while the program waits.
class ChainedCommits {
 public:
  ChainedCommits();
  ~ChainedCommits();
  ChainedCommits(const ChainedCommits&) = delete;
  ChainedCommits& operator=(const ChainedCommits&) = delete;

 private:
  int connection_;
};

// Lookups answered from memory across a run of units of work on the default
// connection (the daemon's documents of a pass): the caller names the tables
// whose rows change seldom enough (`kept`, answered until `life_seconds`
// after they were read; 0: within one unit) and those that change as other
// programs work (`per_unit`, answered only within the unit that read them).
// Answers are used only while an InUse lives inside the scope; every write
// or lock read that names a table, and every rollback, drops its answers as
// ever. After its end no unit is answered until a scope opens again; what is
// kept stays within its life (and is dropped by those writes meanwhile), so
// the next run naming the same tables goes on with it.
struct AnswerTables {
  std::vector<std::string> kept;
  std::vector<std::string> per_unit;
};
class KeptAnswers {
 public:
  KeptAnswers(const AnswerTables& tables, long life_seconds);
  ~KeptAnswers();
  KeptAnswers(const KeptAnswers&) = delete;
  KeptAnswers& operator=(const KeptAnswers&) = delete;

  // One unit of work answered from what is kept; at its end nothing is
  // answered (as before it), and what was read only for the unit is dropped.
  class InUse {
   public:
    InUse();
    ~InUse();
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

   private:
    bool before_;
  };
};

// Refuses the document being confirmed with the program's own error number:
// throws DataUnitError(Data) inside a Document scope; false (nothing thrown)
// outside one, so other callers keep their own way.
bool qv_refuse_unit(long error_number, const std::string& reason);

// The statement id of the data call in progress, for the messages of a lost
// connection ("" outside a statement's call).
const std::string& qv_current_statement();
void qv_set_current_statement(const std::string& id);

// Abandons the open work of the default connection: rolls back, forgets the
// held commits. Answers 0 also when the connection is already gone.
int qv_rollback();
// Before the program waits (a pause, a rest, a lock retry's sleep, a
// question outside a unit of work): ends the default connection's
// transaction when it holds only reads, so no snapshot or lock is kept
// while nothing happens. Work not yet committed stays as it is.
void qv_idle();

// The fatal stop's last steps before the program ends: the daemon gives its
// workstation back when its connection still works. Run once; a fatal stop
// inside them ends the program at once.
void set_leaving_steps(std::function<void()> steps);

// The last mapped call's error as the data layer says it, its native number
// and the server's own text: what the fatal stop shows, without ending.
std::string qv_error_line();

// Fatal stop: shows the message followed by " Aborting.", ends the data
// library without committing and ends the program with `exit_code` (1, or
// k_exit_server_fault for a fault that is the server's).
[[noreturn]] void qv_csabn(const std::string& message, int exit_code = 1);
// Tests replace the program's end with a handler that throws; the handler
// gets the whole message shown.
void set_fatal_handler(std::function<void(const std::string&)> handler);

// Statement wrappers.
int QV_DB_SetDate(int stmt, int parm, const Date& value, int null_indicator);
int QV_DB_SetDateTime(int stmt, int parm, const DateTime& value, int null_indicator);
int QV_DB_GetColDate(int stmt, int col, Date& value, int null_indicator);
int QV_DB_GetColDateTime(int stmt, int col, DateTime& value, int null_indicator);
// An output parameter's date or datetime, read as its text (as columns are).
int QV_DB_GetParmDate(int stmt, int parm, Date& value, int null_indicator);
int QV_DB_GetParmDateTime(int stmt, int parm, DateTime& value, int null_indicator);
// Single-precision reads take the double versions' value.
int QV_DB_GetColSingle(int stmt, int col, Decimal& value, int null_indicator);
int QV_DB_GetParmSingle(int stmt, int parm, Decimal& value, int null_indicator);
std::string qv_lvchar_to_char(const std::string& text);
bool QV_DB_StmtIsDef(int connection, const std::string& id, int& stmt);
bool QV_DB_StmtIsBound(int stmt);
int QV_DB_SetClosable(int stmt);

// Date texts as they travel to and from the server.
std::string qv_date_to_str(const Date& d);
std::string qv_datetime_to_str(const DateTime& t);
Date qv_str_to_date(const std::string& text);
DateTime qv_str_to_datetime(const std::string& text);
bool qv_is_mindate(const Date& d);
bool qv_is_mindatetime(const DateTime& t);
// The number right-aligned in `width` with every blank turned into "0".
std::string qv_str_fill(long number, int width);
// SQL LIKE on a whole text: "%" any run, "_" one character, case counts.
bool qv_cslke(const std::string& text, const std::string& pattern);

// Right-aligns a number in `width` characters (the messages' number form).
std::string qv_rjust(long number, int width);

}  // namespace brevant
