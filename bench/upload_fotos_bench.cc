// The photo upload against a replay of its writes: ten pictures of 20 KB (products and four
// kinds of supplier attachment) sent through SincronizarFotos (envelope rebuild, upload frame,
// key dispatch, parameter and supplier look-ups, Base64 decoding, folder checks, files, rows, log
// lines), and the same look-ups, sequence values, folders, file writes and inserts run directly
// on the connection in one transaction with the bytes already decoded. The ratio is the server's
// own cost on top of the ERP's and the disk's work.
//
//   BM_FotosOverReplay  both alternated call by call (reported time: the upload's; counters as
//                       in alternate.h: `ratio` is upload over replay). The files of both are
//                       removed after each round, outside the timings.
#include <benchmark/benchmark.h>

#include <boost/json/parse.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alternate.h"
#include "db/connection.h"
#include "demo_workspace.h"
#include "entities/envelope_writer.h"
#include "entities/ut_fotos.h"
#include "media/base64.h"
#include "server/catalogue.h"
#include "server/server_methods.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kPictureBytes = 20 * 1024;

// A demo workspace with its document and image folders in its own folder.
struct Workspace : bench::DemoWorkspace {
  Workspace() {
    for (const char* chave : {"CAMINHO_IMAGEM_PRODUTO", "CAMINHO_DADOS_CLIENTE"}) {
      module->FDConnection->Execute("UPDATE PARAMETRO SET VALOR = '" + Files().string() +
                                    "\\' WHERE CHAVE = '" + chave + "'");
    }
  }
  std::filesystem::path Files() const { return folder / "Arquivos"; }
};

// The pictures: two per kind.
struct Picture {
  std::string kind, code, infixo, tipo, supplier_sql;
};
const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures = [] {
    const Picture kinds[] = {
        {"PRODUTO", "1001", "_Produto_", "", ""},
        {"FORNECE", "803", "_FORNECEDOR_", "F",
         "SELECT CD_FORNECEDOR FROM FORNECEDOR WHERE CD_FORNECEDOR = '803'"},
        {"COLETA_", "801", "_FORNECEDOR_", "C",
         "SELECT FCC.CD_FORNECEDOR FROM COLETA C LEFT JOIN FORNECEDOR_COLETA FCC ON "
         "FCC.CD_COLETA = C.CD_COLETA LEFT JOIN FORNECEDOR FORN ON FCC.CD_FORNECEDOR = "
         "FORN.CD_FORNECEDOR WHERE C.CD_COLETA = '801'"},
        {"ENTRADA", "8801", "_ENTRADA_", "E",
         "SELECT CD_FORNECEDOR FROM ENTRADA_ESTOQUE WHERE NR_ENTRADA = '8801'"},
        {"COPAGAR", "801", "_PAGAR_", "P",
         "SELECT CD_FORNECEDOR FROM CONTAS_PAGAR WHERE NR_CONTA = '801'"},
    };
    std::vector<Picture> out;
    for (const Picture& p : kinds) out.insert(out.end(), {p, p});
    return out;
  }();
  return pictures;
}

std::string Bytes() {
  std::string bytes(kPictureBytes, '\0');
  uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

boost::json::value Envelope(const std::string& bytes) {
  entities::TListaFotos lista;
  for (const Picture& p : Pictures()) {
    lista.FListaFotos.push_back(
        {p.kind + p.code, "5", "10/12/2026 10:00:00", "", media::EncodeBase64Mime(bytes), "", ""});
  }
  std::string text;
  entities::WriteEnvelope(text, lista);
  return boost::json::parse(text);
}

// The writes of the upload, straight on the connection, the bytes already decoded.
void Replay(Workspace& w, const std::string& bytes) {
  db::Connection& c = *w.module->FDConnection;
  db::Transaction transaction(c);
  const std::string files = w.Files().string();
  for (const Picture& p : Pictures()) {
    std::string supplier;
    if (!p.supplier_sql.empty()) supplier = c.Query(p.supplier_sql).Text(0, 0);
    const std::string pasta = c.Query("SELECT * FROM PARAMETRO WHERE CHAVE = " +
                                      std::string(p.tipo.empty() ? "'CAMINHO_IMAGEM_PRODUTO'"
                                                                 : "'CAMINHO_DADOS_CLIENTE'"))
                                  .Text(0, "VALOR");
    const std::string seq =
        c.Query("SELECT SEQ_DADOS_CAD_FORNECEDOR.NEXTVAL QTD FROM DUAL").Text(0, 0);
    const fs::path folder =
        supplier.empty() ? fs::path(files) : fs::path(files) / "Fornecedor" / supplier;
    fs::create_directories(folder);
    const std::string arquivo = seq + p.infixo + p.code + ".jpg";
    std::ofstream(folder / arquivo, std::ios::binary).write(bytes.data(), bytes.size());
    const std::string caminho = pasta + arquivo;
    if (supplier.empty()) {
      c.Execute("INSERT INTO IMAGEM_PRODUTO (NREG, CD_PRODUTO, CD_IMAGEM) VALUES ('" + seq +
                "', '" + p.code + "', '" + caminho + "')");
    } else {
      c.Execute(
          "INSERT INTO DADOS_CADASTRAIS_FORNECEDOR (CD_DADOS_CADASTRAIS_FORNECEDOR, CD_FORNECEDOR, "
          "TIPO, CHAVE, CAMINHO, TIPO_CADASTRO, DT_CADASTRO, CD_OPERADOR, NOME_ANEXO) VALUES ('" +
          seq + "', '" + supplier + "', '" + p.tipo + "', '" + p.code + "', '" + caminho +
          "', 'A', SYSDATE, '5', '" + arquivo + "')");
    }
  }
  transaction.Commit();
}

void BM_FotosOverReplay(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string bytes = Bytes();
  const boost::json::value json = Envelope(bytes);
  Workspace w;
  bench::RatioCounter counter;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!server::Call<bool>(*w.module, "SincronizarFotos", json)) {
      state.SkipWithError("upload failed");
      break;
    }
    auto t1 = Clock::now();
    Replay(w, bytes);
    auto t2 = Clock::now();
    counter.Add(state, t1 - t0, t2 - t1);
    std::error_code ignored;
    fs::remove_all(w.Files(), ignored);
  }
  counter.Report(state);
}
BENCHMARK(BM_FotosOverReplay)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
