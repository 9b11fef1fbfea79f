// The server killed (SIGKILL) while several devices upload orders, then started again on the
// same files: every upload it acknowledged is in the ERP whole, and no document is there in part.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <boost/json/parse.hpp>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.h"
#include "erp/routines.h"
#include "remote/client.h"
#include "server/uploads/pedido_builders.h"
#include "server_process.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using server::testing::EnvelopeOf;
using server::testing::Novo;
using server::testing::Produto;
using server::testing::Servico;

constexpr int kDevices = 4;
constexpr size_t kProducts = 5;
const std::string kTarget = "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22";

// One quote of kProducts product lines and one service; `marca` ends its observation.
std::string Quote(const std::string& marca) {
  entities::TPedido pedido = Novo("C");
  pedido.FObservacao = marca;
  pedido.FItensPedido.clear();
  for (size_t i = 0; i < kProducts; ++i) pedido.FItensPedido.push_back(Produto("1001", "1", "10"));
  pedido.FItensPedidoServico = {Servico("1", "1", "50")};
  return R"({"_parameters":[)" + EnvelopeOf({pedido}) + ",0]}";
}

struct Acknowledged {
  std::string marca;
  int64_t codigo;
};

// Uploads quotes one after another until the connection breaks, recording those answered true.
void Device(uint16_t port, int device, std::mutex& mutex, std::vector<Acknowledged>& acked) {
  try {
    remote::HttpClient client("127.0.0.1", port);
    std::string pragma;
    for (int n = 0;; ++n) {
      const std::string marca = "queda-" + std::to_string(device) + "-" + std::to_string(n);
      remote::HttpReply reply = client.Send("POST", kTarget, Quote(marca), pragma);
      pragma = reply.pragma;
      const boost::json::value answer = boost::json::parse(reply.body);
      const boost::json::array& result = answer.at("result").as_array();
      if (result.at(0).as_bool()) {
        std::lock_guard lock(mutex);
        acked.push_back({marca, result.at(1).to_number<int64_t>()});
      }
    }
  } catch (const std::exception&) {
    // The server went away mid-call: that upload was never acknowledged.
  }
}

size_t Count(std::vector<Acknowledged>& acked, std::mutex& mutex) {
  std::lock_guard lock(mutex);
  return acked.size();
}

TEST(UploadCrashTest, AcknowledgedUploadsSurviveAKillWholeAndNoneIsHalfWritten) {
  testing_util::TempDir dir;
  const std::filesystem::path demo = dir.path() / "demo";
  const int port = testing_util::FreePort();
  const std::vector<std::string> args = {"demo", "--dir", demo.string(), "--port",
                                         std::to_string(port)};
  std::mutex mutex;
  std::vector<Acknowledged> acked;
  {
    testing_util::ServerProcess server(args);
    ASSERT_TRUE(server.WaitForOutput("listening on 127.0.0.1", 60s)) << server.output();
    std::vector<std::thread> devices;
    for (int d = 0; d < kDevices; ++d) {
      devices.emplace_back(Device, port, d, std::ref(mutex), std::ref(acked));
    }
    // Killed while every device has an upload under way.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (Count(acked, mutex) < 40 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    server.Signal(SIGKILL);
    for (std::thread& device : devices) device.join();
  }
  ASSERT_GE(acked.size(), 10u) << "too few uploads before the kill";

  testing_util::ServerProcess again(args);
  ASSERT_TRUE(again.WaitForOutput("listening on 127.0.0.1", 60s)) << again.output();

  erp::EnsureRoutinesRegistered();
  auto erp = db::OpenConnection({"", "", "sqlite:" + (demo / "erp.db").string()});
  auto scalar = [&](const std::string& sql) {
    const db::ResultSet rows = erp->Query(sql);
    return rows.Empty() ? std::string("<no row>") : rows.Text(0, 0);
  };
  int64_t highest = 0;
  for (const Acknowledged& a : acked) {
    SCOPED_TRACE(a.marca);
    EXPECT_EQ(
        scalar("SELECT OBSERVACAO FROM COTACAO WHERE CD_COTACAO = " + std::to_string(a.codigo)),
        "Cotação realizada pelo ORVA Mobile - " + a.marca);
    highest = std::max(highest, a.codigo);
  }
  // Every quote of the run, acknowledged or not, is whole: its lines, service and instalments.
  const db::ResultSet documents = erp->Query(
      "SELECT C.CD_COTACAO, "
      "(SELECT COUNT(*) FROM PECAS_COTACAO P WHERE P.CD_COTACAO = C.CD_COTACAO) || '/' || "
      "(SELECT COUNT(*) FROM SERVICOS_COTACAO S WHERE S.CD_COTACAO = C.CD_COTACAO) || '/' || "
      "(SELECT COUNT(*) FROM VENCIMENTO V WHERE V.CHAVE = C.CD_COTACAO AND "
      "V.TIPO_DOCUMENTO = 'C') || '/' || C.VL_TOTAL_PECAS PARTES "
      "FROM COTACAO C WHERE C.OBSERVACAO LIKE '% - queda-%'");
  EXPECT_GE(documents.rows.size(), acked.size());
  for (size_t i = 0; i < documents.rows.size(); ++i) {
    EXPECT_EQ(documents.Text(i, "PARTES"), "5/1/3/50") << documents.Text(i, 0);
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM PECAS_COTACAO P WHERE NOT EXISTS "
                   "(SELECT 1 FROM COTACAO C WHERE C.CD_COTACAO = P.CD_COTACAO)"),
            "0");

  // The restarted server goes on numbering after every acknowledged document.
  remote::HttpClient client("127.0.0.1", static_cast<uint16_t>(port));
  remote::HttpReply reply = client.Send("POST", kTarget, Quote("depois"));
  const boost::json::value answer = boost::json::parse(reply.body);
  const boost::json::array& result = answer.at("result").as_array();
  ASSERT_TRUE(result.at(0).as_bool()) << reply.body;
  EXPECT_GT(result.at(1).to_number<int64_t>(), highest);
}

}  // namespace
