#include <gtest/gtest.h>

#include <filesystem>

#include "db/connection.h"
#include "erp/demo_database.h"
#include "support/temp_dir.h"

namespace erp {
namespace {

// The generated collections read back through the views the collection app lists and the
// supplier look-ups the attachment upload runs.
TEST(GeneratorColetaTest, CollectionsOfBothKindsWithWhatTheyReferTo) {
  const testing_util::TempDir folder;
  GeneratorSizes sizes;
  sizes.customers = 3;
  sizes.products = 2;
  sizes.documents = 2;
  sizes.collections = 7;
  const std::filesystem::path path = folder.path() / "erp.db";
  GenerateDatabase(path, sizes);
  auto connection = db::NewConnection();
  connection->Open({"", "", "sqlite:" + path.string()});
  auto text = [&](const std::string& sql) { return connection->Query(sql).Text(0, 0); };
  EXPECT_EQ(text("SELECT COUNT(*) FROM V_COLETA_MOBILE"), "7");
  // Four residue collections (0, 2, 4, 6; 0 and 6 checked in part), three recyclable ones.
  EXPECT_EQ(text("SELECT COUNT(*) FROM VITEM_COLETA_RESIDUO"), "8");
  EXPECT_EQ(text("SELECT COUNT(*) FROM VITEM_COLETA_RECICLADO"), "6");
  EXPECT_EQ(text("SELECT COUNT(*) FROM V_COLETA_MOBILE WHERE QTD_RESIDUO <> "
                 "QTD_RESIDUO_CONFERIDO"),
            "4");
  EXPECT_EQ(text("SELECT COUNT(*) FROM V_COLETA_MOBILE WHERE QTD_RESIDUO_CONFERIDO > 0"), "2");
  EXPECT_EQ(text("SELECT FCC.CD_FORNECEDOR FROM COLETA C LEFT JOIN FORNECEDOR_COLETA FCC ON "
                 "FCC.CD_COLETA = C.CD_COLETA WHERE C.CD_COLETA = '100001'"),
            "802");
  EXPECT_EQ(text("SELECT CD_FORNECEDOR FROM CONTAS_PAGAR WHERE NR_CONTA = '801'"), "802");
}

}  // namespace
}  // namespace erp
