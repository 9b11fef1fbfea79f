// Memory allocator settings of the server process.
#pragma once

namespace infra {

// A list call builds thousands of records and a reply of several megabytes, and frees them when
// the reply is sent. By default glibc gives that memory back to the system at once and maps
// every large block anew, so the next call pays a page fault for each page again. Called once at
// start: freed memory stays in the process for reuse (up to 64 MiB per arena), blocks up to
// 32 MiB come from the heap, and the threads share two arenas per core. Changes nothing when
// GLIBC_TUNABLES is set: an operator's own tuning wins.
void TuneAllocator() noexcept;

}  // namespace infra
