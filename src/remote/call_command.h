// `syncserver call [--tcp] [--host H] --port P [--session ID] METHOD [ARGS...]`: calls one
// remote method over HTTP (GET, arguments as path segments) or TCP and prints the reply body on
// stdout; over HTTP the session's Pragma header goes to stderr, so a later call can pass
// --session to stay in it. The argument "null" passes null over HTTP.
#pragma once

namespace remote {

// argv holds the arguments after "call". Returns 0 for a result, 1 for an error reply,
// 2 for a usage error or a failed connection.
int CallCommand(int argc, char** argv);

}  // namespace remote
