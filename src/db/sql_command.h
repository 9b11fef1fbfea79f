// `syncserver sql --db sqlite:FILE [--file PATH] [--bind NAME[:TYPE]=VALUE]... [--format F]
// [--explain]`, `syncserver sql --db oracle:USER@CONNECT [the same options but --explain]`: runs
// Oracle statements against an embedded ERP file or an Oracle database.
//
// Statements come from the file (standard input without --file) and are separated by lines
// holding only "/". Each runs in autocommit. `:NAME` binds take the --bind values: TYPE is text
// (the default), number (decimal comma or point) or date ("DD/MM/YYYY[ HH24:MI:SS]");
// "NAME:null" binds NULL. "CALL PKG.PROC(args)" and "BEGIN PKG.PROC(args); END;" call an ERP
// procedure (arguments are literals, NULL or binds) and print its output parameters as
// "NAME = value"; functions are called in a SELECT ... FROM DUAL.
//
// Formats: "tsv" (scripts rely on it; the default when the output is not a terminal) prints a
// header line of column names and one line per row, values separated by a tab and rendered by
// db::Render (null as the empty text); "table" (the default on a terminal) aligns the columns
// under a ruled header and ends with the row count. Other statements print their effect ("1 row",
// "3 rows", "Table created", ...). A blank line separates statements. With --explain each
// statement's SQLite translation comes first. The first error prints the database's message on
// the error stream and ends the run with exit status 1.
//
// On Oracle the password comes from the environment variable SYNC_DB_PASSWORD or is asked on the
// terminal, and --oracle-client names the client library when it is not on the loader path.
#pragma once

#include <iosfwd>

#include "db/connection.h"

namespace db {

namespace sqlite {
class SqliteConnection;
}

struct SqlOptions {
  enum class Format { kTabs, kTable };
  Format format = Format::kTabs;
  bool explain = false;
  Binds binds;
};

// argv holds the arguments after "sql". Returns the process exit status.
int SqlCommand(int argc, char** argv);

// The statement loop of SqlCommand on an open connection. Returns the exit status.
int RunSqlScript(std::istream& in, std::ostream& out, std::ostream& err,
                 sqlite::SqliteConnection& connection, const SqlOptions& options);
// The same on any connection (an Oracle one): statements beginning SELECT or WITH print rows,
// others their effect; --explain and procedure calls are the embedded engine's only.
int RunSqlScript(std::istream& in, std::ostream& out, std::ostream& err, Connection& connection,
                 const SqlOptions& options);

}  // namespace db
