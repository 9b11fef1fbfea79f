// The syncserver command line: no subcommand runs as the system service does; subcommands
// demo, config, sql, call; switches --install, --uninstall, --silent.
#pragma once

namespace service {

int Main(int argc, char** argv);

}  // namespace service
