// The real Oracle database the live tests run against, named by the environment:
//   ORACLE_TEST_DSN         USER/PASSWORD@CONNECT of a test copy of the ERP (a TNS name or an
//                           Easy Connect string); never production, the tests write to it.
//   ORACLE_TEST_CORPUS_DSN  the same for an empty schema, where the conformance corpus creates
//                           its own tables; ORACLE_TEST_DSN when unset.
//   ORACLE_TEST_CLIENT      the client library's path, when it is not on the loader path.
// Without them the live tests skip with kOracleSkipReason.
#pragma once

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "db/connection.h"
#include "db/oracle/driver_options.h"

namespace testing_util {

inline constexpr const char* kOracleSkipReason =
    "ORACLE_TEST_DSN is not set (USER/PASSWORD@CONNECT of a test copy of the ERP): the Oracle "
    "driver runs only against the stand-in client here";

// The account `variable` names ("oracle:" database text), none when it is unset or empty.
// A text not of the form USER/PASSWORD@CONNECT throws std::invalid_argument.
inline std::optional<db::Account> OracleTestAccount(const char* variable = "ORACLE_TEST_DSN") {
  const char* dsn = std::getenv(variable);
  if (!dsn || !*dsn) return std::nullopt;
  const std::string text = dsn;
  const size_t slash = text.find('/');
  const size_t at = text.rfind('@');
  if (slash == std::string::npos || at == std::string::npos || slash > at) {
    throw std::invalid_argument(std::string(variable) + " must read USER/PASSWORD@CONNECT");
  }
  return db::Account{text.substr(0, slash), text.substr(slash + 1, at - slash - 1),
                     "oracle:" + text.substr(at + 1)};
}

// The driver options of the live tests: the defaults, with ORACLE_TEST_CLIENT when set.
inline db::oracle::DriverOptions OracleTestDriverOptions() {
  db::oracle::DriverOptions options;
  if (const char* library = std::getenv("ORACLE_TEST_CLIENT")) options.client_library = library;
  return options;
}

}  // namespace testing_util
