#include "infra/allocator.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace infra {

void TuneAllocator() noexcept {
  if (std::getenv("GLIBC_TUNABLES") != nullptr) return;
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  // Two arenas per core instead of glibc's eight: the worker threads share them, so each
  // arena's kept memory is reused often and the total kept stays bounded.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  mallopt(M_ARENA_MAX, std::max(2, 2 * cores));
}

}  // namespace infra
