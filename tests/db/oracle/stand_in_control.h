// What tests read from and do to the stand-in client library (stand_in/oci_stand_in.cc) through
// the copy the driver loaded: its counters, losing every open session at once, log-on warnings.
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

// Calls the stand-in's entry point `function` with `args`, when the library is loaded.
template <typename... Args>
inline void CallStandIn(const char* function, Args... args) {
  void* library = dlopen(SYNC_OCI_STAND_IN, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return;
  if (auto* entry = reinterpret_cast<void (*)(Args...)>(dlsym(library, function))) entry(args...);
  dlclose(library);
}

// Every session open now behaves as a lost connection (ORA-03113) from its next call on.
inline void LoseStandInSessions() { CallStandIn("oci_stand_in_drop_sessions"); }

// Log-ons from now on succeed with Oracle warning `code` and `message`; code 0 ends it.
inline void SetStandInLogonWarning(int code, const char* message) {
  CallStandIn("oci_stand_in_logon_warning", code, message);
}

}  // namespace db::oracle::testing
