#include "remote/health.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "remote/server_runtime.h"

namespace remote {

namespace asio = boost::asio;

namespace {

Reply HealthReply(Status status, std::string_view state, std::string_view database) {
  std::string body =
      "{\"status\":\"" + std::string(state) + "\",\"database\":\"" + std::string(database) + "\"}";
  return Reply{static_cast<int>(status), ReplyKind::kJson, std::move(body)};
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
  return HealthReply(Status::kUnavailable, "starting", "unknown");
}

}  // namespace

bool IsHealthTarget(std::string_view target) {
  return target.substr(0, target.find('?')) == kHealthPath;
}

asio::awaitable<Reply> AnswerHealth(Server::Runtime& runtime) {
  if (runtime.stopping) co_return HealthReply(Status::kUnavailable, "stopping", "unknown");
  if (!runtime.database_probe) co_return ReplyFor(DatabaseState::kReachable);
  if (runtime.probing.exchange(true)) co_return ReplyFor(runtime.last_probe.load());
  DatabaseState state = co_await asio::co_spawn(
      runtime.pool->get_executor(),
      [&runtime]() -> asio::awaitable<DatabaseState> { co_return runtime.database_probe(); },
      asio::use_awaitable);
  runtime.last_probe = state;
  runtime.probing = false;
  co_return ReplyFor(state);
}

}  // namespace remote
