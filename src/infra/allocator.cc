#include "infra/allocator.h"

#include <malloc.h>

#include <cstdlib>

namespace infra {

void TuneAllocator() noexcept {
  if (std::getenv("GLIBC_TUNABLES") != nullptr) return;
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

}  // namespace infra
