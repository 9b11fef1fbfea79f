// Every upload, with the database failing at each of its steps in turn: the ERP keeps not one
// row of it, the files it wrote are gone, no transaction stays open, and the device hears false
// (or, for a failure while the upload prepares its procedures, the error reply), never true.
// Likewise every upload or operation that updates a document by a key the ERP does not have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <boost/json/parse.hpp>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/faulty_connection.h"
#include "entities/envelope_writer.h"
#include "entities/ut_coleta_conferido.h"
#include "entities/ut_compra.h"
#include "entities/ut_controle_cliente_comanda.h"
#include "entities/ut_espelho_preenchido.h"
#include "entities/ut_inventario_conferido.h"
#include "entities/ut_logistica.h"
#include "entities/ut_logistica_ausencia.h"
#include "entities/ut_pedido.h"
#include "entities/ut_sincroniza_conf_saida.h"
#include "erp_module_fixture.h"
#include "pedido_builders.h"
#include "server/catalogue.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;

// Every row of every table of the ERP file, one text per table, read on a connection of its
// own beside the module's.
std::map<std::string, std::string> ErpContents(const fs::path& file) {
  std::map<std::string, std::string> contents;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << file;
    return contents;
  }
  auto each_row = [db](const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
      return;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
    sqlite3_finalize(statement);
  };
  std::vector<std::string> tables;
  each_row("SELECT name FROM sqlite_master WHERE type = 'table'", [&](sqlite3_stmt* s) {
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  });
  for (const std::string& table : tables) {
    std::string& text = contents[table];
    each_row("SELECT * FROM \"" + table + "\"", [&](sqlite3_stmt* s) {
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const unsigned char* value = sqlite3_column_text(s, i);
        text += value ? reinterpret_cast<const char*>(value) : "<null>";
        text += '\t';
      }
      text += '\n';
    });
  }
  sqlite3_close(db);
  return contents;
}

// The tables whose rows differ between two readings.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [table, rows] : after) {
    auto it = before.find(table);
    if (it == before.end() || it->second != rows) changed.push_back(table);
  }
  return changed;
}

// The files in the module's folder (beside the executable), but the log and the ERP itself.
std::set<std::string> FilesBeside(const fs::path& folder) {
  std::set<std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && name == "LOG") {
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && name.rfind("erp.db", 0) != 0) {
      files.insert(fs::relative(it->path(), folder).string());
    }
  }
  return files;
}

// One upload method with a list that takes it through all of its statements, the fewest steps
// the walk must fail at, and a table its run without a fault writes.
struct UploadCase {
  std::string method;
  std::function<bool(TServerMethods1&)> run;
  size_t min_steps;
  std::string written;
};

// An upload of `list` through catalogue method `method`.
template <class List>
std::function<bool(TServerMethods1&)> Sends(std::string method, const List& list) {
  std::string text;
  entities::WriteEnvelope(text, list);
  return [method, json = boost::json::parse(text)](TServerMethods1& module) {
    return server::Call<bool>(module, method, json);
  };
}

class UploadFaultsTest : public ErpModuleTest {
 protected:
  // A document the ERP already holds, made without faults.
  std::string ExistingQuote() {
    int64_t codigo = 0;
    EXPECT_TRUE(server::Call<bool>(*module_, "SincronizarPedido",
                                   boost::json::parse(EnvelopeOf({Novo("C")})), codigo));
    return std::to_string(codigo);
  }
};

TEST_F(UploadFaultsTest, AFailureAtAnyStepUndoesTheWholeUpload) {
  // A new quote with services, an existing quote turned order and closed (notice, item
  // deletion, closing), and a new counter sale.
  entities::TPedido nova = Novo("C");
  nova.FItensPedidoServico = {Servico("1", "2", "50")};
  entities::TPedido pedido = Existente("C", ExistingQuote(), "E");
  pedido.FEncerrarPedido = "S";
  const boost::json::value pedidos = boost::json::parse(EnvelopeOf({nova, pedido, Novo("V")}));

  // The serial check, a mirror with a manual and an automatic lot, a count, a purchase.
  entities::TSincronizaConfSaidaProduto linha{"90011", "1", "2001", "", {{"CMP50-0001"}}};
  entities::TListaSincronizaConfSaida conferencia{{{"9001", "3", {linha}}}};
  entities::TItensEspelho_Preenchido manual{"1", "23", "1001", "N", {{"LT-A", "23", "31/12/2027"}}};
  entities::TItensEspelho_Preenchido automatico{"2", "12", "1003", "S", {{"", "12", ""}}};
  entities::TListaEspelho_Preenchido espelho{
      {{"8101", "12/12/2026 10:30:00", {manual, automatico}}}};
  entities::TListaInventario_conferido contagem{{{"", "7", "1001", "1"}, {"", "2", "1003", "1"}}};
  entities::TListaCompra compra{
      {{"13/12/2026 09:00:00", "5", "", {{"1001", "10", "1"}, {"1003", "4", "2"}}}}};

  const UploadCase cases[] = {
      {"SincronizarPedido",
       [&](TServerMethods1& module) {
         int64_t codigo = 0;
         return server::Call<bool>(module, "SincronizarPedido", pedidos, codigo);
       },
       20, "COTACAO"},
      {"SincronizarCotacao_new", Sends("SincronizarCotacao_new", conferencia), 7,
       "MOVIMENTO_NUMERO_SERIE"},
      {"SincronizarEspelho", Sends("SincronizarEspelho", espelho), 8, "LOTE_PRODUTO"},
      {"SincronizarInventario", Sends("SincronizarInventario", contagem), 3,
       "ITENS_INVENTARIO_ESTOQUE"},
      {"SincronizarCompra", Sends("SincronizarCompra", compra), 8, "SOLICITACAO_COMPRA_ESTOQUE"},
  };
  for (const UploadCase& c : cases) {
    SCOPED_TRACE(c.method);
    auto plan = std::make_shared<db::FaultPlan>();
    module_->FDConnection =
        std::make_unique<db::FaultyConnection>(db::OpenConnection(dados_->Account()), plan);
    const auto erp = ErpContents(folder_ / "erp.db");
    const auto files = FilesBeside(folder_);
    size_t failed_steps = 0;
    for (size_t n = 1;; ++n) {
      ASSERT_LT(n, 10'000u) << "the upload never ends";
      plan->fail_at = n;
      plan->steps.clear();
      bool answer = false;
      bool error_reply = false;
      try {
        answer = c.run(*module_);
      } catch (const std::exception&) {
        error_reply = true;
      }
      if (plan->steps.size() < n) {
        EXPECT_TRUE(answer) << "no step failed";
        break;
      }
      ++failed_steps;
      SCOPED_TRACE("step " + std::to_string(n) + ": " + plan->steps[n - 1]);
      const bool began =
          std::find(plan->steps.begin(), plan->steps.end(), "Begin") != plan->steps.end();
      const std::vector<std::string> lines = ModuleLines();
      if (began) {
        EXPECT_FALSE(error_reply);
        EXPECT_FALSE(answer);
        ASSERT_GE(lines.size(), 3u);
        // The failure is logged, by the frame or by the step that met it (a serial movement,
        // a lot formula), and the frame's own error line comes last.
        EXPECT_EQ(lines.end()[-2].rfind("Erro: ", 0), 0u) << lines.end()[-2];
        EXPECT_TRUE(lines.end()[-2].find("Falha injetada na etapa ") != std::string::npos ||
                    lines.end()[-3].find("Falha injetada na etapa ") != std::string::npos)
            << lines.end()[-2];
      } else {
        // Preparing the procedures comes before the transaction: the call ends with an error.
        EXPECT_TRUE(error_reply);
        EXPECT_EQ(lines.back().rfind(c.method + " - Erro:Falha injetada", 0), 0u) << lines.back();
      }
      EXPECT_FALSE(module_->FDConnection->InTransaction());
      EXPECT_THAT(Changed(erp, ErpContents(folder_ / "erp.db")), ::testing::IsEmpty());
      EXPECT_EQ(FilesBeside(folder_), files);
    }
    // The walk passed through the whole upload: its procedures, its statements and the commit,
    // and the run without a fault wrote the documents.
    EXPECT_GT(failed_steps, c.min_steps);
    EXPECT_EQ(plan->steps.back(), "Commit");
    EXPECT_THAT(Changed(erp, ErpContents(folder_ / "erp.db")), ::testing::Contains(c.written));
  }
}

// A document key the ERP does not have: false, not one row or file written, and a line that
// names the document.
TEST_F(UploadFaultsTest, AnUnknownDocumentIsRefusedAndLeavesNothing) {
  const std::string foto = "/9j/4AAQSkZJRgABAQ==";
  entities::TLogistica entrega;
  entrega.FCd_Logistica = "99999";
  entrega.FStatus = "F";
  entrega.FCd_Transportadora = "1";
  entrega.FCd_Retirada = "1";
  entrega.FAssinatura_Imagem = foto;
  entrega.FDt_Entrega = "10/03/2026 14:30:00";
  entrega.FLogisticaFoto = {{foto, "10/03/2026 14:31:00", "", "", "E"}};
  entities::TListaLogistica entregas;
  entregas.FListaLogistica = {entrega};
  entities::TLogistica_Ausencia ausencia;
  ausencia.FCd_Logistica = "99999";
  ausencia.FCd_Transportadora = "1";
  ausencia.FDt_Entrega = "10/03/2026 09:00:00";
  ausencia.FLogistica_Ausencia_foto = {{foto, "10/03/2026 09:01:00", "", ""}};
  entities::TListaLogistica_Ausencia ausencias;
  ausencias.FListaLogistica_Ausencia = {ausencia};
  entities::TListaControleClienteComanda vinculo;
  vinculo.FListaControleClienteComanda = {{"101", "77", "Ana", "", ""}};
  entities::TColetaConferido coleta;
  coleta.FCd_Coleta = "99999";
  coleta.FTipo = "S";
  coleta.FFotoColetaConferido = {{"10/03/2026 10:00:00", foto, ""}};
  entities::TListaColetaConferido coletas;
  coletas.FListaColetaConferido = {coleta};
  entities::TSincronizaConfSaidaProduto linha{"90011", "1", "2001", "", {{"CMP50-0001"}}};
  entities::TListaSincronizaConfSaida conferencia{{{"99999", "3", {linha}}}};
  entities::TItensEspelho_Preenchido lote{"1", "23", "1001", "N", {{"LT-A", "23", ""}}};
  entities::TListaEspelho_Preenchido espelho{{{"77777", "12/12/2026 10:30:00", {lote}}}};

  struct Case {
    std::string method;
    std::function<bool(TServerMethods1&)> run;
    std::string line;
  };
  const Case cases[] = {
      {"SincronizarLogistica", Sends("SincronizarLogistica", entregas),
       "Erro: Logística 99999 não encontrada"},
      {"SincronizarLogisticaAusencia", Sends("SincronizarLogisticaAusencia", ausencias),
       "Erro: Logística 99999 não encontrada"},
      {"SincronizarControleClienteComanda", Sends("SincronizarControleClienteComanda", vinculo),
       "Erro: Comanda 77 não encontrada"},
      {"SincronizarColeta", Sends("SincronizarColeta", coletas),
       "Erro: Coleta 99999 não encontrada"},
      {"SincronizarCotacao_new", Sends("SincronizarCotacao_new", conferencia),
       "Erro: Controle de serviço 99999 não encontrado"},
      {"SincronizarEspelho", Sends("SincronizarEspelho", espelho),
       "Erro: Entrada 77777 não encontrada"},
      {"AtualizaProdutoInventario",
       [](TServerMethods1& module) {
         return module.AtualizaProdutoInventario("1", "999", "1001", "5");
       },
       "Erro: Item 1 do inventário 999 não encontrado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const auto erp = ErpContents(folder_ / "erp.db");
    const auto files = FilesBeside(folder_);
    EXPECT_FALSE(c.run(*module_));
    EXPECT_TRUE(Logged(c.line));
    EXPECT_FALSE(module_->FDConnection->InTransaction());
    EXPECT_THAT(Changed(erp, ErpContents(folder_ / "erp.db")), ::testing::IsEmpty());
    EXPECT_EQ(FilesBeside(folder_), files);
  }
}

}  // namespace
}  // namespace server::testing
