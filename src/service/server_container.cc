#include "service/server_container.h"

#include "remote/server.h"
#include "server/catalogue.h"

namespace service {

struct TServerContainer1::Impl {
  Impl(const infra::TDmDados& dados, const remote::Settings& settings)
      : server(settings, server::MakeDispatcher(dados)) {}
  remote::Server server;
};

TServerContainer1::TServerContainer1(const infra::TDmDados& dados)
    : TServerContainer1(dados, remote::Settings{}) {}

TServerContainer1::TServerContainer1(const infra::TDmDados& dados,
                                     const remote::Settings& settings)
    : impl_(std::make_unique<Impl>(dados, settings)) {}

TServerContainer1::~TServerContainer1() { Stop(); }

void TServerContainer1::Restart(const Ports& ports, const std::string& address) {
  impl_->server.Stop();
  impl_->server.Start(address, ports.http, ports.tcp);
}

void TServerContainer1::Stop(std::chrono::milliseconds drain) { impl_->server.Stop(drain); }

bool TServerContainer1::IsRunning() const { return impl_->server.IsRunning(); }

size_t TServerContainer1::SessionCount() const { return impl_->server.session_count(); }
uint16_t TServerContainer1::HttpPort() const { return impl_->server.http_port(); }
uint16_t TServerContainer1::TcpPort() const { return impl_->server.tcp_port(); }

}  // namespace service
