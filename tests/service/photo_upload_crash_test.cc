// The server killed (SIGKILL) while it writes the files of a large photo upload, of each upload
// that writes files, then started again on the same folder: no file is left without its row,
// nothing staged remains, and every file committed before is there as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <boost/json/parse.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "db/connection.h"
#include "entities/envelope_writer.h"
#include "entities/ut_coleta_conferido.h"
#include "entities/ut_fotos.h"
#include "entities/ut_km_informado.h"
#include "entities/ut_logistica.h"
#include "entities/ut_logistica_ausencia.h"
#include "entities/ut_ordem_servico.h"
#include "erp/routines.h"
#include "remote/client.h"
#include "server_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kFoto[] = "/9j/4AAQSkZJRgABAQ==";  // stored as sent
constexpr char kData[] = "10/03/2026 09:00:00";

template <class List>
std::string Body(const List& list) {
  std::string envelope;
  entities::WriteEnvelope(envelope, list);
  return R"({"_parameters":[)" + envelope + "]}";
}

// One upload that writes files: a request of `n` photos, the statement that lists the files its
// rows name (a path or a bare name; only the name after the last "\" is compared), and the mark
// in the names of its files.
struct PhotoKind {
  std::string method;
  std::function<std::string(int)> request;
  std::string rows;
  std::string mark;
};

const PhotoKind kKinds[] = {
    {"SincronizarKM_Informado",
     [](int n) {
       entities::TListaKM_Informado lista;
       lista.FListaKM_Informado.assign(n, {"1", "1", kData, "45310", kFoto});
       return Body(lista);
     },
     "SELECT CAMINHO_IMAGEM FROM CONTROLE_KM_VEICULO", "KM_VEICULO_"},
    {"SincronizarLogistica",
     [](int n) {
       entities::TLogistica entrega;
       entrega.FCd_Logistica = "1";
       entrega.FStatus = "D";
       entrega.FCd_Transportadora = "1";
       entrega.FCd_Retirada = "1";
       entrega.FLogisticaFoto.assign(n, {kFoto, kData, "", "", "E"});
       entities::TListaLogistica lista;
       lista.FListaLogistica = {entrega};
       return Body(lista);
     },
     "SELECT ARQUIVO_FOTO FROM LOGISTICA_FOTO", "Imagem_"},
    {"SincronizarLogisticaAusencia",
     [](int n) {
       entities::TLogistica_Ausencia ausencia;
       ausencia.FCd_Logistica = "1";
       ausencia.FCd_Transportadora = "1";
       ausencia.FDt_Entrega = kData;
       ausencia.FLogistica_Ausencia_foto.assign(n, {kFoto, kData, "", ""});
       entities::TListaLogistica_Ausencia lista;
       lista.FListaLogistica_Ausencia = {ausencia};
       return Body(lista);
     },
     "SELECT ARQUIVO_FOTO FROM LOGISTICA_FOTO", "Ausencia_"},
    {"SincronizarColeta",
     [](int n) {
       entities::TColetaConferido coleta;
       coleta.FCd_Coleta = "801";
       coleta.FTipo = "S";
       coleta.FFotoColetaConferido.assign(n, {kData, kFoto, ""});
       entities::TListaColetaConferido lista;
       lista.FListaColetaConferido = {coleta};
       return Body(lista);
     },
     "SELECT ARQUIVO_FOTO FROM COLETA_FOTO", "Imagem_"},
    {"SincronizarFotos",
     [](int n) {
       entities::TListaFotos lista;
       lista.FListaFotos.assign(n, {"PRODUTO1001", "5", kData, "", kFoto, "", ""});
       return Body(lista);
     },
     "SELECT CD_IMAGEM FROM IMAGEM_PRODUTO", "_Produto_1001"},
    {"SincronizarApropriacao",
     [](int n) {
       entities::TOrdemServico ordem;
       ordem.FNreg = "61051";
       ordem.FCd_Cotacao = "6001";
       entities::TOrdemServicoApropriado& a = ordem.FOrdemServicoApropriado.emplace_back();
       a.FCd_Serv_Apro_Orc = "12";
       a.FCd_Operador = "3";
       for (int i = 0; i < n; ++i) {
         entities::TOrdemServicoFoto& f = ordem.FOrdemServicoFoto.emplace_back();
         f.FImagem = kFoto;
         f.FDataFoto = kData;
       }
       entities::TListaOrdemServico lista;
       lista.FListaOrdemServico = {ordem};
       return Body(lista);
     },
     "SELECT ARQUIVO_FOTO FROM APROPRIACAO_FOTO", "FotosOS_"},
};

std::string BaseName(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// Every picture file below `dir` (the demo's image folders): its path and its bytes.
std::map<fs::path, std::string> Files(const fs::path& dir) {
  std::map<fs::path, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The names of the files the rows of `kind` name.
std::set<std::string> RowFiles(const fs::path& demo, const PhotoKind& kind) {
  erp::EnsureRoutinesRegistered();
  auto erp = db::OpenConnection({"", "", "sqlite:" + (demo / "erp.db").string()});
  const db::ResultSet rows = erp->Query(kind.rows);
  std::set<std::string> names;
  for (size_t r = 0; r < rows.RowCount(); ++r) {
    const std::string name = BaseName(rows.Text(r, size_t{0}));
    if (name.find(kind.mark) != std::string::npos) names.insert(name);
  }
  return names;
}

// The largest journal of a call under way, in bytes.
uintmax_t JournalBytes(const fs::path& staging) {
  uintmax_t largest = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(staging, error)) {
    largest = std::max(largest, entry.file_size(error));
  }
  return largest;
}

TEST(PhotoUploadCrashTest, AKillDuringAPhotoUploadLeavesNoFileWithoutItsRow) {
  for (const PhotoKind& kind : kKinds) {
    SCOPED_TRACE(kind.method);
    testing_util::TempDir dir;
    const fs::path demo = dir.path() / "demo";
    const int port = testing_util::FreePort();
    const std::vector<std::string> args = {"demo", "--dir", demo.string(), "--port",
                                           std::to_string(port)};
    const std::string target = "/datasnap/rest/TServerMethods1/%22" + kind.method + "%22";
    std::map<fs::path, std::string> committed;
    std::atomic<bool> answered{false};
    {
      testing_util::ServerProcess server(args);
      ASSERT_TRUE(server.WaitForOutput("listening on 127.0.0.1", 60s)) << server.output();
      remote::HttpClient client("127.0.0.1", static_cast<uint16_t>(port));
      const remote::HttpReply first = client.Send("POST", target, kind.request(3));
      ASSERT_EQ(first.body, R"({"result":[true]})");
      committed = Files(demo / "Imagens");

      // The large upload, killed once its journal shows files being written.
      std::thread device([&] {
        try {
          remote::HttpClient other("127.0.0.1", static_cast<uint16_t>(port));
          other.Send("POST", target, kind.request(3000));
          answered = true;
        } catch (const std::exception&) {
          // The server went away mid-call.
        }
      });
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      while (JournalBytes(demo / "staging") < 20'000 && !answered &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
      }
      server.Signal(SIGKILL);
      device.join();
    }
    EXPECT_FALSE(answered) << "the upload ended before the kill";

    testing_util::ServerProcess again(args);
    ASSERT_TRUE(again.WaitForOutput("listening on 127.0.0.1", 60s)) << again.output();
    const std::map<fs::path, std::string> after = Files(demo / "Imagens");
    const std::set<std::string> rows = RowFiles(demo, kind);
    std::set<std::string> files;
    for (const auto& [path, bytes] : after) {
      const std::string name = path.filename().string();
      EXPECT_EQ(name.find(".staged-"), std::string::npos) << path;
      if (name.find(kind.mark) != std::string::npos) files.insert(name);
    }
    EXPECT_EQ(files, rows);  // no file without its row, no row without its file
    EXPECT_GE(rows.size(), 3u);
    for (const auto& [path, bytes] : committed) {
      auto it = after.find(path);
      ASSERT_NE(it, after.end()) << path;
      EXPECT_EQ(it->second, bytes) << path;
    }
    EXPECT_TRUE(fs::is_empty(demo / "staging"));
  }
}

}  // namespace
