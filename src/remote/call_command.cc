/*
 * Parses the options of syncserver call up to the first non-option word, which is METHOD, then
 * makes one call over TCP or as an HTTP GET built by RestTarget and prints the reply body. Usage
 * errors and exceptions from connecting or calling give 2; a non-200 status or a body beginning
 * {"error" gives 1.
 */
#include "remote/call_command.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/client.h"

namespace remote {
namespace {

constexpr const char* kUsage =
    "usage: syncserver call [--tcp] [--host H] --port P [--session ID]\n"
    "                       [--user U [--password P]] [--tls [--ca FILE]] METHOD [ARGS...]\n"
    "  without --password the password is read as one line from standard input\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "syncserver call: %s\n%s", problem, kUsage);
  return 2;
}

// This is an exact prefix test, so leading blanks or a different first key make a body count as a
// result.
bool IsErrorBody(std::string_view body) { return body.starts_with("{\"error\""); }

}  // namespace

int CallCommand(int argc, char** argv) {
  bool tcp = false;
  std::string host = "127.0.0.1";
  int port = -1;
  std::string session;
  ClientOptions options;
  std::optional<std::string> password;
  std::vector<std::string> positional;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the next word as the option's value and advances i; at the end of argv it yields null
    // without advancing.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (!positional.empty()) {
      // An argument such as --tcp after METHOD is therefore not read as an option.
      positional.emplace_back(arg);  // everything after METHOD is an argument
    } else if (arg == "--tcp") {
      tcp = true;
    } else if (arg == "--host") {
      const char* v = value();
      if (!v) return Usage("--host needs a value");
      host = v;
    } else if (arg == "--port") {
      const char* v = value();
      std::string_view text = v ? v : "";
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
      // An absent value also fails from_chars on empty text; "80x" fails the end check, and 0 or
      // 70000 fail the range.
      if (!v || ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        return Usage("--port needs a number from 1 to 65535");
      }
    } else if (arg == "--tls") {
      options.tls = true;
    } else if (arg == "--user" || arg == "--password" || arg == "--ca") {
      const char* v = value();
      if (!v) return Usage("--user, --password and --ca need a value");
      (arg == "--user" ? options.user : arg == "--ca" ? options.ca_file : password.emplace()) = v;
    } else if (arg == "--session") {
      const char* v = value();
      if (!v) return Usage("--session needs a value");
      session = v;
    } else if (arg.starts_with("--")) {
      return Usage("unknown option");
    } else {
      positional.emplace_back(arg);
    }
  }
  // port is still -1 only when --port never appeared, since an unparsable or out-of-range port has
  // already returned.
  if (port < 0) return Usage("--port is required");
  if (positional.empty()) return Usage("METHOD is required");
  if (!options.user.empty()) {
    // The password is read only when a user is given without --password; an empty line gives an
    // empty password, and end of input is a usage error.
    if (!password && !std::getline(std::cin, password.emplace())) {
      return Usage("no password on standard input");
    }
    options.password = *password;
  }
  if (tcp && options.tls) return Usage("--tls applies to HTTP");
  std::string method = positional.front();
  std::vector<std::string> arguments(positional.begin() + 1, positional.end());
  try {
    std::string body;
    if (tcp) {
      if (!session.empty())
        return Usage("--session applies to HTTP (a TCP connection is a session)");
      TcpClient client(host, static_cast<uint16_t>(port), options);
      body = client.Call(method, arguments);
    } else {
      HttpClient client(host, static_cast<uint16_t>(port), options);
      HttpReply reply = client.Send("GET", RestTarget(method, arguments), {},
                                    session.empty() ? std::string() : "dssession=" + session);
      if (!reply.pragma.empty()) std::fprintf(stderr, "Pragma: %s\n", reply.pragma.c_str());
      body = std::move(reply.body);
      // Any status but 200 prints the body and returns 1 without the error-prefix test.
      if (reply.status != 200) {
        std::fwrite(body.data(), 1, body.size(), stdout);
        std::fputc('\n', stdout);
        return 1;
      }
    }
    std::fwrite(body.data(), 1, body.size(), stdout);
    std::fputc('\n', stdout);
    return IsErrorBody(body) ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "syncserver call: %s\n", e.what());
    return 2;
  }
}

}  // namespace remote
