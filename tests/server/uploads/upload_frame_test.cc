/*
 * Exercises RunUpload, which rebuilds a purchase list from a JSON envelope, opens a transaction,
 * runs a body that writes rows and stages files, then commits or rolls back according to the
 * body's UploadEnd or a thrown exception. The fixture's Run supplies one fixed body: it inserts
 * one PARAMETRO row and stages two files in folder_, then hands the RecordedFiles to a per-test
 * continuation that picks the ending. Every log line lands in lines_, so each test compares the
 * exact sequence. The tests check that a failure or requested rollback deletes the staged files in
 * staging order, removes the row and leaves no transaction open, while a commit keeps both.
 */
#include "server/uploads/upload_frame.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/input_error.h"
#include "entities/envelope_writer.h"
#include "entities/ut_cliente.h"
#include "entities/ut_compra.h"
#include "erp_module_fixture.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;
using uploads::RecordedFiles;
using uploads::RunUpload;
using uploads::UploadEnd;

// The method name prefixes the log line of a rebuild failure, the opening text is always the first
// line logged, and the missing text is logged when the body is JSON null.
const uploads::Upload<entities::TListaCompra> kTeste{
    .method = "SincronizarTeste", .opening = "Abrindo...", .missing = "Lista Teste não associada!"};

// An envelope of one purchase request, the list the test upload takes.
boost::json::value UmaCompra() {
  entities::TListaCompra lista;
  lista.FListaCompra.resize(1);
  lista.FListaCompra[0].FObservacao = "teste";
  std::string text;
  // Writing through the envelope writer and parsing the text back gives RunUpload input in the
  // writer's own format, so the check inside the body proves the frame rebuilt the list from it.
  entities::WriteEnvelope(text, lista);
  return boost::json::parse(text);
}

class UploadFrameTest : public ErpModuleTest {
 protected:
  // Runs the frame on a body that inserts one parameter row and writes two files.
  bool Run(const std::function<UploadEnd(RecordedFiles&)>& after_writes) {
    // Returns RunUpload's answer: true after a commit, false after a requested rollback or a
    // caught exception.
    return RunUpload(
        *module_->FDConnection, Log(), kTeste, UmaCompra(),
        [&](const entities::TListaCompra& lista, RecordedFiles& files) {
          EXPECT_EQ(lista.FListaCompra.at(0).FObservacao, "teste");
          // The insert runs on the module connection inside the frame's transaction, so Rows()
          // reading "0" afterwards proves the rollback reached it.
          module_->FDConnection->Execute(
              "INSERT INTO PARAMETRO (CHAVE, VALOR) VALUES ('FRAME_TESTE', 'x')");
          for (const char* name : {"a.jpg", "b.jpg"}) {
            // The stream writes to the path Stage returns, and staging records it so a failed run
            // deletes it; the deletion log lines follow staging order, a.jpg before b.jpg.
            std::ofstream(files.Stage(folder_ / name, {"PARAMETRO", "CHAVE", name})) << "jpeg";
          }
          // The continuation runs only after both files exist, so its ending, or its exception,
          // decides the fate of both.
          return after_writes(files);
        });
  }
  uploads::LogLine Log() {
    return [this](const std::string& line) { lines_.push_back(line); };
  }
  std::string Rows() {
    // Scalar answers as text, hence the comparisons with "0" and "1".
    return Scalar("SELECT COUNT(*) FROM PARAMETRO WHERE CHAVE = 'FRAME_TESTE'");
  }

  std::vector<std::string> lines_;
};

TEST_F(UploadFrameTest, FailureDeletesRecordedFilesAndRollsBack) {
  // The thrown message reappears after "Erro: ", and RunUpload catches it and returns false rather
  // than rethrowing.
  EXPECT_FALSE(Run([](RecordedFiles&) -> UploadEnd { throw std::runtime_error("disco cheio"); }));
  EXPECT_EQ(Rows(), "0");
  EXPECT_FALSE(fs::exists(folder_ / "a.jpg"));
  EXPECT_FALSE(fs::exists(folder_ / "b.jpg"));
  EXPECT_EQ(lines_, (std::vector<std::string>{
                        "Abrindo...",
                        "Deletando arquivo : " + (folder_ / "a.jpg").string(),
                        "Deletando arquivo : " + (folder_ / "b.jpg").string(),
                        "Erro: disco cheio",
                        "----------------------------",
                    }));
  // The rollback also closes the transaction, so the next run starts from a clean connection.
  EXPECT_FALSE(module_->FDConnection->InTransaction());
}

TEST_F(UploadFrameTest, CommitKeepsFilesAndQuietRollbackDropsThem) {
  EXPECT_TRUE(Run([](RecordedFiles&) { return UploadEnd::Commit("Commit - Teste"); }));
  EXPECT_EQ(Rows(), "1");
  EXPECT_TRUE(fs::exists(folder_ / "a.jpg"));
  EXPECT_EQ(lines_,
            (std::vector<std::string>{"Abrindo...", "Commit - Teste", "Processo Finalizado.",
                                      "----------------------------"}));
  // Removing the committed row and clearing lines_ lets the second run's count and log be checked
  // on their own.
  module_->FDConnection->Execute("DELETE FROM PARAMETRO WHERE CHAVE = 'FRAME_TESTE'");
  lines_.clear();
  // A body that asks for a rollback (a refused creation) undoes everything and answers false.
  // Its files were staged and go; the first call's committed files stay as they were.
  EXPECT_FALSE(Run([](RecordedFiles&) { return UploadEnd::Rollback("criação recusada"); }));
  EXPECT_EQ(Rows(), "0");
  EXPECT_TRUE(fs::exists(folder_ / "a.jpg"));
  EXPECT_EQ(lines_, (std::vector<std::string>{
                        "Abrindo...",
                        "Deletando arquivo : " + (folder_ / "a.jpg").string(),
                        "Deletando arquivo : " + (folder_ / "b.jpg").string(),
                        "Erro: criação recusada",
                        "----------------------------",
                    }));
}

TEST_F(UploadFrameTest, RebuildFailureAndMissingList) {
  // Neither input below reaches the body, so any call to it fails the test.
  auto never = [](const entities::TListaCompra&, RecordedFiles&) -> UploadEnd {
    throw std::logic_error("not reached");
  };
  // The envelope names another class, so rebuilding it as a TListaCompra fails with a typecast
  // error.
  const boost::json::value outra_classe = boost::json::parse(
      R"({"type":"utCliente.TListaCliente","id":1,"fields":{"FListaCliente":[]}})");
  // A rebuild failure escapes RunUpload as InputError instead of turning into a false answer.
  EXPECT_THROW(RunUpload(*module_->FDConnection, Log(), kTeste, outra_classe, never),
               base::InputError);
  // rfind(..., 0) == 0 is a prefix check, leaving room for detail after the typecast message.
  EXPECT_EQ(
      lines_.back().rfind("SincronizarTeste - Erro:Envelope inválido: Invalid class typecast", 0),
      0u)
      << lines_.back();
  // A null body means no list at all: false, with the missing text as the last line.
  EXPECT_FALSE(
      RunUpload(*module_->FDConnection, Log(), kTeste, boost::json::value(nullptr), never));
  EXPECT_EQ(lines_.back(), "Lista Teste não associada!");
  // Neither failure leaves a transaction open.
  EXPECT_FALSE(module_->FDConnection->InTransaction());
}

}  // namespace
}  // namespace server::testing
