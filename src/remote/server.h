// remote::Server: the HTTP/REST and TCP transports, the sessions and the worker pool in front
// of one Dispatcher. Created stopped. Start/Stop/IsRunning are called by one owner thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "remote/call_stats.h"
#include "remote/dispatcher.h"
#include "remote/health.h"
#include "remote/http_route.h"
#include "remote/settings.h"

namespace remote {

class Server {
 public:
  Server(Settings settings, std::shared_ptr<const Dispatcher> dispatcher);
  ~Server();  // Stop() with the default drain
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Stops if running, then listens for HTTP on `http_port` and for TCP on `tcp_port` at
  // `address` ("" is every IPv4 address). Port 0 takes an ephemeral port (see the accessors).
  // Throws boost::system::system_error when a port cannot be bound.
  void Start(const std::string& address, uint16_t http_port, uint16_t tcp_port);

  // Stops accepting, answers new requests with 503, lets requests in progress finish for at
  // most `drain`, then closes every connection and ends every session (destroying the session
  // objects). A call still running after `drain` is waited for before its object is destroyed.
  // Returns the requests still in progress when the drain ended (0: every one finished in time).
  size_t Stop(std::chrono::milliseconds drain = std::chrono::seconds(30));

  // Takes the accounts, the allow-list and the TLS certificate and key of `settings` without a
  // restart: sessions and connections stay; new requests are checked against the new accounts
  // and addresses, new TLS handshakes present the new certificate. Turning TLS on or off takes
  // a restart. Throws, changing nothing, when the TLS files cannot be loaded.
  void Reload(const Settings& settings);

  // Paths other than the remote methods', answered from the next Start() on.
  void SetRoutes(HttpRoutes routes) { routes_ = std::move(routes); }
  // Where calls are counted from the next Start() on; none by default.
  void SetCallStats(std::shared_ptr<CallStats> stats) { stats_ = std::move(stats); }
  // What the health path asks about the database, from the next Start() on; without one the
  // health path answers from the transports alone.
  void SetDatabaseProbe(DatabaseProbe probe) { database_probe_ = std::move(probe); }
  // True when a network thread runs a task handed to it within `timeout`: the transports are
  // not stuck (the service manager's watchdog). False when stopped. Call from the owner thread,
  // or from another while Start() and Stop() cannot run.
  bool Responsive(std::chrono::milliseconds timeout) const;

  bool IsRunning() const { return runtime_ != nullptr; }
  uint16_t http_port() const;
  uint16_t tcp_port() const;
  size_t session_count() const;
  size_t connection_count() const;
  const Settings& settings() const { return settings_; }

  struct Runtime;

 private:
  Settings settings_;
  std::shared_ptr<const Dispatcher> dispatcher_;
  HttpRoutes routes_;
  std::shared_ptr<CallStats> stats_;
  DatabaseProbe database_probe_;
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace remote
