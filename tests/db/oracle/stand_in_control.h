// What tests read from and do to the stand-in client library (stand_in/oci_stand_in.cc) through
// the copy the driver loaded: its counters, and losing every open session at once.
#pragma once

#include <dlfcn.h>

namespace db::oracle::testing {

// The stand-in counter `function` ("oci_stand_in_open_sessions", ...); -1 when the library is
// not loaded or has no such counter.
inline int StandInCounter(const char* function) {
  void* library = dlopen(SYNC_OCI_STAND_IN, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return -1;
  auto* counter = reinterpret_cast<int (*)()>(dlsym(library, function));
  int value = counter ? counter() : -1;
  dlclose(library);
  return value;
}

// Every session open now behaves as a lost connection (ORA-03113) from its next call on.
inline void LoseStandInSessions() {
  void* library = dlopen(SYNC_OCI_STAND_IN, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return;
  if (auto* drop = reinterpret_cast<void (*)()>(dlsym(library, "oci_stand_in_drop_sessions"))) {
    drop();
  }
  dlclose(library);
}

}  // namespace db::oracle::testing
