// The service manager's notifications (systemd, Type=notify): ready once the server serves,
// stopping when it drains, and, when the unit asks for a watchdog (WatchdogSec), a heartbeat
// while the transports answer. They travel on the socket systemd names in NOTIFY_SOCKET; a
// server started otherwise has none and every call here does nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

namespace service {

// "READY=1" with a status line for `systemctl status`.
void NotifyReady(std::string_view status);
// "STOPPING=1": the drain has begun.
void NotifyStopping();

// The heartbeat. Thread-safe to construct and destroy from the owner thread only.
class Watchdog {
 public:
  // Asks `alive` every half of the watchdog period (given the time it may take, a quarter
  // period) and sends "WATCHDOG=1" when it answers true; a stuck server stays silent and the
  // service manager restarts it. Does nothing when the service manager set no watchdog.
  // `alive` must stay callable until the Watchdog is destroyed.
  explicit Watchdog(std::function<bool(std::chrono::milliseconds)> alive);
  ~Watchdog();  // stops the heartbeat
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  void Beat(std::chrono::microseconds period);

  std::function<bool(std::chrono::milliseconds)> alive_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace service
