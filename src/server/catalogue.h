// The remote interface: the table of TServerMethods1's callable methods, handed to the
// transports as a remote::Dispatcher.
#pragma once

#include <memory>

#include "remote/dispatcher.h"

namespace infra {
class TDmDados;
}

namespace server {

// `dados` must outlive the dispatcher and every session it creates. Each session's object is a
// TServerMethods1 whose creation handler has run.
std::shared_ptr<const remote::Dispatcher> MakeDispatcher(const infra::TDmDados& dados);

}  // namespace server
