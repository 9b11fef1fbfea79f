// The HTTP side of the ratio benchmarks: one remote method called as a device calls it, over
// HTTP on a server of its own, in one session, after a few untimed calls.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "infra/data_module.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace bench {

class HttpRun {
 public:
  HttpRun(std::unique_ptr<infra::TDmDados> dados, std::string target,
          size_t warm_up = remote::Settings{}.worker_threads)
      : dados_(std::move(dados)),
        server_(remote::Settings{}, server::MakeDispatcher(*dados_)),
        target_(std::move(target)) {
    server_.Start("127.0.0.1", 0, 0);
    client_ = std::make_unique<remote::HttpClient>("127.0.0.1", server_.http_port());
    pragma_ = client_->Send("GET", remote::RestTarget("EchoString", {"x"})).pragma;
    for (size_t i = 0; i < warm_up; ++i) Call();
  }
  ~HttpRun() { server_.Stop(); }
  // One call; answers the size of the reply.
  size_t Call() {
    remote::HttpReply reply = client_->Send("GET", target_, {}, pragma_);
    if (reply.status != 200) throw std::runtime_error(reply.body);
    return reply.body.size();
  }

 private:
  std::unique_ptr<infra::TDmDados> dados_;
  remote::Server server_;
  std::string target_;
  std::unique_ptr<remote::HttpClient> client_;
  std::string pragma_;
};

}  // namespace bench
