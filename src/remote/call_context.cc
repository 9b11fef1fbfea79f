/*
 * A per-thread pointer starts at an empty context, so CurrentCall always answers; each scope saves
 * the previous pointer and restores it, so scopes nest.
 */
#include "remote/call_context.h"

namespace remote {
namespace {

const CallContext kNoCall{};
thread_local const CallContext* g_current = &kNoCall;

}  // namespace

const CallContext& CurrentCall() noexcept { return *g_current; }

ScopedCallContext::ScopedCallContext(const CallContext& context) noexcept : previous_(g_current) {
  g_current = &context;
}

ScopedCallContext::~ScopedCallContext() { g_current = previous_; }

}  // namespace remote
