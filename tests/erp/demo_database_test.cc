/*
 * Checks EnsureDemoDatabase: the seeded parameters and company row on the shared demo file, and,
 * in temporary folders, that an empty file gets a full ERP while a populated one is left
 * untouched, plus what a copy of a live ERP carries. Each temporary-folder test opens its own
 * connection on a file path.
 */
#include "erp/demo_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/erp_files.h"

namespace erp {
namespace {

using testing_util::OpenDemo;
using testing_util::Scalar;

TEST(DemoDatabaseTest, CreatesTheCompany) {
  auto connection = OpenDemo();
  // The parameter count is exact, so adding or removing a seeded PARAMETRO row changes this
  // expectation.
  EXPECT_EQ(Scalar(*connection, "SELECT COUNT(*) FROM PARAMETRO"), "33");
  EXPECT_EQ(Scalar(*connection, "SELECT NOME_EMPRESA FROM EMPRESA WHERE ID = 1"),
            "Orva Distribuidora Ltda");
}

TEST(DemoDatabaseTest, KeepsAnExistingErpAndReplacesAnEmptyFile) {
  const testing_util::TempDir temp;
  const std::filesystem::path& folder = temp.path();
  const std::filesystem::path path = folder / "erp.db";
  // A zero-byte file at the path counts as no ERP, so EnsureDemoDatabase builds over it and the 11
  // seeded customers appear.
  std::ofstream(path).close();  // an empty placeholder
  EnsureDemoDatabase(path);
  auto connection = db::NewConnection();
  connection->Open({"", "", "sqlite:" + path.string()});
  EXPECT_EQ(Scalar(*connection, "SELECT COUNT(*) FROM CLIENTE"), "11");
  connection->Execute("DELETE FROM CLIENTE WHERE CD_CLIENTE = 110");
  connection->Close();
  // The file now holds data, so this call must keep the deletion: 11 customers less one gives 10.
  EnsureDemoDatabase(path);  // present: left as it is
  connection->Open({"", "", "sqlite:" + path.string()});
  EXPECT_EQ(Scalar(*connection, "SELECT COUNT(*) FROM CLIENTE"), "10");
  // The product images are written beside the file, and the erp.db.criando working file is gone
  // once creation ends.
  EXPECT_TRUE(std::filesystem::exists(folder / "Imagens" / "Produtos" / "1001.jpg"));
  EXPECT_FALSE(std::filesystem::exists(folder / "erp.db.criando"));
  connection->Close();
}

// A copy carries on where the original stands: rows still in the original's write-ahead log
// (its connection open) and its sequences, which live in a side file.
TEST(DemoDatabaseTest, ACopyTakesTheLogAndTheSequencesAlong) {
  const testing_util::TempErp original(testing_util::DemoDatabase());
  auto connection = db::OpenConnection(original.MakeAccount());
  connection->Execute("DELETE FROM CLIENTE WHERE CD_CLIENTE = 110");
  const int64_t drawn =
      std::stoll(Scalar(*connection, "SELECT SEQ_SOLICITACAO_COMPRAS.NEXTVAL FROM DUAL"));

  // Copied while `connection` is still open.
  const testing_util::TempErp copy(original.dir() / "erp.db");
  auto copied = db::OpenConnection(copy.MakeAccount());
  EXPECT_EQ(Scalar(*copied, "SELECT COUNT(*) FROM CLIENTE"), "10");
  // The sequence continues from the original's last draw rather than restarting.
  EXPECT_EQ(std::stoll(Scalar(*copied, "SELECT SEQ_SOLICITACAO_COMPRAS.NEXTVAL FROM DUAL")),
            drawn + 1);
}

}  // namespace
}  // namespace erp
