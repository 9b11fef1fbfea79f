/*
 * Parses the syncserver command line and runs either one subcommand or the service. Main sets up
 * process-wide state, answers help requests from the kSubcommands table, and then dispatches on
 * argv[1]. Each handler gets the arguments after the subcommand, and any word that is not a known
 * subcommand goes to ServiceCommand as one of the service's own options. The local handlers check
 * their options with Parse against their own allowed names. They report misuse through Usage with
 * exit status 2, report a failure during the work on standard error with exit status 1, and take
 * the configuration folder from --dir or from ConfigurationFolder.
 */
#include "service/command_line.h"

#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <iostream>
#include <map>
#include <set>
#include <vector>

#include "db/oracle/session_pool.h"
#include "db/sql_command.h"
#include "erp/demo_database.h"
#include "erp/erp_command.h"
#include "erp/routines.h"
#include "infra/allocator.h"
#include "infra/config_file.h"
#include "infra/settings.h"
#include "infra/status_login.h"
#include "remote/call_command.h"
#include "service/account_command.h"
#include "service/ports.h"
#include "service/server_run.h"

namespace service {
namespace {

// Every subcommand's usage and what it does; `syncserver <subcommand> --help` prints its entry,
// `syncserver --help` all of them.
struct Subcommand {
  std::string_view name;  // empty for the service itself
  std::string_view usage;
  std::string_view summary;
};

// FullUsage prints the entries in this order, and FindSubcommand("") finds the service entry
// because its name is empty.
constexpr Subcommand kSubcommands[] = {
    {"", "syncserver [--dir DIR] [--install | --uninstall] [--silent] [--unit-dir DIR]",
     "Runs the server as the system service does: configuration beside the executable, else in\n"
     "/etc/syncserver. --install and --uninstall register or remove the systemd unit."},
    {"demo", "syncserver demo [--dir DIR] [--port PORT] [--listen ADDR]",
     "Creates the demo company's embedded ERP in DIR (default ./demo) and serves it on\n"
     "127.0.0.1:8080. Turns the status page on with a new password and prints its login."},
    {"config", "syncserver config --user U [--password P] --database D [--port P] [--dir DIR]",
     "Writes the database account (enciphered) and the port into the configuration file. Without\n"
     "--password the password is asked for."},
    {"account", "syncserver account --user U [--password P] [--dir DIR]",
     "Adds a device account for authentication (setting AUTENTICACAO) or changes its password;\n"
     "only a scrypt hash is written. Without --password the password is asked for."},
    {"status-login", "syncserver status-login --user U [--dir DIR]",
     "Asks for a password and writes the status page's login into the configuration file as a\n"
     "salted hash (setting LOGIN_STATUS); the page at /status is off until it is set."},
    {"sql",
     "syncserver sql --db sqlite:FILE [--file PATH] [--bind NAME[:TYPE]=VALUE]... [--format F]\n"
     "               [--explain]\n"
     "syncserver sql --db oracle:USER@CONNECT [--oracle-client LIBRARY] [the same options]",
     "Runs Oracle statements (separated by '/' lines; CALL for procedures) and prints the rows."},
    {"call", "syncserver call [--tcp] [--host H] --port P [--session ID] METHOD [ARGS...]",
     "Calls a remote method of a running server and prints the reply."},
    {"erp", "syncserver erp demo --dir DIR\nsyncserver erp generate --dir DIR --scale N",
     "Writes an embedded ERP file DIR/erp.db: the demo company, or generated data for\n"
     "benchmarks (scale 1 to 1000)."},
};

// Every line of a usage after the first is indented under "usage: ".
std::string UsageLines(std::string_view usage) {
  // The seven spaces line each continuation up under the text after "usage: ", so "a\nb" becomes
  // "usage: a\n       b\n".
  std::string out = "usage: ";
  for (char c : usage) {
    out += c;
    if (c == '\n') out += "       ";
  }
  return out + "\n";
}

std::string FullUsage() {
  std::string all;
  for (const Subcommand& command : kSubcommands) {
    // A newline goes between entries but never before the first, so UsageLines indents every entry
    // except the first.
    all += all.empty() ? "" : "\n";
    all += command.usage;
  }
  return UsageLines(all) + "Run 'syncserver <command> --help' for what a command does.\n";
}

const Subcommand* FindSubcommand(std::string_view name) {
  for (const Subcommand& command : kSubcommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

int Usage(std::string_view problem, std::string_view command = "") {
  // With an empty command, the service's entry is found because its name is empty, so its usage is
  // printed. Only a name missing from the table falls back to FullUsage.
  const Subcommand* entry = FindSubcommand(command);
  std::cerr << "syncserver" << (command.empty() ? "" : " ") << command << ": " << problem << "\n"
            << (entry ? UsageLines(entry->usage) : FullUsage());
  // Exit status 2 marks misuse of the command line; the handlers return 1 for failures while doing
  // the work.
  return 2;
}

// "--name value", "--name=value" and bare flags. Unknown names are an error.
struct Arguments {
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  std::string error;
};

// `argv` holds only the options, without the program and subcommand names. Parsing stops at the
// first problem and reports it in `error`. A positional word, a flag written with "=value"
// ("--silent=1") and a value option with nothing after it are all problems.
Arguments Parse(int argc, char** argv, const std::set<std::string>& with_value,
                const std::set<std::string>& flags) {
  Arguments parsed;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    std::string name = arg;
    std::optional<std::string> value;
    // Only arguments starting with "--" are split, at the first '=': "--port=9000" gives name
    // "--port" and value "9000", and "--user=" gives an empty value.
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (with_value.contains(name)) {
      if (!value) {
        if (i + 1 >= argc) {
          parsed.error = name + " needs a value";
          return parsed;
        }
        // The next argument is taken whatever it is, so "--user --dir" makes "--dir" the user
        // name.
        value = argv[++i];
      }
      // A repeated option overwrites the earlier value, so the last one counts.
      parsed.values[name] = *value;
    } else if (flags.contains(name) && !value) {
      parsed.flags.insert(name);
    } else {
      parsed.error = "unknown argument '" + arg + "'";
      return parsed;
    }
  }
  return parsed;
}

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  // This is the kernel's link to the running executable. Any error gives an empty path, which Main
  // checks before it starts the service.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

std::filesystem::path Absolute(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // On error the path is kept as given. Either way it is normalized lexically, so "a/./b/../c"
  // becomes "a/c" without touching the file system.
  return (ec ? path : absolute).lexically_normal();
}

std::string ValidatePort(const std::string& port) {
  // Only whether DerivePorts throws matters here: its result is dropped, and any exception becomes
  // the same message.
  try {
    (void)DerivePorts(port);
  } catch (const std::exception&) {
    return "port '" + port + "' is not a decimal number";
  }
  return {};
}

// A password not given on the command line (where other users could see it): asked on the
// terminal without echo, else read as one line from standard input.
std::optional<std::string> ReadPassword() {
  termios saved{};
  // Standard input counts as a terminal only when its attributes can be read, since they must be
  // restored afterwards. A pipe or a file is read as it is, with no prompt.
  bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    std::cerr << "Password: " << std::flush;
    termios quiet = saved;
    // Only ECHO is cleared, so the line is still read in canonical mode and ends at Enter.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string password;
  bool ok = static_cast<bool>(std::getline(std::cin, password));
  if (terminal) {
    // Echo is restored before the result is checked, so the terminal comes back even when input
    // ended. The newline below stands in for the Enter that was not echoed.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << "\n";
  }
  // End of input before a line gives nullopt. An empty line gives an empty password, which each
  // caller judges for itself.
  if (!ok) return std::nullopt;
  return password;
}

// The folder of the file the service would read; a new one goes beside the executable.
std::filesystem::path ConfigurationFolder(const std::filesystem::path& exe_folder) {
  std::error_code ec;
  // The system folder wins only when no configuration file sits beside the executable and one
  // exists there. With the error_code overload a failed check counts as absent, so a new file goes
  // beside the executable.
  if (!std::filesystem::exists(exe_folder / infra::kConfigFileName, ec) &&
      std::filesystem::exists(std::filesystem::path(infra::kSystemFolder) / infra::kConfigFileName,
                              ec)) {
    return infra::kSystemFolder;
  }
  return exe_folder;
}

// syncserver account --user U [--password P] [--dir DIR]
int AccountCommand(int argc, char** argv, const std::filesystem::path& exe_folder) {
  // This subcommand allows no flags, and --password given on the command line skips the prompt.
  Arguments args = Parse(argc, argv, {"--user", "--password", "--dir"}, {});
  if (!args.error.empty()) return Usage(args.error, "account");
  if (!args.values.contains("--user")) return Usage("--user is required", "account");
  std::optional<std::string> password;
  if (args.values.contains("--password")) {
    password = args.values["--password"];
  } else {
    password = ReadPassword();
  }
  // Only end of input reaches this line; the password's length is left for WriteAccount to check.
  if (!password) return Usage("no password given", "account");
  std::filesystem::path folder = args.values.contains("--dir") ? Absolute(args.values["--dir"])
                                                               : ConfigurationFolder(exe_folder);
  // WriteAccount returns a message instead of throwing. Any message means the account was not
  // stored, and the exit status is 1.
  if (std::string error = WriteAccount(folder, args.values["--user"], *password); !error.empty()) {
    std::cerr << "syncserver account: " << error << "\n";
    return 1;
  }
  std::cout << "account " << args.values["--user"]
            << " written: " << (folder / infra::kConfigFileName).string() << "\n";
  return 0;
}

int ConfigCommand(int argc, char** argv, const std::filesystem::path& exe_folder) {
  // Unlike account, this subcommand also takes --database and --port.
  Arguments args = Parse(argc, argv, {"--user", "--password", "--database", "--port", "--dir"}, {});
  if (!args.error.empty()) return Usage(args.error, "config");
  if (!args.values.contains("--user") || !args.values.contains("--database")) {
    return Usage("--user and --database are required", "config");
  }
  ConfigurationUpdate update;
  update.user = args.values["--user"];
  update.database = args.values["--database"];
  // Without --port, update.port stays empty and WriteConfiguration leaves the stored port as it
  // is.
  if (args.values.contains("--port")) update.port = args.values["--port"];
  if (args.values.contains("--password")) {
    update.password = args.values["--password"];
  } else if (std::optional<std::string> password = ReadPassword()) {
    update.password = *password;
  } else {
    return Usage("no password given", "config");
  }
  update.folder = args.values.contains("--dir") ? Absolute(args.values["--dir"])
                                                : ConfigurationFolder(exe_folder);
  if (std::string error = WriteConfiguration(update); !error.empty()) {
    std::cerr << "syncserver config: " << error << "\n";
    return 1;
  }
  std::cout << "configuration written: " << (update.folder / infra::kConfigFileName).string()
            << "\n";
  return 0;
}

constexpr std::string_view kDemoStatusUser = "demo";

// Writes the status page's login into `folder`'s configuration file (section SERVIDOR).
void WriteStatusLogin(const std::filesystem::path& folder, std::string_view user,
                      std::string_view password) {
  infra::IniFile ini(folder / infra::kConfigFileName);
  // Whatever MakeStatusLogin builds is stored under LOGIN_STATUS in the settings section,
  // replacing any earlier login. Exceptions from the file reach the callers, and both of them
  // catch them.
  ini.WriteString(infra::kSettingsSection, "LOGIN_STATUS", infra::MakeStatusLogin(user, password));
}

int StatusLoginCommand(int argc, char** argv, const std::filesystem::path& exe_folder) {
  Arguments args = Parse(argc, argv, {"--user", "--dir"}, {});
  if (!args.error.empty()) return Usage(args.error, "status-login");
  if (!args.values.contains("--user")) return Usage("--user is required", "status-login");
  std::string user = args.values["--user"];
  // The user name is checked by handing ParseStatusLogin a complete login text built around it.
  // The rest of that text is the same on every call, so a rejection is blamed on the user name,
  // and the rules for names stay the parser's own.
  if (infra::ParseStatusLogin(user + ":pbkdf2-sha256:1000:00:" + std::string(64, '0')) ==
      std::nullopt) {
    return Usage("--user must be printable ASCII without spaces or ':'", "status-login");
  }
  std::optional<std::string> password = ReadPassword();
  // There is no --password option here, so the password is always asked for, and an empty one is
  // refused.
  if (!password || password->empty()) return Usage("no password given", "status-login");
  std::filesystem::path folder = args.values.contains("--dir") ? Absolute(args.values["--dir"])
                                                               : ConfigurationFolder(exe_folder);
  try {
    WriteStatusLogin(folder, user, *password);
  } catch (const std::exception& e) {
    std::cerr << "syncserver status-login: " << e.what() << "\n";
    return 1;
  }
  std::cout << "status page login written: " << (folder / infra::kConfigFileName).string() << "\n";
  return 0;
}

int DemoCommand(int argc, char** argv) {
  Arguments args = Parse(argc, argv, {"--dir", "--port", "--listen"}, {});
  if (!args.error.empty()) return Usage(args.error, "demo");
  // Without --dir the demo lives in ./demo, resolved against the current directory before the
  // chdir below.
  std::filesystem::path dir =
      Absolute(args.values.contains("--dir") ? args.values["--dir"] : "demo");
  std::string port = args.values.contains("--port") ? args.values["--port"] : "8080";
  std::string listen = args.values.contains("--listen") ? args.values["--listen"] : "127.0.0.1";
  // The address is checked before any file is created, so a bad --listen leaves nothing behind.
  if (!infra::IsListenAddress(listen)) return Usage("--listen needs a numeric IP address", "demo");
  try {
    std::filesystem::create_directories(dir);
    std::filesystem::path database = dir / "erp.db";
    erp::EnsureDemoDatabase(database);
    // The connection text is "sqlite:" followed by the database file's path. Any message from
    // WriteConfiguration ends the command before a login is written.
    ConfigurationUpdate update{dir, "demo", "demo", "sqlite:" + database.string(), port};
    if (std::string error = WriteConfiguration(update); !error.empty()) {
      std::cerr << "syncserver demo: " << error << "\n";
      return 1;
    }
    // A new password on every start: only its hash is kept, so it cannot be shown again.
    std::string password = infra::RandomPassword();
    WriteStatusLogin(dir, kDemoStatusUser, password);
    // std::endl flushes the stream, so the login is on screen before RunServer takes over.
    std::cout << "syncserver: status page http://" << listen << ":" << port << "/status, user "
              << kDemoStatusUser << ", password " << password << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "syncserver demo: " << e.what() << "\n";
    return 1;
  }
  // The working directory changes to the demo folder only after every file is written, and a
  // failure here stops before anything is served.
  if (::chdir(dir.c_str()) != 0) {
    std::cerr << "syncserver demo: cannot enter " << dir << "\n";
    return 1;
  }
  RunOptions options;
  options.base_folder = dir;
  // The base folder and the system folder are both the demo folder, so this run reads the demo's
  // configuration and no other.
  options.system_folder = dir;
  options.listen_address = listen;
  std::unique_ptr<infra::OperatorPrompt> prompt = infra::NewOperatorPrompt();
  return RunServer(options, *prompt, std::cout, std::cerr);
}

int ServiceCommand(int argc, char** argv, const std::filesystem::path& exe) {
  Arguments args =
      Parse(argc, argv, {"--dir", "--unit-dir"}, {"--install", "--uninstall", "--silent"});
  if (!args.error.empty()) return Usage(args.error);
  if (args.flags.contains("--install") && args.flags.contains("--uninstall")) {
    return Usage("--install and --uninstall exclude each other");
  }
  RunOptions options;
  // Without --dir the configuration folder is the executable's own folder, not the one
  // ConfigurationFolder would choose.
  options.base_folder = exe.parent_path();
  // These arguments hold the executable's path and, when --dir is given, the absolute folder, so
  // they carry the resolved folder rather than the text that was typed.
  options.exec_args = {exe.string()};
  if (args.values.contains("--dir")) {
    options.base_folder = Absolute(args.values["--dir"]);
    options.exec_args.push_back("--dir");
    options.exec_args.push_back(options.base_folder.string());
  }
  if (args.values.contains("--unit-dir")) options.unit_folder = Absolute(args.values["--unit-dir"]);
  if (args.flags.contains("--install")) options.action = RunAction::kInstall;
  if (args.flags.contains("--uninstall")) options.action = RunAction::kUninstall;
  // Each option is set on its own, so flags given in any order give the same options.
  options.silent = args.flags.contains("--silent");
  std::unique_ptr<infra::OperatorPrompt> prompt = infra::NewOperatorPrompt();
  return RunServer(options, *prompt, std::cout, std::cerr);
}

}  // namespace

std::string WriteConfiguration(const ConfigurationUpdate& update) {
  // The port is checked first, before any folder or file is created.
  if (update.port) {
    if (std::string error = ValidatePort(*update.port); !error.empty()) return error;
  }
  try {
    std::filesystem::create_directories(update.folder);
    infra::IniFile ini(update.folder / infra::kConfigFileName);
    // The existing settings are read for their cipher key, so a settings error stops the command
    // before any account text is enciphered or written.
    infra::SettingsRead settings = infra::ReadSettings(ini);
    if (!settings.error.empty()) {
      return "section " + std::string(infra::kSettingsSection) + ": " + settings.error;
    }
    infra::Cipher cipher(settings.settings.cipher_key);
    // Written anyway, such a text would decipher into another one and start-up would fail
    // later with a wrong account.
    const std::pair<const char*, const std::string*> fields[] = {{"--user", &update.user},
                                                                 {"--password", &update.password},
                                                                 {"--database", &update.database}};
    // Every text is checked before the first write, so one bad field leaves the file as it was.
    for (const auto& [option, text] : fields) {
      if (!cipher.Carries(*text)) {
        return std::string(option) +
               ": holds a character the configuration file cannot store (only characters with "
               "codes 1 to 254 are allowed: ASCII and Latin-1 letters such as ç, ã, é); nothing "
               "was written";
      }
    }
    infra::WriteAccount(ini, cipher, update.user, update.password, update.database);
    // The port key is written only when a port was given; otherwise the stored one stays.
    if (update.port) ini.WriteString(infra::kPortSection, infra::kPortKey, *update.port);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// Process-wide setup runs first, then help, then the subcommand named by argv[1].
int Main(int argc, char** argv) {
  // The Oracle client's environment variables, while this is the only thread.
  db::oracle::PrepareClientEnvironment();
  infra::TuneAllocator();
  // The embedded ERP's functions and procedures must be known before any "sqlite:" connection
  // opens, whatever the subcommand.
  erp::EnsureRoutinesRegistered();
  std::filesystem::path exe = ExecutablePath();
  // With no arguments the command is empty, matches no subcommand and falls through to the
  // service.
  std::string command = argc > 1 ? argv[1] : "";
  if (IsHelp(command) || command == "help") {
    std::cout << FullUsage();
    return 0;
  }
  // Help is recognised only right after the subcommand's name: "syncserver demo --help" prints the
  // usage and summary. For the subcommands parsed in this file, a "--help" further along reaches
  // Parse and is refused as an unknown argument.
  if (const Subcommand* entry = FindSubcommand(command); entry && argc > 2 && IsHelp(argv[2])) {
    std::cout << UsageLines(entry->usage) << "\n" << entry->summary << "\n";
    return 0;
  }
  // The subcommand handlers get argv after the program and subcommand names. The service below
  // gets argc - 1 instead, because argv[1] is already one of its options.
  if (command == "status-login") return StatusLoginCommand(argc - 2, argv + 2, exe.parent_path());
  if (command == "demo") return DemoCommand(argc - 2, argv + 2);
  if (command == "config") return ConfigCommand(argc - 2, argv + 2, exe.parent_path());
  if (command == "account") return AccountCommand(argc - 2, argv + 2, exe.parent_path());
  if (command == "sql") return db::SqlCommand(argc - 2, argv + 2);
  if (command == "call") return remote::CallCommand(argc - 2, argv + 2);
  if (command == "erp") return erp::ErpCommand(argc - 2, argv + 2);
  // Only the service refuses to run without the executable's path; the subcommands dispatched
  // above go on with an empty parent folder.
  if (exe.empty()) {
    std::cerr << "syncserver: cannot find the executable's folder\n";
    return 1;
  }
  return ServiceCommand(argc - 1, argv + 1, exe);
}

}  // namespace service
