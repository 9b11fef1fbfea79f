// The threads that run calls. Like asio::thread_pool, with one difference that matters on a busy
// server: an idle worker that has just finished is the first to be woken for the next call. A
// thread pool waking its threads in turn spreads consecutive calls over every worker's cold
// stack, thread-local data and allocator cache; waking the most recent one keeps them warm, and
// the others stay asleep until the calls in flight outnumber the awake workers.
//
// Its executor is a standard Asio executor (post, strands, co_spawn, use_awaitable).
#pragma once

#include <boost/asio/execution.hpp>
#include <boost/asio/execution_context.hpp>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace remote {

class WorkerPool : public boost::asio::execution_context {
 public:
  class executor_type;

  explicit WorkerPool(size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  executor_type get_executor() noexcept;

  // Runs what is queued, then ends the threads. Work queued afterwards never runs; it is destroyed
  // with the pool.
  void join();

 private:
  struct Task {
    virtual ~Task() = default;
    virtual void Run() = 0;
  };
  template <class F>
  struct TaskOf final : Task {
    explicit TaskOf(F&& f) : f(std::move(f)) {}
    void Run() override { std::move(f)(); }
    F f;
  };
  struct Worker {
    std::condition_variable wake;
    bool woken = false;
  };

  void Post(std::unique_ptr<Task> task);
  void Run(Worker& self);

  std::mutex mutex_;
  std::deque<std::unique_ptr<Task>> queue_;
  std::vector<Worker*> idle_;  // the most recently idle last
  bool stopping_ = false;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
};

class WorkerPool::executor_type {
 public:
  explicit executor_type(WorkerPool& pool) noexcept : pool_(&pool) {}

  WorkerPool& query(boost::asio::execution::context_t) const noexcept { return *pool_; }
  static constexpr boost::asio::execution::blocking_t query(
      boost::asio::execution::blocking_t) noexcept {
    return boost::asio::execution::blocking.never;
  }
  executor_type require(boost::asio::execution::blocking_t::never_t) const noexcept {
    return *this;
  }

  template <class F>
  void execute(F&& f) const {
    pool_->Post(std::make_unique<TaskOf<std::decay_t<F>>>(std::decay_t<F>(std::forward<F>(f))));
  }

  friend bool operator==(const executor_type& a, const executor_type& b) noexcept {
    return a.pool_ == b.pool_;
  }
  friend bool operator!=(const executor_type& a, const executor_type& b) noexcept {
    return a.pool_ != b.pool_;
  }

 private:
  WorkerPool* pool_;
};

inline WorkerPool::executor_type WorkerPool::get_executor() noexcept {
  return executor_type(*this);
}

}  // namespace remote
