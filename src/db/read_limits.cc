/*
 * Keeps the limits per thread, zero (no limit) until set; each ScopedReadLimits restores what it
 * replaced, so scopes nest.
 */
#include "db/read_limits.h"

namespace db {
namespace {
thread_local ReadLimits current_limits;
}  // namespace

const ReadLimits& CurrentReadLimits() { return current_limits; }

ScopedReadLimits::ScopedReadLimits(const ReadLimits& limits) : previous_(current_limits) {
  current_limits = limits;
}

ScopedReadLimits::~ScopedReadLimits() { current_limits = previous_; }

}  // namespace db
