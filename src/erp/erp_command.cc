/*
 * Runs `erp demo` and `erp generate`. It reads the subcommand and its options, creates or
 * generates DIR/erp.db, and prints the elapsed time and file size, plus the generated counts for
 * generate. It exits with 2 on bad usage, with 1 when creation throws a std::exception, and with 0
 * otherwise.
 */
#include "erp/erp_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "erp/demo_database.h"

namespace erp {

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: syncserver erp demo --dir DIR\n"
               "       syncserver erp generate --dir DIR --scale N\n");
  return 2;
}

}  // namespace

int ErpCommand(int argc, char** argv) {
  if (argc < 1) return Usage();
  const std::string action = argv[0];
  std::string dir;
  int scale = 1;
  // Options may come in any order, and a repeated option keeps its last value. An unknown word or
  // an option without a following value ends in usage.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--scale" && i + 1 < argc) {
      try {
        // std::stoi reads a leading number, so "12x" counts as 12, while text with no digits
        // throws and ends in usage.
        scale = std::stoi(argv[++i]);
      } catch (const std::exception&) {
        return Usage();
      }
      if (scale < 1 || scale > 1000) return Usage();
    } else {
      return Usage();
    }
  }
  if (dir.empty() || (action != "demo" && action != "generate")) return Usage();
  const std::filesystem::path path = std::filesystem::path(dir) / "erp.db";
  try {
    const auto start = std::chrono::steady_clock::now();
    GeneratedCounts counts;
    if (action == "demo") {
      EnsureDemoDatabase(path);
    } else {
      GeneratorSizes sizes = GeneratorSizes::ForScale(scale);
      // On a terminal, a line that shows the rows written so far, rewritten in place.
      const bool terminal = isatty(STDERR_FILENO) != 0;
      if (terminal) {
        // The lambda captures `start` by value, so it stays valid for as long as the generator
        // holds it.
        sizes.progress = [start](int64_t rows) {
          const double elapsed =
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          std::fprintf(stderr, "\r%lld rows, %.0f s", static_cast<long long>(rows), elapsed);
          std::fflush(stderr);
        };
      }
      counts = GenerateDatabase(path, sizes);
      // Returns the cursor to the line start and clears the progress line before the summary is
      // printed.
      if (terminal) std::fprintf(stderr, "\r\033[K");
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // For a demo database that was already present, this is the existing file's size, and the time
    // covers only the check.
    const auto bytes = std::filesystem::file_size(path);
    std::printf("%s: %.1f s, %.1f MB", path.string().c_str(), seconds, bytes / 1048576.0);
    if (action == "generate") {
      std::printf(", %lld clientes, %lld produtos, %lld documentos, %lld linhas",
                  static_cast<long long>(counts.customers), static_cast<long long>(counts.products),
                  static_cast<long long>(counts.documents), static_cast<long long>(counts.rows));
    }
    std::printf("\n");
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Erro: %s\n", error.what());
    return 1;
  }
}

}  // namespace erp
