// `syncserver sql --db sqlite:FILE [--explain]`, `syncserver sql --db oracle:USER@CONNECT`: runs
// Oracle statements read from standard input, on the embedded engine or on an Oracle database.
//
// Statements are separated by lines holding only "/". Each runs in autocommit. A statement that
// returns rows prints a header line of column names and one line per row, values separated by a
// tab and rendered by db::Render (null as the empty text); any other statement prints its effect
// ("1 row", "3 rows", "Table created", ...). A blank line separates statements. With --explain
// each statement's SQLite translation comes first. The first error prints the database's message
// on the error stream and ends the run with exit status 1. Scripts rely on this format. On Oracle
// the password comes from the environment variable SYNC_DB_PASSWORD or is asked on the terminal,
// and --oracle-client names the client library when it is not on the loader path.
#pragma once

#include <iosfwd>

#include "db/connection.h"

namespace db {

namespace sqlite {
class SqliteConnection;
}

// argv holds the arguments after "sql". Returns the process exit status.
int SqlCommand(int argc, char** argv);

// The statement loop of SqlCommand on an open connection. Returns the exit status.
int RunSqlScript(std::istream& in, std::ostream& out, std::ostream& err,
                 sqlite::SqliteConnection& connection, bool explain);
// The same on any connection (statements beginning SELECT or WITH print rows).
int RunSqlScript(std::istream& in, std::ostream& out, std::ostream& err, Connection& connection);

}  // namespace db
