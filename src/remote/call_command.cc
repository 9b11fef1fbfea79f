#include "remote/call_command.h"

#include <cstdio>

namespace remote {

int CallCommand(int, char**) {
  std::fputs("syncserver call: not available in this build yet\n", stderr);
  return 2;
}

}  // namespace remote
