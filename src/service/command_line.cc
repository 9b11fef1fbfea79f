#include "service/command_line.h"

#include <cstdio>

namespace service {

int Main(int, char**) {
  std::fputs("syncserver: not built yet\n", stderr);
  return 2;
}

}  // namespace service
