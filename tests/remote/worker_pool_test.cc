#include "remote/worker_pool.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <future>
#include <set>
#include <thread>

namespace remote {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Calls one after another keep landing on the worker that ran the last one instead of going
// round every thread of the pool.
TEST(WorkerPoolTest, TheWorkerIdleLongestStaysAsleep) {
  WorkerPool pool(8);
  std::this_thread::sleep_for(20ms);  // every worker has started and waits
  std::set<std::thread::id> ran_on;
  for (int i = 0; i < 24; ++i) {
    std::promise<std::thread::id> done;
    asio::post(pool, [&done] { done.set_value(std::this_thread::get_id()); });
    ran_on.insert(done.get_future().get());
    std::this_thread::sleep_for(2ms);  // the worker is idle again before the next call
  }
  // One thread, or a few when a busy machine delays a worker's return (in turn it would be 8).
  EXPECT_LE(ran_on.size(), 3u);
}

// A strand on the pool runs its handlers one at a time, coroutines run on it, and join() runs
// what was queued before it returns.
TEST(WorkerPoolTest, StrandsCoroutinesAndJoinWork) {
  WorkerPool pool(4);
  auto strand = asio::make_strand(pool.get_executor());
  int unguarded = 0;
  for (int i = 0; i < 2000; ++i) asio::post(strand, [&unguarded] { ++unguarded; });
  std::future<int> answer = asio::co_spawn(
      pool.get_executor(), []() -> asio::awaitable<int> { co_return 42; }, asio::use_future);
  EXPECT_EQ(answer.get(), 42);
  std::atomic<int> plain{0};
  for (int i = 0; i < 500; ++i) asio::post(pool, [&plain] { ++plain; });
  pool.join();
  EXPECT_EQ(unguarded, 2000);
  EXPECT_EQ(plain.load(), 500);
}

}  // namespace
}  // namespace remote
