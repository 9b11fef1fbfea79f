// Process-wide settings of the Oracle driver, given once at start-up before the first Oracle
// connection opens (infra reads them from section SERVIDOR; docs/deployment-oracle.md).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace db::oracle {

struct DriverOptions {
  // The client library's full path; empty tries DefaultClientLibraryNames() on the loader path.
  std::string client_library;
  // Sessions of the OCI session pool of one account: opened at first use, at most `pool_max`
  // at a time, so a fleet of devices can never exhaust the database's sessions.
  unsigned pool_min = 0;
  unsigned pool_max = 8;
  unsigned pool_increment = 1;
  // How long a connection waits for a free session before failing with ORA-24457.
  std::chrono::milliseconds pool_wait{10'000};
  // Prepared statements kept per session (the OCI statement cache).
  unsigned statement_cache = 64;
  // Rows the client fetches per round trip.
  unsigned prefetch_rows = 200;
  // Device-supplied statements (QueryReadOnly): longest run, all round trips together, and
  // largest reply.
  std::chrono::milliseconds read_only_timeout{30'000};
  size_t read_only_max_bytes = 32u << 20;
  // Every other round trip to the database (a statement, a fetch, a commit) ends with ORA-03156
  // after this long instead of waiting for ever on a row lock; 0: no limit.
  std::chrono::milliseconds call_timeout{60'000};
  // A pooled session idle longer than this is pinged before it is lent (a database restart or
  // a firewall's idle cut leaves dead sessions in the pool); 0: always ping.
  std::chrono::milliseconds idle_check{60'000};
  // Where the driver reports what Oracle answered with a warning (the password about to
  // expire) or a session found dead; unset: nowhere.
  std::function<void(const std::string&)> log;
};

// Replaces the options used by Oracle connections opened from now on. Thread-safe.
void Configure(const DriverOptions& options);
DriverOptions CurrentOptions();

}  // namespace db::oracle
