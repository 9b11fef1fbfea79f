#include "server/uploads/upload_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "erp_module_fixture.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;
using uploads::RecordedFiles;
using uploads::RunUpload;
using uploads::UploadEnd;

class UploadFrameTest : public ErpModuleTest {
 protected:
  // Runs the frame on a write step that inserts one parameter row and writes two files.
  bool Run(const std::function<UploadEnd(RecordedFiles&)>& after_writes) {
    return RunUpload(
        *module_->FDConnection, [this](const std::string& line) { lines_.push_back(line); },
        {"SincronizarTeste", "Abrindo...", "Lista Teste não associada!"}, [] { return true; },
        [&](RecordedFiles& files) {
          module_->FDConnection->Execute(
              "INSERT INTO PARAMETRO (CHAVE, VALOR) VALUES ('FRAME_TESTE', 'x')");
          for (const char* name : {"a.jpg", "b.jpg"}) {
            files.Add((folder_ / name).string());
            std::ofstream(folder_ / name) << "jpeg";
          }
          return after_writes(files);
        });
  }
  std::string Rows() {
    return Scalar("SELECT COUNT(*) FROM PARAMETRO WHERE CHAVE = 'FRAME_TESTE'");
  }

  std::vector<std::string> lines_;
};

TEST_F(UploadFrameTest, FailureDeletesRecordedFilesAndRollsBack) {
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
  EXPECT_FALSE(module_->FDConnection->InTransaction());
}

TEST_F(UploadFrameTest, CommitKeepsFilesAndQuietRollbackDropsThem) {
  EXPECT_TRUE(Run([](RecordedFiles&) { return UploadEnd{true, "Commit - Teste"}; }));
  EXPECT_EQ(Rows(), "1");
  EXPECT_TRUE(fs::exists(folder_ / "a.jpg"));
  EXPECT_EQ(lines_,
            (std::vector<std::string>{"Abrindo...", "Commit - Teste", "Processo Finalizado.",
                                      "----------------------------"}));
  module_->FDConnection->Execute("DELETE FROM PARAMETRO WHERE CHAVE = 'FRAME_TESTE'");
  lines_.clear();
  // A write step that asks for a rollback (a refused creation) still answers true.
  EXPECT_TRUE(Run([](RecordedFiles&) { return UploadEnd{false, ""}; }));
  EXPECT_EQ(Rows(), "0");
  EXPECT_FALSE(fs::exists(folder_ / "a.jpg"));
  EXPECT_EQ(lines_.back(), "----------------------------");
}

TEST_F(UploadFrameTest, RebuildFailureAndMissingList) {
  auto log = [this](const std::string& line) { lines_.push_back(line); };
  auto never = [](RecordedFiles&) -> UploadEnd { throw std::logic_error("not reached"); };
  EXPECT_THROW(RunUpload(
                   *module_->FDConnection, log, {"SincronizarTeste", "Abrindo...", "x"},
                   []() -> bool { throw std::runtime_error("Invalid class typecast"); }, never),
               std::runtime_error);
  EXPECT_EQ(lines_.back(), "SincronizarTeste - Erro:Invalid class typecast");
  EXPECT_FALSE(RunUpload(
      *module_->FDConnection, log, {"SincronizarTeste", "Abrindo...", "Lista Teste não associada!"},
      [] { return false; }, never));
  EXPECT_EQ(lines_.back(), "Lista Teste não associada!");
  EXPECT_FALSE(module_->FDConnection->InTransaction());
}

}  // namespace
}  // namespace server::testing
