// The restaurant's methods called as a tablet calls them: over HTTP, against a server whose
// sessions share one demo ERP file (each call without a session header opens a session of its
// own, with a pooled connection of its own). Tests that write take a private copy first.
#pragma once

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "entities/envelope_writer.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "support/demo_module.h"
#include "support/erp_files.h"

namespace server::restaurante_testing {

namespace json = boost::json;

class RestauranteTest : public testing_util::DemoModuleTest {
 protected:
  void TearDown() override {
    if (server_) server_->Stop();
    server_.reset();
    reader_.reset();
    DemoModuleTest::TearDown();
  }

  // The reply of one call: its "result" array, or the whole reply when it is an error.
  json::value Get(const std::string& method, const std::vector<std::string>& args) {
    std::string target = "/datasnap/rest/TServerMethods1/" + method;
    for (const auto& arg : args) target += "/" + arg;
    return Reply(remote::HttpClient("127.0.0.1", Port()).Send("GET", target).body);
  }
  // POST of one upload: the envelope `body` as its one parameter.
  json::value Post(const std::string& method, const std::string& envelope) {
    const std::string target = "/datasnap/rest/TServerMethods1/%22" + method + "%22";
    return Reply(remote::HttpClient("127.0.0.1", Port())
                     .Send("POST", target, R"({"_parameters":[)" + envelope + "]}")
                     .body);
  }
  // The first value of the "result" array (the list envelope, the boolean, the text).
  static const json::value& First(const json::value& reply) {
    EXPECT_TRUE(reply.as_object().contains("result")) << json::serialize(reply);
    return reply.at("result").at(0);
  }

  // The records of a list envelope, each as its "fields" object (none for JSON null).
  static std::vector<json::object> Records(const json::value& envelope) {
    std::vector<json::object> out;
    if (envelope.is_null()) return out;
    const json::value& list = envelope.at("fields").as_object().begin()->value();
    if (list.is_null()) return out;
    for (const auto& record : list.as_array()) out.push_back(record.at("fields").as_object());
    return out;
  }
  static std::string Text(const json::object& record, std::string_view field) {
    return std::string(record.at(field).as_string());
  }
  // One field of every record, in list order.
  static std::vector<std::string> Column(const json::value& envelope, std::string_view field) {
    std::vector<std::string> out;
    for (const auto& record : Records(envelope)) out.push_back(Text(record, field));
    return out;
  }

  // The first column of the first row, read from the ERP the server uses.
  std::string Scalar(const std::string& sql) {
    if (!reader_) reader_ = db::OpenConnection(dados_->Account());
    return testing_util::Scalar(*reader_, sql);
  }

  // Runs `sql` on the ERP the server uses, outside any call (a state a case starts from).
  void Exec(const std::string& sql) {
    if (!reader_) reader_ = db::OpenConnection(dados_->Account());
    reader_->Execute(sql);
  }

  template <class List>
  static std::string EnvelopeOf(const List& list) {
    std::string text;
    entities::WriteEnvelope(text, list);
    return text;
  }

 private:
  uint16_t Port() {
    if (!server_) {
      server_ = std::make_unique<remote::Server>(remote::Settings{}, MakeDispatcher(*dados_));
      server_->Start("127.0.0.1", 0, 0);
    }
    return server_->http_port();
  }
  static json::value Reply(const std::string& body) { return json::parse(body); }

  std::unique_ptr<remote::Server> server_;
  std::unique_ptr<db::Connection> reader_;
};

}  // namespace server::restaurante_testing
