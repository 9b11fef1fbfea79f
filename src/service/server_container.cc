// Placeholder until the transports land.
#include "service/server_container.h"

namespace service {

struct TServerContainer1::Impl {
  bool running = false;
};

TServerContainer1::TServerContainer1(const infra::TDmDados&) : impl_(std::make_unique<Impl>()) {}
TServerContainer1::~TServerContainer1() { Stop(); }
void TServerContainer1::Restart(const Ports&, const std::string&) { impl_->running = true; }
void TServerContainer1::Stop(std::chrono::milliseconds) { impl_->running = false; }
bool TServerContainer1::IsRunning() const { return impl_->running; }

}  // namespace service
