// The outcome of a call that answered the device normally but did not do its work: an upload
// that rolled back answers false with HTTP 200. The upload marks it on the thread the call runs
// on; the transport takes the mark when the call returns and counts and logs the call as failed.
#pragma once

namespace base {

inline thread_local bool call_work_failed = false;

// Marks the call running on this thread as failed.
inline void MarkCallFailed() { call_work_failed = true; }

// Whether the call that just ran on this thread marked itself failed; clears the mark.
inline bool TakeCallFailed() {
  bool failed = call_work_failed;
  call_work_failed = false;
  return failed;
}

}  // namespace base
