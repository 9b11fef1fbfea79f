/*
 * TServerContainer1 keeps an Impl that owns the dispatcher, call statistics, an optional status
 * page and the current remote::Server. Restart stops any old server and builds a new one from
 * CurrentSettings. It then installs the extra routes, the statistics when metrics are on, and the
 * database probe, and starts it. The dispatcher, statistics and status page outlive each restart,
 * so counters keep accumulating. SetConfiguration and StartupEnded change what later restarts and
 * probes do. The data module is only borrowed by reference.
 */
#include "service/server_container.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "infra/caller_settings.h"
#include "infra/data_module.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "service/metrics_page.h"
#include "service/status_page.h"

namespace service {

namespace {

// Who may call, from the settings start-up read; refused credentials go to the log.
remote::AccessSettings AccessSettings(const infra::TDmDados& dados) {
  const infra::Settings& own = dados.settings;
  remote::AccessSettings access;
  // Maps the three-state setting; anything other than kRequired or kTransition becomes kOff.
  access.mode = own.authentication == infra::Authentication::kRequired ? remote::AuthMode::kRequired
                : own.authentication == infra::Authentication::kTransition
                    ? remote::AuthMode::kTransition
                    : remote::AuthMode::kOff;
  for (const auto& [user, hash] : own.accounts) access.accounts.push_back({user, hash});
  access.allowed_addresses = own.allowed_addresses;
  // The log captures `dados` by reference, so it stays valid only while the data module outlives
  // the container.
  access.log = [&dados](const std::string& line) { dados.P_Gera_Log(line); };
  return access;
}

}  // namespace

struct TServerContainer1::Impl {
  // Members initialise in declaration order, and `dispatcher` is declared before `stats`, so
  // `*dispatcher` already exists when CallStats is built from it.
  Impl(const infra::TDmDados& d, std::optional<remote::Settings> s)
      : dados(d),
        fixed_settings(s),
        dispatcher(server::MakeDispatcher(d)),
        stats(std::make_shared<remote::CallStats>(*dispatcher)) {}

  // The transport settings for the next start: the ones given at construction, or else those
  // start-up read into the data module (section SERVIDOR of the configuration file).
  remote::Settings CurrentSettings() const {
    if (fixed_settings) return *fixed_settings;
    remote::Settings settings;
    const infra::Settings& own = dados.settings;
    // Zero or negative settings keep the remote::Settings defaults; the same holds for each limit
    // below.
    if (own.worker_threads > 0) settings.worker_threads = static_cast<size_t>(own.worker_threads);
    if (own.max_sessions > 0) settings.max_sessions = static_cast<size_t>(own.max_sessions);
    if (own.max_sessions_per_address > 0) {
      settings.max_sessions_per_address = static_cast<size_t>(own.max_sessions_per_address);
    }
    if (own.max_connections_per_address > 0) {
      settings.max_connections_per_address = static_cast<size_t>(own.max_connections_per_address);
    }
    if (own.max_body_bytes > 0) {
      settings.max_body_bytes = own.max_body_bytes;
      // The in-flight total is raised to at least one full body. For example, a 64 MiB body limit
      // with a smaller in-flight total lifts that total to 64 MiB.
      settings.max_body_bytes_in_flight =
          std::max(settings.max_body_bytes_in_flight, own.max_body_bytes);
    }
    if (own.session_idle.count() > 0) settings.session_expiry = own.session_idle;
    settings.session_route = own.session_route;
    settings.tls_certificate_file = own.tls_certificate_file;
    settings.tls_private_key_file = own.tls_private_key_file;
    settings.access = AccessSettings(dados);
    // With no configuration file set, the connection limit, trusted proxies and browser rules keep
    // their defaults.
    if (ini) {
      // Start-up refused the file if these were invalid.
      infra::CallerSettings callers = infra::ReadCallerSettings(*ini).settings;
      settings.max_connections = static_cast<size_t>(callers.max_connections);
      settings.access.trusted_proxies = std::move(callers.trusted_proxies);
      settings.browser = {std::move(callers.allowed_origins), std::move(callers.allowed_hosts)};
    }
    return settings;
  }

  // The paths beside the remote methods', as the settings ask for them.
  remote::HttpRoutes Routes() {
    remote::HttpRoutes routes;
    const infra::Settings& own = dados.settings;
    if (own.metrics) {
      routes.push_back(
          {"/metrics", false, false, [this](const remote::HttpRequestView&) {
             // The handler reads the live counts when each request arrives, through `this`.
             MetricsSnapshot snapshot{stats.get(), SessionCount(), ConnectionCount()};
             return remote::HttpAnswer{200, kMetricsContentType, MetricsText(snapshot), {}};
           }});
    }
    if (std::optional<infra::StatusLogin> login = infra::ParseStatusLogin(own.status_login)) {
      // The page is created on the first restart that has a valid status login, and later restarts
      // reuse it.
      if (!status_page) {
        status_page = std::make_shared<StatusPage>(
            *login,
            StatusSources{&dados, dispatcher, own.metrics ? stats : nullptr,
                          [this] { return SessionCount(); }, [this] { return ConnectionCount(); }});
      }
      routes.push_back({"/status", true, true,
                        [page = status_page](const auto& request) { return page->Answer(request); },
                        true});
    }
    return routes;
  }

  size_t SessionCount() const { return server ? server->session_count() : 0; }
  size_t ConnectionCount() const { return server ? server->connection_count() : 0; }

  // The health path's probe. REQUIRES: runs one at a time (the server's promise), and only once
  // start-up, which opens the master connection, has ended.
  remote::DatabaseState ProbeDatabase() const {
    // Answers "starting" until StartupEnded has been called.
    if (!started) return remote::DatabaseState::kStarting;
    db::Connection& master = *dados.FdOracle;
    // A connection the database dropped (a restart) is opened again once before the database is
    // called unreachable.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        if (!master.IsConnected()) master.Open(dados.Account());
        master.Query("SELECT 1 FROM DUAL");
        return remote::DatabaseState::kReachable;
      } catch (...) {
        master.Close();
      }
    }
    return remote::DatabaseState::kUnreachable;
  }

  const infra::TDmDados& dados;
  const infra::IniFile* ini = nullptr;
  // Atomic because StartupEnded sets it while the server's probe reads it.
  std::atomic<bool> started{false};
  std::optional<remote::Settings> fixed_settings;
  std::shared_ptr<const remote::Dispatcher> dispatcher;
  std::shared_ptr<remote::CallStats> stats;
  std::shared_ptr<StatusPage> status_page;
  std::unique_ptr<remote::Server> server;
};

TServerContainer1::TServerContainer1(const infra::TDmDados& dados)
    : impl_(std::make_unique<Impl>(dados, std::nullopt)) {}

TServerContainer1::TServerContainer1(const infra::TDmDados& dados, const remote::Settings& settings)
    : impl_(std::make_unique<Impl>(dados, settings)) {}

// Uses Stop's default 30-second drain.
TServerContainer1::~TServerContainer1() { Stop(); }

void TServerContainer1::Restart(const Ports& ports, const std::string& address) {
  // The old server is stopped with the default drain before make_unique replaces it.
  if (impl_->server) impl_->server->Stop();
  impl_->server = std::make_unique<remote::Server>(impl_->CurrentSettings(), impl_->dispatcher);
  impl_->server->SetRoutes(impl_->Routes());
  // With metrics off, no statistics are attached and the /metrics route is absent.
  if (impl_->dados.settings.metrics) impl_->server->SetCallStats(impl_->stats);
  // Captures the raw Impl pointer, which stays valid as long as impl_ lives.
  impl_->server->SetDatabaseProbe([impl = impl_.get()] { return impl->ProbeDatabase(); });
  impl_->server->Start(address, ports.http, ports.tcp);
}

void TServerContainer1::Stop(std::chrono::milliseconds drain) {
  if (impl_->server) impl_->server->Stop(drain);
}

void TServerContainer1::SetConfiguration(const infra::IniFile* ini) { impl_->ini = ini; }

void TServerContainer1::StartupEnded() { impl_->started = true; }

bool TServerContainer1::Responsive(std::chrono::milliseconds timeout) const {
  return impl_->server && impl_->server->Responsive(timeout);
}

bool TServerContainer1::IsRunning() const { return impl_->server && impl_->server->IsRunning(); }

size_t TServerContainer1::SessionCount() const {
  return impl_->server ? impl_->server->session_count() : 0;
}
uint16_t TServerContainer1::HttpPort() const {
  return impl_->server ? impl_->server->http_port() : 0;
}
uint16_t TServerContainer1::TcpPort() const {
  return impl_->server ? impl_->server->tcp_port() : 0;
}

}  // namespace service
