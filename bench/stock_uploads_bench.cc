// The serial-number check, mirror, inventory and purchase uploads against the writes they cause:
// each upload sent through its method (envelope rebuild, upload frame, log lines, one
// transaction), and the same statements and procedure calls replayed directly on the connection
// in one transaction. Both sides run alternately, call by call, on one generated ERP; each call
// takes documents of its own, so neither side finds the other's work done.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <boost/json/parse.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alternate.h"
#include "db/connection.h"
#include "entities/envelope_writer.h"
#include "entities/ut_compra.h"
#include "entities/ut_espelho_preenchido.h"
#include "entities/ut_inventario_conferido.h"
#include "entities/ut_sincroniza_conf_saida.h"
#include "erp/demo_database.h"
#include "erp/routines.h"
#include "infra/data_module.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "server/statement_text.h"

namespace {

namespace fs = std::filesystem;

// Block counts from here for both the serial-check codes and the mirror's entry numbers, so the
// two benchmarks draw on one range of generated documents, kPerCall at a time.
constexpr int64_t kFirstCheck = 5000000;  // the generator's first serial check and receipt
// Espelho wraps its product codes into the 500 products the workspace generates from here.
// Contagem and Compras use only the first 50.
constexpr int64_t kFirstProduct = 100000;
constexpr int64_t kFirstInventory = 1000;  // the generator's first open inventory
constexpr int64_t kPerCall = 10;           // documents (or counted products, requests) per call
// This is the number of serial checks the generator is asked for. kCalls is derived from it.
constexpr int64_t kChecks = 4000;

// A module on a generated ERP with enough serial checks and receipts for every call.
struct Workspace {
  // Registers the ERP routines and generates the database in a fresh temporary folder. It then
  // points the data module at that file through a sqlite: connection string before
  // DSServerModuleCreate runs.
  Workspace() {
    erp::EnsureRoutinesRegistered();
    std::string pattern = (fs::temp_directory_path() / "stock_uploads_bench_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the created folder's name afterwards.
    // A null return throws before anything is generated.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    folder = pattern;
    erp::GeneratorSizes sizes;
    sizes.customers = 10;
    sizes.products = 500;
    sizes.documents = 10;
    sizes.stock_checks = kChecks;
    erp::GenerateDatabase(folder / "erp.db", sizes);
    dados = std::make_unique<infra::TDmDados>(folder);
    dados->vDataBase = "sqlite:" + (folder / "erp.db").string();
    module = std::make_unique<server::TServerMethods1>(*dados);
    module->DSServerModuleCreate();
  }
  // The server module is built from *dados, so it is released first. The folder is removed with an
  // error_code, so a failed removal does not throw from the destructor.
  ~Workspace() {
    module.reset();
    dados.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // The upload and the replay both run on this one connection of one ERP, which is why each side
  // needs documents of its own.
  db::Connection& connection() { return *module->FDConnection; }
  fs::path folder;
  std::unique_ptr<infra::TDmDados> dados;
  std::unique_ptr<server::TServerMethods1> module;
};

// The envelope a device sends (written before the timed calls: that is the device's work).
template <class List>
std::string Envelope(const List& lista) {
  std::string text;
  entities::WriteEnvelope(text, lista);
  return text;
}

using server::q;

// The documents of call `call`: the upload side takes even blocks, the replay side odd ones.
int64_t Block(int64_t call, bool replay) { return kFirstCheck + (call * 2 + replay) * kPerCall; }

// --- Serial check ---

entities::TListaSincronizaConfSaida Conferencia(int64_t first) {
  entities::TListaSincronizaConfSaida lista;
  // Each of the kPerCall checks gets one item whose NREG is the check's own code, carrying four
  // serials GS<code>-0 to GS<code>-3. For first = 5000020 the codes run from 5000020 to 5000029.
  for (int64_t q = first; q < first + kPerCall; ++q) {
    entities::TSincronizaConfSaidaCotacao c;
    c.FCd_Cotacao = std::to_string(q);
    c.FCd_Operador = "3";
    entities::TSincronizaConfSaidaProduto item;
    item.FNreg = c.FCd_Cotacao;
    item.FSequencia = "1";
    for (int u = 0; u < 4; ++u)
      item.FNumerosSerie.push_back({"GS" + c.FCd_Cotacao + "-" + std::to_string(u)});
    c.FItensCotacao = {item};
    lista.FListaSincronizaConfSaida.push_back(c);
  }
  return lista;
}

// For each serial, this looks up the check's ID and the item's stock and finds the active serial
// row matching both. It then calls the procedure with that row's columns; serials with no matching
// row are skipped. After an item's serials, an aggregate over its serial rows rewrites the item's
// quantity, weight and total.
void ReplayConferencia(db::Connection& c, const entities::TListaSincronizaConfSaida& lista) {
  // The procedure is prepared once, before the transaction opens. Its parameters are overwritten
  // for every serial before each Execute.
  auto sp = c.PrepareProcedure("PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE");
  db::Transaction transaction(c);
  for (const auto& cot : lista.FListaSincronizaConfSaida) {
    const std::string id =
        c.Query("SELECT ID FROM COTACAO_NEW WHERE CD_COTACAO = " + q(cot.FCd_Cotacao)).Text(0, 0);
    for (const auto& item : cot.FItensCotacao) {
      const std::string estoque =
          c.Query("SELECT CD_ESTOQUE FROM PECAS_COTACAO_NEW WHERE NREG = " + q(item.FNreg))
              .Text(0, 0);
      for (const auto& s : item.FNumerosSerie) {
        const db::ResultSet n = c.Query(
            "SELECT * FROM NUMERO_DE_SERIE N WHERE N.CD_NUMERO_SERIE = " + q(s.FCd_Numero_serie) +
            " AND N.ATIVO = 'S' AND N.ID = " + q(id) + " AND N.CD_ESTOQUE = " + q(estoque));
        if (n.Empty()) continue;
        const char* columns[] = {"NREG",
                                 "ID",
                                 "CD_ESTOQUE",
                                 "CD_CLIENTE",
                                 "CHAVE",
                                 "SEQUENCIA",
                                 "TIPO",
                                 "NR_LOTE",
                                 "NREG_CONF",
                                 "CD_ITENS_PROD",
                                 "NREG_ENDERECAMENTO",
                                 "NREG_ENDERECAMENTO_SAIDA"};
        // The procedure's positions of those columns.
        const size_t positions[] = {0, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13};
        // columns[i] goes to parameter positions[i]: NREG to 0, ID to 2, CHAVE to 5 and NR_LOTE to
        // 9. Positions 1, 8 and 14 to 17 are filled below from the check itself, which completes
        // parameters 0 to 17.
        for (size_t i = 0; i < std::size(columns); ++i) {
          sp->Set(positions[i], db::Value(n.Text(0, columns[i])));
        }
        sp->Set(1, db::Value(std::string("S")));
        sp->Set(8, db::Value(cot.FCd_Operador));
        sp->Set(14, db::Value(cot.FCd_Operador));
        sp->Set(15, db::Value(item.FNreg));
        sp->Set(16, db::Value(item.FSequencia));
        sp->Set(17, db::Value("Saída pelo Controle de Serviço Nr: " + cot.FCd_Cotacao));
        sp->Execute();
      }
      // Sums over the item's serial rows linked through CHAVE_DEST_CTL and SEQ_DEST_CTL, joined to
      // CSV_BOBINA by lot. The QTD, PESO and VL_TOTAL it returns are written back by the UPDATE
      // that follows.
      const db::ResultSet r = c.Query(
          "SELECT NVL(SUM(N.PESO),0) PESO, COUNT(*) QTD, CASE WHEN SUM(NVL(CB.PESO,0)) > 0 THEN "
          "NVL(SUM(NVL(CB.VALOR,0) * NVL(CB.PESO,0)),0) ELSE NVL(SUM(NVL(PC.VL_TOTAL,0) / "
          "NVL(QUANTIDADE,0)),0) END VL_TOTAL FROM PECAS_COTACAO_NEW PC, PRODUTO P, "
          "NUMERO_DE_SERIE N, CSV_BOBINA CB WHERE PC.CD_PRODUTO = P.CD_PRODUTO AND "
          "P.AO_CONTROLA_NUMERO_DE_SERIE = 'S' AND PC.NREG = " +
          q(item.FNreg) +
          " AND N.CHAVE_DEST_CTL = PC.NREG AND SEQ_DEST_CTL = PC.CD_SEQUENCIA AND "
          "N.CD_NUMERO_SERIE = CB.LOTE_PI(+)");
      c.Execute("UPDATE PECAS_COTACAO_NEW SET QUANTIDADE = " + q(r.Text(0, "QTD")) +
                ", PESO_TOTAL = " + q(r.Text(0, "PESO")) +
                ", VL_TOTAL = " + q(r.Text(0, "VL_TOTAL")) + " WHERE NREG = " + q(item.FNreg));
    }
  }
  // The whole list commits at once, so a throw anywhere in the loops leaves none of this call's
  // writes in place.
  transaction.Commit();
}

// --- Mirror ---

entities::TListaEspelho_Preenchido Espelho(int64_t first) {
  entities::TListaEspelho_Preenchido lista;
  // Entries take the numbers first to first + kPerCall - 1. Each has three lines with NREG e*3 +
  // l: the first line asks for an automatic lot and the second carries a validity date. Entry
  // 5000010's lines are 15000030 to 15000032.
  for (int64_t e = first; e < first + kPerCall; ++e) {
    entities::TEspelho_Preenchido entrada{std::to_string(e), "13/12/2026 10:00:00", {}};
    for (int64_t l = 0; l < 3; ++l) {
      const std::string produto = std::to_string(kFirstProduct + ((e - kFirstCheck) * 3 + l) % 500);
      entities::TItensEspelho_Preenchido item{
          std::to_string(e * 3 + l), "10", produto, l == 0 ? "S" : "N", {}};
      item.FItensEspelho_Lote = {{"LT" + std::to_string(e), "10", l == 1 ? "31/12/2027" : ""}};
      entrada.FItensEspelho_Preenchido.push_back(item);
    }
    lista.FListaEspelho_Preenchido.push_back(entrada);
  }
  return lista;
}

// Starts from the MASCARA_LOTE parameter and applies each mask in SIGLA order, replacing its SIGLA
// in the running text with the value its FORMULA returns. Each REPLACE sees the previous ones'
// results, so the order counts. With no mask rows the parameter comes back unchanged.
std::string ReplayLote(db::Connection& c, const std::string& produto) {
  std::string lote =
      c.Query("SELECT * FROM PARAMETRO WHERE CHAVE = 'MASCARA_LOTE'").Text(0, "VALOR");
  const db::ResultSet mascaras = c.Query("SELECT * FROM LOTE_MASCARA ORDER BY SIGLA");
  for (size_t i = 0; i < mascaras.RowCount(); ++i) {
    const std::string formula = mascaras.Text(i, "FORMULA");
    db::Binds binds;
    // A formula containing a colon gets the product as its one unnamed bind; any other formula
    // runs without binds.
    if (formula.find(':') != std::string::npos) binds.push_back({"", db::Value(produto)});
    // The first column of the formula's first row is the text that replaces this mask's SIGLA.
    const std::string valor = c.QueryReadOnly(formula, binds).Text(0, 0);
    lote = c.Query("SELECT REPLACE(:STRING,:OLD,:NEW) LOTE FROM DUAL",
                   {{"STRING", db::Value(lote)},
                    {"OLD", db::Value(mascaras.Text(i, "SIGLA"))},
                    {"NEW", db::Value(valor)}})
               .Text(0, 0);
  }
  return lote;
}

void ReplayEspelho(db::Connection& c, const entities::TListaEspelho_Preenchido& lista) {
  db::Transaction transaction(c);
  for (const auto& entrada : lista.FListaEspelho_Preenchido) {
    for (const auto& item : entrada.FItensEspelho_Preenchido) {
      c.Execute("UPDATE ITENS_ENTRADA_ESTOQUE SET QTD_ESPELHO = " + q(item.FQtd_Produto) +
                " WHERE NREG = " + q(item.FNreg));
      for (const auto& lote : item.FItensEspelho_Lote) {
        // An automatic lot is computed by ReplayLote for every lot row and stored with
        // LOTE_ORIGINAL NULL. Otherwise the device's lot fills both NR_LOTE and LOTE_ORIGINAL.
        const bool automatico = item.FLote_Automatico == "S";
        const std::string nr = q(automatico ? ReplayLote(c, item.FCd_Produto) : lote.FLote);
        // DT_VALIDADE and its TO_DATE value are added together only when a date was sent, so the
        // column list and the value list keep the same length.
        const bool validade = !lote.FDt_Validade.empty();
        c.Execute(
            std::string("INSERT INTO LOTE_PRODUTO (CHAVE, NR_LOTE, LOTE_ORIGINAL, CD_PRODUTO, "
                        "QUANTIDADE, TIPO, TIPO_MOV, DATA, ") +
            (validade ? "DT_VALIDADE, " : "") + "ID) VALUES (" + q(entrada.FNr_Entrada) + ", " +
            nr + ", " + (automatico ? "NULL" : nr) + ", " + q(item.FCd_Produto) + ", " +
            q(lote.FQuantidade) + ", 'E', 'E', " + server::D(entrada.FData) + ", " +
            (validade ? "TO_DATE(" + q(lote.FDt_Validade) + ",'DD/MM/YYYY'), " : "") +
            "(SELECT S.ID FROM ENTRADA_ESTOQUE E, ESTOQUE S WHERE E.NR_ENTRADA = " +
            q(entrada.FNr_Entrada) + " AND E.CD_ESTOQUE = S.CD_ESTOQUE))");
      }
    }
  }
  transaction.Commit();
}

// --- Inventory count and purchase requests ---

// The generator's two open inventories (1000 and 1001, a line per product): the upload side
// counts the first, the replay side the second, each call a new quantity, so every line written
// is a real change.
entities::TListaInventario_conferido Contagem(int64_t call, bool replay) {
  entities::TListaInventario_conferido lista;
  // Fifty products from kFirstProduct. The quantity 900 + call % 50 differs between consecutive
  // calls: call 49 gives 949 and call 50 gives 900.
  for (int64_t p = 0; p < kPerCall * 5; ++p) {
    lista.FListaInventario_conferido.push_back(
        {.FNreg = "",
         .FQuantidade = std::to_string(900 + call % 50),
         .FCd_Produto = std::to_string(kFirstProduct + p),
         .FNr_Inventario = std::to_string(kFirstInventory + replay)});
  }
  return lista;
}

void ReplayContagem(db::Connection& c, const entities::TListaInventario_conferido& lista) {
  db::Transaction transaction(c);
  for (const auto& i : lista.FListaInventario_conferido) {
    // Lines are matched by product and inventory number. Contagem leaves FNreg empty.
    c.Execute("UPDATE ITENS_INVENTARIO_ESTOQUE SET QTD_CONTADA = " + q(i.FQuantidade) +
              ", QTD_CONFERIDA = " + q(i.FQuantidade) +
              ", DT_MOBILE = SYSDATE WHERE CD_PRODUTO = " + q(i.FCd_Produto) +
              " AND NR_INVENTARIO = " + q(i.FNr_Inventario));
  }
  transaction.Commit();
}

// Ten requests of five lines each. Request r asks for products kFirstProduct + 5r to 5r + 4, so
// together they cover 100000 to 100049. The third value of each line alternates 1 and 2. Every
// call builds the same list.
entities::TListaCompra Compras() {
  entities::TListaCompra lista;
  for (int64_t r = 0; r < kPerCall; ++r) {
    entities::TCompra compra{"13/12/2026 09:00:00", "5", "Reposição", {}};
    for (int64_t i = 0; i < 5; ++i) {
      compra.FItensCompra.push_back(
          {std::to_string(kFirstProduct + r * 5 + i), "10", std::to_string(1 + i % 2)});
    }
    lista.FListaCompra.push_back(compra);
  }
  return lista;
}

void ReplayCompras(db::Connection& c, const entities::TListaCompra& lista) {
  db::Transaction transaction(c);
  for (const auto& compra : lista.FListaCompra) {
    // Each request's number comes from the sequence and is also used as NR_PROCESSO and as every
    // line's NR_SOLICITACAO.
    const std::string n =
        c.Query("SELECT SEQ_SOLICITACAO_COMPRAS.NEXTVAL QTD FROM DUAL").Text(0, 0);
    c.Execute(
        "INSERT INTO SOLICITACAO_COMPRA (NR_SOLICITACAO, DATA_SOLICITACAO, NR_PROCESSO, "
        "SITUACAO, CD_OPERADOR, OBSERVACAO, AO_MOBILE) VALUES (" +
        q(n) + ", " + server::D(compra.FData) + ", " + q(n) + ", 'A', " + q(compra.FCd_Operador) +
        ", " + q(compra.FObservacao) + ", 'S')");
    for (const auto& item : compra.FItensCompra) {
      c.Execute(
          "INSERT INTO ITENS_SOLICITACAO_COMPRA (NR_SOLICITACAO, CD_PRODUTO, QTD_SOLICITADA, "
          "NR_PROCESSO, AO_ALTERADO, CD_ESTOQUE, NREG, QTD_ULTIMA_COMPRA) VALUES (" +
          q(n) + ", " + q(item.FCd_Produto) + ", " + q(item.FQtd_Solicitada) + ", " + q(n) +
          ", 'S', " + q(item.FCd_Estoque) +
          ", SEQ_ITENS_SOL_COMPRA.NEXTVAL, PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA(" +
          q(item.FCd_Produto) + "))");
    }
    // Reads back the request's own lines grouped by CD_ESTOQUE, so one SOLICITACAO_COMPRA_ESTOQUE
    // row is written per distinct stock among them.
    const db::ResultSet estoques =
        c.Query("SELECT CD_ESTOQUE FROM ITENS_SOLICITACAO_COMPRA WHERE NR_SOLICITACAO = " + q(n) +
                " GROUP BY CD_ESTOQUE");
    for (size_t r = 0; r < estoques.RowCount(); ++r) {
      c.Execute("INSERT INTO SOLICITACAO_COMPRA_ESTOQUE (NR_SOLICITACAO, CD_ESTOQUE) VALUES (" +
                q(n) + ", " + q(estoques.Text(r, 0)) + ")");
    }
  }
  transaction.Commit();
}

// Runs the upload of call k's envelope `envelope(k)` (parsed, then sent through the module's
// method `upload`, as the transport does) and `replay` (on the connection) alternately; call k
// of each side gets its own documents. A failing upload stops the benchmark.
void Run(benchmark::State& state, const std::function<std::string(int64_t)>& envelope,
         const std::function<bool(Workspace&, const boost::json::value&)>& upload,
         const std::function<void(db::Connection&, int64_t)>& replay) {
  // One ERP serves all four benchmarks through this function, so each benchmark sees the rows
  // earlier ones wrote. Block's offsets and Contagem's two inventories keep the sides apart.
  static Workspace* workspace = new Workspace();  // generated once for the whole binary
  std::vector<std::string> envelopes;
  // Envelopes for max_iterations calls are written before any call runs. The upload indexes them
  // with at(), so a call beyond that count throws instead of reading past the end.
  for (int64_t k = 0; k < static_cast<int64_t>(state.max_iterations); ++k) {
    envelopes.push_back(envelope(k));
  }
  size_t call = 0;
  int64_t replayed = 0;
  bool failed = false;
  bench::Alternate(
      state,
      [&] {
        // The parse belongs to the upload side. A false return marks the run failed, but the
        // alternation carries on.
        if (!upload(*workspace, boost::json::parse(envelopes.at(call++)))) failed = true;
      },
      [&] { replay(workspace->connection(), replayed++); });
  if (failed) state.SkipWithError("upload failed");
  // EndCall runs once here, after both sides' calls have finished.
  workspace->module->EndCall();
}

void BM_SincronizarCotacao_new(benchmark::State& state) {
  // Because offset is static, a repeated run of this benchmark starts its blocks after the
  // previous run's documents instead of reusing them.
  static int64_t offset = 0;  // later runs of the benchmark take later documents
  Run(
      state, [](int64_t k) { return Envelope(Conferencia(Block(offset + k, false))); },
      [](Workspace& w, const boost::json::value& v) {
        return server::Call<bool>(*w.module, "SincronizarCotacao_new", v);
      },
      [](db::Connection& c, int64_t k) {
        ReplayConferencia(c, Conferencia(Block(offset + k, true)));
      });
  // After a 50-iteration run, offset is 51, so the next run's first upload block is Block(51,
  // false) = 5001020.
  offset += state.iterations() + 1;
}

void BM_SincronizarEspelho(benchmark::State& state) {
  static int64_t offset = 0;
  Run(
      state, [](int64_t k) { return Envelope(Espelho(Block(offset + k, false))); },
      [](Workspace& w, const boost::json::value& v) {
        return server::Call<bool>(*w.module, "SincronizarEspelho", v);
      },
      [](db::Connection& c, int64_t k) { ReplayEspelho(c, Espelho(Block(offset + k, true))); });
  offset += state.iterations() + 1;
}

// No offset is needed here. Contagem depends only on k, and rewriting the same lines still changes
// them because the quantity moves each call.
void BM_SincronizarInventario(benchmark::State& state) {
  Run(
      state, [](int64_t k) { return Envelope(Contagem(k, false)); },
      [](Workspace& w, const boost::json::value& v) {
        return server::Call<bool>(*w.module, "SincronizarInventario", v);
      },
      [](db::Connection& c, int64_t k) { ReplayContagem(c, Contagem(k, true)); });
}

// Both sides insert the same ten requests on every call, each under a fresh sequence number.
void BM_SincronizarCompra(benchmark::State& state) {
  Run(
      state, [](int64_t) { return Envelope(Compras()); },
      [](Workspace& w, const boost::json::value& v) {
        return server::Call<bool>(*w.module, "SincronizarCompra", v);
      },
      [](db::Connection& c, int64_t) { ReplayCompras(c, Compras()); });
}

// Each call takes kPerCall documents of its side; kChecks bounds the calls of the two checks.
constexpr int64_t kCalls = kChecks / (kPerCall * 2) / 4;
// kCalls = 4000 / (10 * 2) / 4 = 50 calls per run.
BENCHMARK(BM_SincronizarCotacao_new)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kCalls);
BENCHMARK(BM_SincronizarEspelho)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kCalls);
// The count uses no documents up: more calls, steadier figures. (The purchase requests add rows
// that later calls' look-ups read, so they keep the documents' count.)
constexpr int64_t kFreeCalls = 400;
// At 400 calls, call % 50 cycles the counted quantities eight times.
BENCHMARK(BM_SincronizarInventario)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFreeCalls);
BENCHMARK(BM_SincronizarCompra)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kCalls);

}  // namespace

BENCHMARK_MAIN();
