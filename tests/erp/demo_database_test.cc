#include "erp/demo_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/erp_files.h"

namespace erp {
namespace {

using testing_util::OpenDemo;
using testing_util::Scalar;

TEST(DemoDatabaseTest, CreatesTheCompany) {
  auto connection = OpenDemo();
  EXPECT_EQ(Scalar(*connection, "SELECT COUNT(*) FROM PARAMETRO"), "33");
  EXPECT_EQ(Scalar(*connection, "SELECT NOME_EMPRESA FROM EMPRESA WHERE ID = 1"),
            "Orva Distribuidora Ltda");
}

TEST(DemoDatabaseTest, KeepsAnExistingErpAndReplacesAnEmptyFile) {
  const testing_util::TempDir temp;
  const std::filesystem::path& folder = temp.path();
  const std::filesystem::path path = folder / "erp.db";
  std::ofstream(path).close();  // an empty placeholder
  EnsureDemoDatabase(path);
  auto connection = db::NewConnection();
  connection->Open({"", "", "sqlite:" + path.string()});
  EXPECT_EQ(Scalar(*connection, "SELECT COUNT(*) FROM CLIENTE"), "11");
  connection->Execute("DELETE FROM CLIENTE WHERE CD_CLIENTE = 110");
  connection->Close();
  EnsureDemoDatabase(path);  // present: left as it is
  connection->Open({"", "", "sqlite:" + path.string()});
  EXPECT_EQ(Scalar(*connection, "SELECT COUNT(*) FROM CLIENTE"), "10");
  EXPECT_TRUE(std::filesystem::exists(folder / "Imagens" / "Produtos" / "1001.jpg"));
  EXPECT_FALSE(std::filesystem::exists(folder / "erp.db.criando"));
  connection->Close();
}

}  // namespace
}  // namespace erp
