// SQL pass-through: the caller's SQL text run on a connection of the caller's
// choosing, its rows delivered into the result cursor micursor; units of work
// opened and committed by the server's own statements; a whole table shown
// in a browse window.
//
// The pass-through connection, xhandler, is process-wide and optional. A
// program opens it with xconnect and ends it with xdisconnect; while there is
// none, the library works on the local tables, the back-office database of
// the data store "Default". The connection runs with autocommit on, so that
// "begin work" and "commit work" sent as text are what open and end a unit of
// work. The connection string may hold a password: it is never logged, shown
// or kept.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "library/cursor.h"
#include "library/value.h"

namespace brevant::xkernel {

// Connects xhandler (ending a previous one first); false when the driver
// refuses the connection, which then leaves no xhandler.
bool xconnect(const std::string& connection_string);
void xdisconnect();

// True while there is no xhandler: the local tables are used.
bool isdbf();

// Results of prepareSQL and execSQL:
//   positive  success;
//   -1        connection failure: the driver refused the statement (a syntax
//             error, a missing table, a lost connection) or execSQL("") found
//             nothing prepared;
//   -2        environment failure: there is no xhandler, or no statement can
//             be had on it.
// A failure leaves micursor as it was.
constexpr int k_sql_connection_failure = -1;
constexpr int k_sql_environment_failure = -2;

// Prepares the text on xhandler for a later execSQL(""); 1 on success.
// micursor is not touched until the statement runs.
int prepareSQL(const std::string& sql);
// An empty text runs the statement prepared last; any other text runs at
// once. The rows of the first result set replace micursor; the result is the
// number of result sets. A text that yields no result set (an UPDATE, a SET)
// gives 1 and leaves micursor as it was.
int execSQL(const std::string& sql = "");

// Sends "begin work", then "set transaction isolation level read
// uncommitted" when the flag is empty and "... read committed" otherwise.
// Sends "commit work". Neither looks at the results. PostgreSQL accepts all
// three texts (isolation set inside the open transaction); on SQLite they go
// as BEGIN and COMMIT, with no isolation to set (it is always serializable).
// Without xhandler nothing is sent.
void beginWork(const Value& read_committed = Value());
void commitWork();

// The window that shows a table for browsing: its title and its rows. It
// returns when the user has closed it.
using BrowseWindow = std::function<void(const std::string& title, const ResultCursor& rows)>;
// Installs the browse window and gives back the previous one; without one
// (the default) nothing is shown.
BrowseWindow set_browse_window(BrowseWindow window);
// Shows the rows in the installed browse window, if any.
void show_browse_window(const std::string& title, const ResultCursor& rows);

// Shows the whole table: with xhandler, "select * from " and the name run
// there; without, the local table read on a connection of its own with the
// settings of the data store "Default". The name must be an identifier
// (letters, digits, underscores, not beginning with a digit), optionally
// qualified by a schema; anything else would be SQL of its own and shows
// nothing, as does a table that cannot be read. micursor is not touched.
void xbrowse(const std::string& table);

// Every row of a table, on xhandler or else on the local tables: the name
// is looked up in the database's catalogue (capitals ignored) and used as
// the catalogue spells it, quoted; the order column must be an identifier.
// nullopt for a name that is no table or a query that fails.
std::optional<ResultCursor> select_table(const std::string& table, const std::string& order_column = "");

}  // namespace brevant::xkernel
