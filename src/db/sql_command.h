// `syncserver sql --db sqlite:FILE [--explain]`: runs Oracle statements read from standard input.
#pragma once

namespace db {

// argv holds the arguments after "sql". Returns the process exit status.
int SqlCommand(int argc, char** argv);

}  // namespace db
