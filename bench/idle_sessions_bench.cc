// What an idle session costs: resident memory and file descriptors of N HTTP sessions that each
// made one call and then stay idle, over the demo ERP (each session's creation reaches the
// database, as a device's first call does).
//
//   idle_sessions_bench [N]     N defaults to 10,000; target: <= 16 KB and no descriptor per
//                               idle session
//
// One line of results: sessions, resident bytes and descriptors added, their share per session,
// and the database connections open at the end (the pool's, not one per session).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "erp/demo_database.h"
#include "erp/routines.h"
#include "infra/allocator.h"
#include "infra/data_module.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace {

namespace fs = std::filesystem;

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

int Run(int count) {
  infra::TuneAllocator();  // as the server process runs
  erp::EnsureRoutinesRegistered();
  std::string pattern = (fs::temp_directory_path() / "idle_sessions_XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  const fs::path folder = pattern;
  erp::EnsureDemoDatabase(folder / "erp.db");
  int status = 0;
  {
    infra::TDmDados dados(folder);
    dados.vDataBase = "sqlite:" + (folder / "erp.db").string();
    remote::Settings settings;
    settings.max_sessions = settings.max_sessions_per_address = static_cast<size_t>(count) + 16;
    remote::Server server(settings, server::MakeDispatcher(dados));
    server.Start("127.0.0.1", 0, 0);
    remote::HttpClient client("127.0.0.1", server.http_port());
    // Warm up: the first sessions load code, allocator arenas and the pool's connections that
    // every later one reuses.
    for (int i = 0; i < 16; ++i) client.Send("GET", remote::RestTarget("EchoString", {"warm"}));
    const size_t memory_before = ResidentBytes();
    const size_t descriptors_before = OpenDescriptors();
    for (int i = 0; i < count; ++i) {
      // No Pragma: every call begins a session of its own, which then stays idle.
      remote::HttpReply reply = client.Send("GET", remote::RestTarget("EchoString", {"x"}));
      if (reply.status != 200) {
        std::fprintf(stderr, "call %d failed: %s\n", i, reply.body.c_str());
        status = 1;
        break;
      }
    }
    const size_t memory_after = ResidentBytes();
    const size_t memory = memory_after > memory_before ? memory_after - memory_before : 0;
    const size_t descriptors_after = OpenDescriptors();
    const size_t descriptors =
        descriptors_after > descriptors_before ? descriptors_after - descriptors_before : 0;
    std::printf(
        "sessions=%zu rss_delta_bytes=%zu per_session_kb=%.2f fd_delta=%zu "
        "fd_per_session=%.4f database_connections=%zu\n",
        server.session_count(), memory, double(memory) / count / 1024.0, descriptors,
        double(descriptors) / count, dados.ConnectionPool()->stats().open);
    server.Stop(std::chrono::seconds(1));
  }
  fs::remove_all(folder);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 10'000;
  if (count <= 0) {
    std::fprintf(stderr, "usage: idle_sessions_bench [sessions]\n");
    return 2;
  }
  return Run(count);
}
