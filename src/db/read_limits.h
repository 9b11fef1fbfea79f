// Limits on the device-composed read statements (QueryReadOnly): how long one
// may run and how large its rows may grow. A caller sets them for the
// statements its thread runs while a ScopedReadLimits lives; a driver that
// honours them ends the statement with db::Error (category kOther) once a limit
// is passed. Zero means no limit.
#pragma once

#include <chrono>
#include <cstddef>

namespace db {

struct ReadLimits {
  std::chrono::milliseconds time{0};
  size_t bytes = 0;
};

// The limits of the current thread's read-only statements.
const ReadLimits& CurrentReadLimits();

class ScopedReadLimits {
 public:
  explicit ScopedReadLimits(const ReadLimits& limits);
  ~ScopedReadLimits();
  ScopedReadLimits(const ScopedReadLimits&) = delete;
  ScopedReadLimits& operator=(const ScopedReadLimits&) = delete;

 private:
  ReadLimits previous_;
};

}  // namespace db
