// A finished delivery sent through SincronizarLogistica against a replay of its writes. The
// delivery (1 of the demo company) has three items, one delivered in part (so a rest withdrawal
// with its delivery and item is written), a signature and two photos of about 60 kB each.
//
//   BM_LogisticaUploadOverReplay  per iteration, on two fresh copies of the demo ERP (made
//                                 untimed): the upload (envelope rebuild, upload frame, log
//                                 lines, one transaction, three image files) and the same
//                                 statements and files written straight on a connection in one
//                                 transaction. The reported time is the upload's; the counters
//                                 are alternate.h's (`ratio`, the figure to judge).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <boost/json/parse.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "alternate.h"
#include "db/connection.h"
#include "entities/envelope_writer.h"
#include "entities/ut_logistica.h"
#include "erp/demo_database.h"
#include "erp/routines.h"
#include "infra/allocator.h"
#include "infra/data_module.h"
#include "media/base64.h"
#include "server/catalogue.h"
#include "server/server_methods.h"

namespace {

namespace fs = std::filesystem;

// Builds the demo database once per process in a folder named after the process id, clearing
// anything already at that path first. Each Workspace copies this file instead of building the
// demo again.
const fs::path& DemoTemplate() {
  static const fs::path path = [] {
    const fs::path folder =
        fs::temp_directory_path() / ("upload_logistica_bench_" + std::to_string(getpid()));
    fs::remove_all(folder);
    erp::EnsureDemoDatabase(folder / "erp.db");
    return folder / "erp.db";
  }();
  return path;
}

// A module on its own copy of the demo ERP, its images under its own folder.
struct Workspace {
  Workspace() {
    erp::EnsureRoutinesRegistered();
    std::string pattern = (fs::temp_directory_path() / "upload_logistica_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    folder = pattern;
    erp::CopyDatabase(DemoTemplate(), folder / "erp.db");
    dados = std::make_unique<infra::TDmDados>(folder);
    dados->vDataBase = "sqlite:" + (folder / "erp.db").string();
    module = std::make_unique<server::TServerMethods1>(*dados);
    module->DSServerModuleCreate();
    // The image parameter is pointed at this workspace's own Imagens folder, with a backslash
    // separator, after the module has been created.
    module->FDConnection->Execute("UPDATE PARAMETRO SET VALOR = '" + folder.string() +
                                  "\\Imagens' WHERE CHAVE = 'CAMINHO_IMAGEM'");
  }
  // The module is released before dados, and the folder removal reports errors through the
  // error_code instead of throwing.
  ~Workspace() {
    module.reset();
    dados.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
  std::unique_ptr<infra::TDmDados> dados;
  std::unique_ptr<server::TServerMethods1> module;
};

// 60000 bytes from a fixed pattern are Base64-encoded to 80000 characters. The same text serves as
// the signature and both photos.
std::string Image() {
  std::string bytes(60000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
  return media::EncodeBase64(bytes);
}

entities::TListaLogistica Entrega(const std::string& image) {
  entities::TLogistica l;
  l.FCd_Logistica = "1";
  l.FStatus = "F";
  l.FCd_Transportadora = "1";
  l.FCd_Retirada = "1";
  l.FLatitude = "-22,9";
  l.FLongitude = "-47,06";
  l.FObs_Entrega = "Recebido";
  l.FAssinatura_Romaneio = "Ricardo Mendes";
  l.FAssinatura_Imagem = image;
  l.FDt_Entrega = "10/03/2026 14:30:00";
  // Each row is NREG_ITENS, NREG_CONFERENCIA, product and delivered quantity. With originals 2, 10
  // and 4, only the second row (7 of 10) falls short, by 3.
  const char* items[][4] = {
      {"50011", "1", "1001", "2"}, {"50012", "2", "1005", "7"}, {"50013", "3", "1010", "4"}};
  const char* originals[] = {"2", "10", "4"};
  for (size_t i = 0; i < 3; ++i) {
    entities::TItensLogistica item;
    item.FNreg_Itens = items[i][0];
    item.FNreg_Conferencia = items[i][1];
    item.FCd_Produto = items[i][2];
    item.FQuantidade = items[i][3];
    item.FQuantidade_Original = originals[i];
    l.FItensLogistica.push_back(item);
  }
  for (int f = 0; f < 2; ++f) {
    l.FLogisticaFoto.push_back({image, "10/03/2026 14:31:00", "-22,9", "-47,06", "E"});
  }
  entities::TListaLogistica lista;
  lista.FListaLogistica = {l};
  return lista;
}

// Creates the parent folders first, then writes the bytes DecodeFile returns for the Base64 text.
void WriteFile(const fs::path& path, const std::string& base64) {
  fs::create_directories(path.parent_path());
  const std::string bytes = server::DecodeFile(base64);
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What the upload writes, straight on the connection.
void Replay(Workspace& w, const std::string& image) {
  db::Connection& c = *w.module->FDConnection;
  const fs::path base = w.folder / "Imagens" / "Logistica";
  db::Transaction transaction(c);
  // These three reads are sent only for their cost; their results are not used.
  c.Query("SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'AO_UTILIZA_CONTROLE_ROMANEIO'");
  c.Query("SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM'");
  c.Query("SELECT * FROM RETIRADA_PEDIDO WHERE NREG = 1");
  // The new withdrawal's number comes from the module's ProximoCodigo and is spliced unquoted into
  // the insert.
  const std::string nova = w.module->ProximoCodigo("SEQ_RETIRADA_PEDIDO");
  c.Execute(
      "INSERT INTO RETIRADA_PEDIDO (NREG, CD_CLIENTE, CD_CLIENTE_AUTORIZADO, CHAVE, SEQUENCIA, "
      "TIPO, NO_CLIENTE, CPF, RG, DATA_CADASTRO, CD_DOCUMENTO, SOLICITACAO_COLETA, PESSOA, "
      "CD_OPERADOR, CD_TRANSPORTADORA) VALUES (" +
      nova +
      ", 101, 101, 5001, 0, 'V', 'Ricardo Mendes', '321.654.987-00', NULL, SYSDATE, NULL, NULL, "
      "'J', 2, 1)");
  // Looks up the LOGISTICA row that refers to the new withdrawal, so it must follow the insert.
  // Its CD_LOGISTICA receives the 3 undelivered units of 1005.
  const std::string resto =
      c.Query("SELECT * FROM LOGISTICA WHERE CD_RETIRADA = " + nova).Text(0, "CD_LOGISTICA");
  c.Execute(
      "INSERT INTO ITENS_LOGISTICA (CD_LOGISTICA, CD_ITEM, QTD, NREG_ITENS, "
      "NREG_CONFERENCIA) VALUES (" +
      resto + ", '1005', 3, 50012, 2)");
  // The original delivery's line for 1005 is cut to the 7 units delivered.
  c.Execute(
      "UPDATE ITENS_LOGISTICA SET QTD = 7 WHERE CD_LOGISTICA = 1 AND CD_ITEM = '1005' AND "
      "NREG_ITENS = 50012");
  c.Execute(
      "UPDATE LOGISTICA SET STATUS = 'F', DT_FINALIZACAO = SYSDATE, ASSINATURA_ROMANEIO = "
      "UPPER('Ricardo Mendes'), DT_ENTREGA = TO_DATE('10/03/2026 14:30:00','DD/MM/YYYY "
      "HH24:MI:SS'), OBS_VALIDACAO = 'Recebido', LATITUDE = '-22,9', LONGITUDE = '-47,06' WHERE "
      "CD_LOGISTICA = '1'");
  // Each delivered quantity is written again per item, including the unchanged 2 and 4.
  for (const char* item : {"'2' WHERE CD_LOGISTICA = '1' AND NREG_ITENS = '50011' AND "
                           "NREG_CONFERENCIA = '1'",
                           "'7' WHERE CD_LOGISTICA = '1' AND NREG_ITENS = '50012' AND "
                           "NREG_CONFERENCIA = '2'",
                           "'4' WHERE CD_LOGISTICA = '1' AND NREG_ITENS = '50013' AND "
                           "NREG_CONFERENCIA = '3'"}) {
    c.Execute(std::string("UPDATE ITENS_LOGISTICA SET QTD = ") + item);
  }
  // The signature is decoded and written inside the open transaction, so the file work is timed
  // along with the statements.
  WriteFile(base / "Assinatura" / "Assinatura_1.jpg", image);
  c.Execute("UPDATE LOGISTICA SET IMAGEM_ASSINATURA = 'Assinatura_1.jpg' WHERE CD_LOGISTICA = 1");
  for (int f = 0; f < 2; ++f) {
    // Each photo file is named by its sequence value, and the same value is the key of its row.
    const std::string seq = w.module->ProximoCodigo("SEQ_LOGISTICA_FOTO");
    WriteFile(base / "Fotos" / ("Imagem_" + seq + ".jpg"), image);
    c.Execute(
        "INSERT INTO LOGISTICA_FOTO (CD_LOGISTICA_FOTO, CD_LOGISTICA, CD_TRANSPORTADORA, DT_FOTO, "
        "ARQUIVO_FOTO, LATITUDE, LONGITUDE, TIPO_FOTO) VALUES ('" +
        seq + "', '1', '1', TO_DATE('10/03/2026 14:31:00','DD/MM/YYYY HH24:MI:SS'), 'Imagem_" +
        seq + ".jpg', '-22,9', '-47,06', 'E')");
  }
  transaction.Commit();
}

void BM_LogisticaUploadOverReplay(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string image = Image();
  std::string text;
  entities::WriteEnvelope(text, Entrega(image));
  const boost::json::value json = boost::json::parse(text);
  bench::RatioCounter counter;
  for (auto _ : state) {
    // Two fresh workspaces are made before t0, so copying the template is not timed. The upload
    // runs on a and the replay on b, and both are destroyed at the end of the iteration, outside
    // the timed spans.
    auto a = std::make_unique<Workspace>();
    auto b = std::make_unique<Workspace>();
    const auto t0 = Clock::now();
    // A failed upload marks the run and leaves the loop without replaying.
    if (!server::Call<bool>(*a->module, "SincronizarLogistica", json)) {
      state.SkipWithError("upload failed");
      break;
    }
    const auto t1 = Clock::now();
    Replay(*b, image);
    const auto t2 = Clock::now();
    // The upload's and the replay's durations go to the counter, which reports them after the
    // loop.
    counter.Add(state, t1 - t0, t2 - t1);
  }
  counter.Report(state);
}
BENCHMARK(BM_LogisticaUploadOverReplay)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

// The allocator is tuned before the benchmark library initialises. Unrecognised arguments make the
// program return 1 before any benchmark runs.
int main(int argc, char** argv) {
  infra::TuneAllocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
