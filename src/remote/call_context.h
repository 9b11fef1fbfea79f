// Who a running call comes from: the client address and the account of its session. Set by the
// server around each method's run, on the thread that runs it; methods that keep budgets per
// client or scope what an account may name read it.
#pragma once

#include <string_view>

namespace remote {

struct CallContext {
  std::string_view method;   // the remote method called; empty outside a call
  std::string_view session;  // the session's identifier
  std::string_view address;  // the client address that began the session
  std::string_view account;  // empty without authentication
};

// The call running on this thread.
const CallContext& CurrentCall() noexcept;

// Makes `context` the current call for its lifetime.
class ScopedCallContext {
 public:
  explicit ScopedCallContext(const CallContext& context) noexcept;
  ~ScopedCallContext();
  ScopedCallContext(const ScopedCallContext&) = delete;
  ScopedCallContext& operator=(const ScopedCallContext&) = delete;

 private:
  const CallContext* previous_;
};

}  // namespace remote
