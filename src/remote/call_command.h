// `syncserver call [--tcp] --host H --port P METHOD [ARGS...]`: a client for both transports.
#pragma once

namespace remote {

// argv holds the arguments after "call". Returns the process exit status.
int CallCommand(int argc, char** argv);

}  // namespace remote
