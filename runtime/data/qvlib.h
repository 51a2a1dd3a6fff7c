// The data library: our own thin layer over unixODBC with the entry points
// the runtime calls. Connections and statements are small integer handles;
// a statement is declared once per run under its statement id and then
// executed again and again with new parameter values. Every entry point
// returns 0 on success; the lookups marked yes/no return non-zero for yes.
//
// Behaviour the callers rely on: one connection per data store; work becomes
// permanent only at QV_DB_ConnCommit; a row locked by another is waited for
// up to the lock wait (SetServerLockWait, BREVANT_LOCK_WAIT_SECONDS) and then
// fails with the server's lock error; a failed statement never undoes earlier uncommitted
// work of the connection; a call's error reads back as message, SQL state and
// native number.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/support/decimal.h"

namespace brevant {

// Server kinds as QV_DB_GetDBMS reports them.
enum DbmsKind {
  k_dbms_sqlserver = 1,
  k_dbms_oracle = 2,
  k_dbms_db2 = 3,
  k_dbms_db2_400 = 4,
  k_dbms_deployed = 5,
  k_dbms_postgresql = 7,
  k_dbms_mysql = 8,
  k_dbms_sqlite = 9,
};

// start, end
int QV_DB_Init(int arg);
int QV_DB_End();

// data store settings, held under the store's name for the next connect
int QV_DB_Declare_Conn(const std::string& name, int arg);
int QV_DB_ConnSetDSName(const std::string& name, const std::string& dsn);
int QV_DB_ConnSetFileDSName(const std::string& name, const std::string& value);
int QV_DB_ConnSetDriverName(const std::string& name, const std::string& value);
int QV_DB_ConnSetUserId(const std::string& name, const std::string& uid);
int QV_DB_ConnSetPassword(const std::string& name, const std::string& pwd);
int QV_DB_ConnSetConnData(const std::string& name, const std::string& data);
int QV_DB_ConnSetTrnInt(const std::string& name, int value);
int QV_DB_ConnSetIsolation(const std::string& name, int value);
int QV_DB_ConnSetPrompt(const std::string& name, int value);
// getters (the data-store object); a missing store gives non-zero
int QV_DB_ConnGetDSName(const std::string& name, std::string& out);
int QV_DB_ConnGetFileDSName(const std::string& name, std::string& out);
int QV_DB_ConnGetDriverName(const std::string& name, std::string& out);
int QV_DB_ConnGetUserId(const std::string& name, std::string& out);
int QV_DB_ConnGetPassword(const std::string& name, std::string& out);
int QV_DB_ConnGetConnData(const std::string& name, std::string& out);
int QV_DB_ConnGetPrompt(const std::string& name, int& out);

// connection
int QV_DB_Connect(const std::string& name, int& handle);
int QV_DB_GetConnId(const std::string& name, int& handle);
int QV_DB_ExecAtConnect(int handle, const std::string& sql);
// PostgreSQL: while `ms` > 0 the server itself waits up to `ms` for a locked
// row, and updates, deletes and lock reads run without a savepoint: a lock
// error aborts the transaction, for callers that abandon their unit of work
// then. 0 brings back the short wait and the retry under a savepoint.
int QV_DB_SetServerLockWait(int handle, long ms);
// Cancels the write that waits for a row on the server, on any connection:
// one the server says waits for a lock (where it can't be asked, one that
// has run `past_seconds`, when above 0); never one at its work. Callable
// from another thread. Nothing happens when none is running.
int QV_DB_CancelLockWait(double past_seconds);
// Starts the stop watch (once; later calls set what it reads): every 100 ms
// it asks `stop_asked` and, when a stop is asked for, cancels the statement
// that waits for a row (QV_DB_CancelLockWait with `first_look_seconds`).
// QV_DB_End ends it with its session; a fork ends it in the child.
int QV_DB_WatchLockWaits(bool (*stop_asked)(), double first_look_seconds);
// Ends the stop watch and its session (the fatal stop, where the library
// was left unended).
int QV_DB_EndLockWatch();
// Whether the stop watch's thread runs.
bool QV_DB_LockWatchRunning();
// The table whose rows the last statement run writes or reads for update
// (its target: a subquery's table never), in capitals, so after a lock met
// the table of the row another connection holds; "" after a plain read, a
// commit, or a text that names none.
std::string QV_DB_FailedTable(int handle);
// The tables whose lookups may be answered from memory: `kept` for the
// answers' life, `per_unit` only within the unit that read them. The caller
// knows which tables change under it; none at the start. Naming other
// tables drops every answer kept; naming the same ones again keeps them.
int QV_DB_SetAnswerTables(int handle, const std::vector<std::string>& kept,
                          const std::vector<std::string>& per_unit);
// While on, a lookup (first row) that reads only the named tables is
// answered once per parameter values: the answer is kept until the next
// commit or rollback, or a write that names one of its tables (one that
// changes, or locks for update, only columns the lookup's text never names
// leaves it). For a unit of work that ends in a commit; off drops what is
// kept.
int QV_DB_KeepAnswers(int handle, bool keep);
// How long an answer kept in a unit of work may answer the next units too,
// in seconds of the program's clock. 0 (the start): answers are dropped at
// each commit. Otherwise a commit keeps them; each is read again once it is
// that old, and a rollback, or a write or lock read naming one of its
// tables, drops it at once as before.
int QV_DB_SetAnswerLife(int handle, long seconds);
// SQLite: the writes from here to the next commit or rollback are held and
// sent at the commit, so that the database's write lock is not kept while
// the program waits for the user (held_writes.h). A read sees the held
// writes; the commit fails, with the unit's work rolled back, when another
// program changed what the unit read (plain reads included) or wrote
// meanwhile (as a lock, "40001", not retried) or a held write now fails
// (its own error).
// Nothing happens on other servers or while a transaction is open.
int QV_DB_HoldWritesToCommit(int handle);
int QV_DB_OpenConnection(int handle);
int QV_DB_CloseConnection(int handle);
int QV_DB_ConnCommit(int handle);
// PostgreSQL: while on, a commit also begins the next transaction in the
// same round trip, for units of work that follow one another at once (the
// driver would otherwise begin it with a round trip of its own). Off ends
// a transaction so begun that nothing has used yet, so that none stays open
// while the program waits.
int QV_DB_ChainCommits(int handle, bool chain);
// Ends the open transaction without keeping its work; rows still to be read
// by open cursors are kept in memory, as at a commit.
int QV_DB_ConnRollback(int handle);
// Before the program waits: ends an open transaction in which nothing was
// written since the last commit or rollback (it holds only reads), so the
// session waits idle, with no snapshot and no lock. Its kept answers stay:
// nothing changed. A transaction holding work is left as it is.
int QV_DB_EndReadTransaction(int handle);

// errors
int QV_DB_GetFirstConnError(int handle, int msg_len, std::string& message, int state_len,
                            std::string& state, long& native);
int QV_DB_GetDBMS(int handle, int& kind);  // yes/no
// Whether the driver finds the connection's link broken (yes/no): what a
// call that failed without a word is taken for.
int QV_DB_ConnectionDead(int handle);

// statements
int QV_DB_Declare_StmtEx(int handle, const std::string& program, const std::string& id,
                         const std::string& cursor, int update, int& stmt);
int QV_DB_DLL_StmtIsDef(int handle, const std::string& id, int& stmt);  // yes/no
int QV_DB_DLL_StmtIsBound(int stmt);                                   // yes/no
int QV_DB_Set_StmtCmdText(int stmt, const std::string& sql);
int QV_DB_Set_StmtFetchSize(int stmt, int rows);
int QV_DB_StmtFetchFirst(int stmt);
int QV_DB_StmtFetchNext(int stmt);
int QV_DB_StmtExecute(int stmt);
int QV_DB_StmtClose(int stmt);
int QV_DB_DLL_SetClosable(int stmt);

// column bindings, in column order (columns counted from 1)
int QV_DB_BindColShort(int stmt, int col, int arg);
int QV_DB_BindColLong(int stmt, int col, int arg);
int QV_DB_BindColDouble(int stmt, int col, int arg);
int QV_DB_BindColDate(int stmt, int col, int arg);
int QV_DB_BindColDateTime(int stmt, int col, int arg);
int QV_DB_BindColCharEx(int stmt, int col, int arg, int width, int arg2);

// parameter bindings (parameters counted from 1); the type codes after the
// parameter number are the runtime's own and the ODBC SQL type
int QV_DB_BindParmShort(int stmt, int parm, int type, int sqltype, int digits, int a, int b, int c);
int QV_DB_BindParmLong(int stmt, int parm, int type, int sqltype, int digits, int a, int b, int c);
int QV_DB_BindParmDouble(int stmt, int parm, int type, int sqltype, int digits, int decimals, int a,
                         int b, int c);
int QV_DB_BindParmCharEx(int stmt, int parm, int type, int sqltype, int a, int b, int width, int c);
int QV_DB_BindParmDate(int stmt, int parm, int type, int sqltype, int a, int b, int c);
int QV_DB_BindParmDateTime(int stmt, int parm, int type, int sqltype, int a, int b, int c);

// values
int QV_DB_SetInt(int stmt, int parm, long value, int null_indicator);
int QV_DB_SetLong(int stmt, int parm, long value, int null_indicator);
int QV_DB_SetDouble(int stmt, int parm, const Decimal& value, int null_indicator);
int QV_DB_SetStr(int stmt, int parm, const std::string& value, int length, int null_indicator);
int QV_DB_GetColInt(int stmt, int col, long& value, int null_indicator);
int QV_DB_GetColLong(int stmt, int col, long& value, int null_indicator);
int QV_DB_GetColDouble(int stmt, int col, Decimal& value, int null_indicator);
int QV_DB_GetColStr(int stmt, int col, std::string& value, int null_indicator);
// A parameter's value as it stands: what it was last given, or what the
// server handed back to it after an execution (no statement here binds an
// output parameter, so it is what was given). A text as sent; a parameter
// never given a value reads as 0 or the empty text.
int QV_DB_GetParmStr(int stmt, int parm, std::string& value, int null_indicator);
int QV_DB_GetParmDouble(int stmt, int parm, Decimal& value, int null_indicator);

// Round trips to the server since the connection was made: statements run,
// savepoints set and rolled back to, commits, and the transactions the
// driver begins by itself. For the benchmarks.
struct QvRoundTrips {
  long statements = 0;
  long savepoints = 0;
  long rollbacks = 0;
  long commits = 0;
  long begins = 0;
  long total() const { return statements + savepoints + rollbacks + commits + begins; }
};
QvRoundTrips QV_DB_RoundTrips(int handle);
// For the benchmarks: while on, the time of each execution on the connection
// is added up per statement ("PROGRAM/ID"), and the commits' as "COMMIT".
// Reading the times starts them again from nothing.
struct QvStatementTime {
  long count = 0;
  double micros = 0;
};
int QV_DB_TimeStatements(int handle, bool on);
std::map<std::string, QvStatementTime> QV_DB_StatementTimes(int handle);
// Counts the library's starts; a statement handle kept by a caller is valid
// only within the start it was declared in.
long QV_DB_Generation();
// A value as an ODBC connection string carries it: in braces, with a closing
// brace doubled, whenever it holds a character the string's syntax uses.
std::string odbc_quoted(const std::string& value);
// The connection string with the user and the password added (quoted as
// above, with a final ";") unless it names them already.
std::string odbc_add_login(std::string connection_string, const std::string& uid, const std::string& pwd);
// The connection string as a message may show it, read as the connect
// reads it: the whole value of every PWD or Password attribute replaced by
// "***" (a value in braces taken to its closing brace, ";" and doubled "}"
// inside it included), a value holding a URL with a password (in its login
// or its query, its keys read with their escapes decoded) by "***", every
// value inside pqopt but those of the options known to be harmless
// (sslmode, sslrootcert, application_name, connect_timeout, host, port …)
// by "***", the value of a key no driver reads by "…". A string whose parts can't be told apart (blanks
// around "=", a brace never closed, a part that is no KEY=value) is shown
// by its keys only: "Driver=…;PWD=***;<1 parte sin CLAVE=valor>".
std::string odbc_masked(const std::string& connection_string);
// The connection string a connection of its own (the pass-through ones) is
// given for `given` (a whole connection string, or a data source's name)
// and a login: read and written as the library's own connection is, with
// its options; "" and `fault` set (never a secret) when the string can't be
// used as it stands.
std::string odbc_connection_text(const std::string& given, const std::string& uid, const std::string& pwd,
                                 std::string& fault);
// Whether a connect may create a missing SQLite database file (only the
// schema command does); false by default.
void QV_DB_AllowCreate(bool allow);
// The attribute `key` (any case) of an ODBC connection string, a value in
// braces unquoted; when the string does not give it, the attribute of the
// data source it names (DSN=) in odbc.ini. "" when neither does.
std::string odbc_attribute(const std::string& connection_string, const std::string& key);
// Whether a Driver value (a name registered in odbcinst.ini, or a library's
// path) loads SQLite's driver, told by its library whatever it is called.
bool odbc_sqlite_driver(const std::string& driver);
// The first key a connection string gives twice (as written), "" when it
// gives each once. Drivers differ on which of two counts, so a connection
// string that repeats a key is refused.
std::string odbc_repeated_key(const std::string& connection_string);
// Why the last QV_DB_Connect failed, as the driver said it (no secrets).
std::string QV_DB_LastConnectError();
// Whether that failed connect was to an SQLite file (no server to wait for).
bool QV_DB_LastConnectEmbedded();
// What that failed connect needs a person to mend, never a server to wait
// for: IM002 (no such data source), IM003 (a driver the driver manager
// can't load), 28000 or 28P01 (the server refused the user or the
// password), NOPASSWORD (the server asks for a password and none is
// given), 3D000 (no such database), TLS (TLS can't be set up as the string
// asks: a certificate refused, no root certificate to check it, a client
// certificate or key that can't be read), TLSWANTED (the server takes only
// encrypted logins, the string asks none),
// NOFILE (no such SQLite file), NOACCESS (an SQLite file, or its -wal or
// -shm, of another owner that this user can't open to write), READONLY (one
// of this user's own without the write permission), NOFOLDER and
// FOLDERACCESS (the folder of the SQLite file is missing, or this user can't
// make files in it, as SQLite does beside the file), UNSAFE (an SQLite file
// others could replace: a folder on the way to it they can write without
// the sticky bit, or the file open to their writes), REPEATED (the connection
// string gives a key twice, under any of its names), UNREADABLE (the driver
// would read it otherwise than it stands), PQOPT (an option the driver
// refuses inside pqopt), UNKNOWN (a key the driver does not read, in the
// string or in its data source); "" otherwise.
std::string QV_DB_LastConnectRefusal();
// What the refusal names: the driver manager's words (IM003), "DRIVER "
// and the Driver of a data source that is there (IM002), what failed (TLS),
// the sslmode given ("" none: TLSWANTED), the file or folder with its owner
// and mode, the key and what is wrong with it (REPEATED, UNREADABLE, PQOPT,
// UNKNOWN, with the key meant where one is near); "" for the others. Never
// a secret.
std::string QV_DB_LastConnectRefusalDetail();
// The file data source (FILEDSN) that gave the key the refusal is about,
// whole, when that key came from it; "" otherwise.
std::string QV_DB_LastConnectRefusalFile();
// The data source of odbc.ini that gave the key the refusal is about, when
// a whole connection string names it (DSN) and gives that key neither
// itself nor through a file data source; "" otherwise.
std::string QV_DB_LastConnectRefusalDataSource();
// Where the last connect's login key (UID or PWD) came from: "string" (the
// connection string), "file" (its file data source), "setting" (BREVANT_UID,
// BREVANT_PWD), "section" (the data source a whole string names, in
// odbc.ini), or "" (none gives it).
std::string QV_DB_LastConnectLoginPlace(const std::string& key);
// The data source a whole connection string (or its file) names, "" for none.
std::string QV_DB_LastConnectDataSourceName();
// The file data source (FILEDSN) the last connect read, "" for none.
std::string QV_DB_LastConnectFile();

}  // namespace brevant

namespace brevant {
// Catalogue and DDL for the schema command: whether a table exists, and a
// statement text run once as it is (our own DDL, never outside input).
// 1 there, 0 no such table, -1 the catalogue could not be read (the
// driver's error is the connection's first one).
int QV_DB_TableExists(int handle, const std::string& table);
// The names of a table's columns, in capitals (none when it is not there).
std::vector<std::string> QV_DB_TableColumns(int handle, const std::string& table);
int QV_DB_ExecDirect(int handle, const std::string& sql);
}  // namespace brevant
