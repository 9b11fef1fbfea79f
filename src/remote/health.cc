/*
 * Answers the liveness and readiness paths with small JSON replies. Liveness looks only at the
 * stopping flag. Readiness starts at most one database probe at a time on the worker pool, then
 * polls on a timer until it ends or the time limit passes. The last result is shared through the
 * runtime, so concurrent requests reuse it.
 */
#include "remote/health.h"

#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <memory>

#include "remote/server_runtime.h"

namespace remote {

namespace asio = boost::asio;

namespace {

// How often a readiness request looks whether its probe has ended.
constexpr std::chrono::milliseconds kProbePollInterval{5};

Reply HealthReply(Status status, std::string_view state, std::string_view database) {
  std::string body =
      "{\"status\":\"" + std::string(state) + "\",\"database\":\"" + std::string(database) + "\"}";
  return Reply{static_cast<int>(status), ReplyKind::kJson, std::move(body)};
}

Reply LivenessReply(Status status, std::string_view state) {
  return Reply{static_cast<int>(status), ReplyKind::kJson,
               "{\"status\":\"" + std::string(state) + "\"}"};
}

Reply ReplyFor(DatabaseState state) {
  switch (state) {
    case DatabaseState::kReachable:
      return HealthReply(Status::kOk, "ok", "ok");
    case DatabaseState::kUnreachable:
      return HealthReply(Status::kUnavailable, "unavailable", "unreachable");
    case DatabaseState::kStarting:
      break;
  }
  // kStarting, and any value outside the enum, report 503 "starting".
  return HealthReply(Status::kUnavailable, "starting", "unknown");
}

}  // namespace

HealthPath HealthPathOf(std::string_view target) {
  // Example: "/ready?verbose=1" is cut at '?' to "/ready", giving kReadiness.
  std::string_view path = target.substr(0, target.find('?'));
  if (path == kHealthPath) return HealthPath::kLiveness;
  if (path == kReadyPath) return HealthPath::kReadiness;
  return HealthPath::kNone;
}

asio::awaitable<Reply> AnswerHealth(Server::Runtime& runtime, HealthPath path) {
  if (path == HealthPath::kLiveness) {
    co_return runtime.stopping ? LivenessReply(Status::kUnavailable, "stopping")
                               : LivenessReply(Status::kOk, "ok");
  }
  if (runtime.stopping) co_return HealthReply(Status::kUnavailable, "stopping", "unknown");
  // With no probe configured, readiness reports the database as reachable.
  if (!runtime.database_probe) co_return ReplyFor(DatabaseState::kReachable);
  // When a probe is already running, this request answers at once from the previous result instead
  // of waiting.
  if (runtime.probing.exchange(true)) co_return ReplyFor(runtime.last_probe.load());
  // The probe runs on a worker and may outlive this request; the flag lets no second one start
  // until it has ended.
  auto done = std::make_shared<std::atomic<bool>>(false);
  // runtime is captured by reference and `done` by shared pointer, so the flag survives this
  // coroutine returning on timeout.
  asio::post(*runtime.pool, [&runtime, done] {
    runtime.last_probe = runtime.database_probe();
    runtime.probing = false;
    done->store(true);
  });
  auto deadline = std::chrono::steady_clock::now() + runtime.settings.ready_time_limit;
  asio::steady_timer timer(co_await asio::this_coro::executor);
  while (!done->load() && std::chrono::steady_clock::now() < deadline) {
    timer.expires_after(kProbePollInterval);
    boost::system::error_code ec;
    // Timer errors are swallowed, and the loop condition alone decides when to stop.
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }
  // The probe keeps running after a timeout, and its result becomes last_probe for later requests.
  if (!done->load()) co_return HealthReply(Status::kUnavailable, "unavailable", "timeout");
  co_return ReplyFor(runtime.last_probe.load());
}

}  // namespace remote
