#include "db/sql_command.h"

#include <cstdio>

namespace db {

int SqlCommand(int, char**) {
  std::fputs("syncserver sql: not available in this build yet\n", stderr);
  return 2;
}

}  // namespace db
