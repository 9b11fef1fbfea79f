/*
 * Runs posted tasks on a fixed set of threads that share one mutex-guarded FIFO queue. Post hands
 * each task to the worker that went idle most recently. A worker empties the queue before it parks
 * itself in idle_. join sets stopping_, wakes every idle worker and waits for the threads, which
 * exit only when the queue is empty.
 */
#include "remote/worker_pool.h"

namespace remote {

WorkerPool::WorkerPool(size_t threads) {
  // A count of zero still gets one thread.
  threads = threads == 0 ? 1 : threads;
  for (size_t i = 0; i < threads; ++i) workers_.push_back(std::make_unique<Worker>());
  for (size_t i = 0; i < threads; ++i) {
    threads_.emplace_back([this, worker = workers_[i].get()] { Run(*worker); });
  }
}

WorkerPool::~WorkerPool() {
  join();
  // Services (the strands) drop their queued handlers before the queue goes.
  shutdown();
  destroy();
  queue_.clear();
}

void WorkerPool::join() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Worker* worker : idle_) worker->woken = true;
    for (Worker* worker : idle_) worker->wake.notify_one();
    idle_.clear();
  }
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void WorkerPool::Post(std::unique_ptr<Task> task) {
  std::unique_lock lock(mutex_);
  queue_.push_back(std::move(task));
  if (idle_.empty()) return;  // every worker is busy and will come back for it
  // Taking from the back wakes the most recently idle worker.
  Worker* worker = idle_.back();
  idle_.pop_back();
  worker->woken = true;
  lock.unlock();
  worker->wake.notify_one();
}

void WorkerPool::Run(Worker& self) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!queue_.empty()) {
      std::unique_ptr<Task> task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task->Run();
      task.reset();
      lock.lock();
      continue;
    }
    if (stopping_) return;
    self.woken = false;
    idle_.push_back(&self);
    // The woken flag filters out spurious wake-ups; only Post and join set it, both under the
    // mutex.
    self.wake.wait(lock, [&self] { return self.woken; });
  }
}

}  // namespace remote
