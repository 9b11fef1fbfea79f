/*
 * Sends systemd notifications through sd_notify; Watchdog starts a heartbeat thread only when the
 * manager set a watchdog period, and its destructor stops and joins that thread.
 */
#include "service/service_manager.h"

#include <systemd/sd-daemon.h>

#include <cstdint>
#include <string>

namespace service {

void NotifyReady(std::string_view status) {
  std::string message = "READY=1\nSTATUS=" + std::string(status);
  sd_notify(0, message.c_str());
}

void NotifyStopping() { sd_notify(0, "STOPPING=1\nSTATUS=stopping"); }

Watchdog::Watchdog(std::function<bool(std::chrono::milliseconds)> alive)
    : alive_(std::move(alive)) {
  uint64_t usec = 0;
  // With no watchdog, or a zero period, thread_ never starts and the destructor skips the join.
  if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0) return;
  thread_ = std::thread([this, usec] { Beat(std::chrono::microseconds(usec)); });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Watchdog::Beat(std::chrono::microseconds period) {
  // For WatchdogSec=30 (30,000,000 µs) the beat comes every 15 s and `alive` is given 7,500 ms.
  auto interval = std::chrono::duration_cast<std::chrono::milliseconds>(period / 2);
  auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(period / 4);
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // The mutex is released while `alive_` runs, so the destructor can set stop_ meanwhile; the
    // predicate wait then returns at once instead of sleeping a full interval.
    lock.unlock();
    if (alive_(patience)) sd_notify(0, "WATCHDOG=1");
    lock.lock();
    wake_.wait_for(lock, interval, [this] { return stop_; });
  }
}

}  // namespace service
