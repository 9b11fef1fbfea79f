/*
 * Drives a TServerContainer1 built on a TDmDados whose database is a temporary SQLite file.
 * Restart must open both HTTP and TCP and carry the data module's session settings into replies
 * and limits. Stop must leave it not running.
 */
#include "service/server_container.h"

#include <gtest/gtest.h>

#include "infra/data_module.h"
#include "remote/client.h"
#include "support/temp_dir.h"

namespace service {
namespace {

const std::string kEcho = "/datasnap/rest/TServerMethods1/EchoString/abc";

TEST(ServerContainerTest, RestartOpensBothTransportsWithTheDataModuleSettings) {
  testing_util::TempDir dir;
  infra::TDmDados dados(dir.path());
  dados.vDataBase = "sqlite:" + (dir.path() / "erp.db").string();
  // With one session allowed per address, a second GET from the same client exceeds the limit.
  dados.settings.max_sessions_per_address = 1;
  dados.settings.session_idle = std::chrono::milliseconds(5000);
  TServerContainer1 container(dados);
  EXPECT_FALSE(container.IsRunning());

  container.Restart(Ports{}, "127.0.0.1");  // port 0: ephemeral ports
  ASSERT_TRUE(container.IsRunning());
  remote::HttpClient http("127.0.0.1", container.HttpPort());
  remote::HttpReply reply = http.Send("GET", kEcho);
  EXPECT_EQ(reply.body, R"({"result":["abc"]})");
  EXPECT_TRUE(reply.pragma.ends_with(",dssessionexpires=5000")) << reply.pragma;
  EXPECT_EQ(http.Send("GET", kEcho).status, 503);  // the address's session limit of the settings
  EXPECT_EQ(container.SessionCount(), 1u);

  // A restart ends the sessions and listens anew; the TCP transport answers too.
  container.Restart(Ports{}, "127.0.0.1");
  EXPECT_EQ(container.SessionCount(), 0u);
  remote::TcpClient tcp("127.0.0.1", container.TcpPort());
  // The same EchoString method answers over TCP with the same JSON result shape as over HTTP.
  EXPECT_EQ(tcp.Call("EchoString", {"t"}), R"({"result":["t"]})");

  container.Stop(std::chrono::seconds(1));
  EXPECT_FALSE(container.IsRunning());
  // Once stopped, the container reports HTTP port 0 rather than the port it last listened on.
  EXPECT_EQ(container.HttpPort(), 0);
}

}  // namespace
}  // namespace service
