// TServerContainer1: the server core with its HTTP/REST and TCP transports and the one server
// class. Created stopped; Restart() (re)opens both transports on freshly derived ports.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "remote/settings.h"
#include "service/ports.h"

namespace infra {
class IniFile;
class TDmDados;
}  // namespace infra

namespace service {

class TServerContainer1 {
 public:
  // `dados` must outlive the container; sessions read the account and folders from it. Each
  // Restart() takes worker threads, session limit, body limit and session expiry from
  // `dados.settings` as start-up left them.
  explicit TServerContainer1(const infra::TDmDados& dados);
  // With fixed transport settings instead (tests, benchmarks).
  TServerContainer1(const infra::TDmDados& dados, const remote::Settings& settings);
  ~TServerContainer1();  // stops the transports (draining calls in progress)

  // The configuration file read at start-up: each Restart() then also takes the connection
  // limit, trusted proxies and browser rules of its section SERVIDOR (infra/caller_settings.h).
  // May be null (none read yet); must outlive the container.
  void SetConfiguration(const infra::IniFile* ini);

  // Stops the transports if running and starts them on `ports`, listening on `address`.
  // Throws on a port that cannot be bound.
  void Restart(const Ports& ports, const std::string& address);

  // Stops accepting, lets calls in progress finish for at most `drain`, closes sessions.
  void Stop(std::chrono::milliseconds drain = std::chrono::seconds(30));

  bool IsRunning() const;

  // Start-up has proved the database: from now on the health path asks the master connection
  // (which serves no call) whether the database still answers. Until then it answers "starting".
  void StartupEnded();
  // Whether the transports' network threads answer within `timeout` (remote::Server::Responsive).
  bool Responsive(std::chrono::milliseconds timeout) const;

  // Live sessions (HTTP sessions and TCP connections).
  size_t SessionCount() const;
  // The ports bound by the last Restart() (useful when it was asked for port 0); 0 when stopped.
  uint16_t HttpPort() const;
  uint16_t TcpPort() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace service
