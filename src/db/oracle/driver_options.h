// Process-wide settings of the Oracle driver, given once at start-up before the first Oracle
// connection opens (infra reads them from section SERVIDOR; docs/deployment-oracle.md).
#pragma once

#include <chrono>
#include <cstddef>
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
  // Device-supplied statements (QueryReadOnly): longest run and largest reply.
  std::chrono::milliseconds read_only_timeout{30'000};
  size_t read_only_max_bytes = 32u << 20;
};

// Replaces the options used by Oracle connections opened from now on. Thread-safe.
void Configure(const DriverOptions& options);
DriverOptions CurrentOptions();

}  // namespace db::oracle
