/*
 * Builds a small demo database from fixed generator sizes, opens it through a SQLite connection
 * and checks the restaurant rows against each other with counting queries. The checks cover open
 * versus closed tabs, postings per tab, menu items stocked in warehouse 4 and weekday products.
 * The last part reads each stored picture path and checks that the file is on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "db/connection.h"
#include "erp/demo_database.h"
#include "support/temp_dir.h"

namespace erp {
namespace {

// The generated restaurant is what the restaurant lists and uploads need: open and closed
// tabs with postings, closed tabs blocked and listed by a closing, a menu in the waiter's main
// warehouse whose pictures exist on disk.
TEST(GeneratorRestTest, TheRestaurantIsConsistentAndItsPicturesExist) {
  const testing_util::TempDir folder;
  GeneratorSizes sizes;
  sizes.customers = 1;
  sizes.products = 1;
  sizes.documents = 1;
  sizes.restaurant_tables = 4;
  sizes.restaurant_menu = 14;
  sizes.restaurant_tabs = 40;
  const std::filesystem::path path = folder.path() / "erp.db";
  GenerateDatabase(path, sizes);
  auto connection = db::NewConnection();
  connection->Open({"", "", "sqlite:" + path.string()});
  auto text = [&](const std::string& sql) { return connection->Query(sql).Text(0, 0); };
  // Of the 40 tabs, 2 stay open; the next check expects the other 38 to be closed, blocked and
  // holding a barcode item whose code begins with "@$".
  EXPECT_EQ(text("SELECT COUNT(*) FROM COMANDA WHERE DT_ENCERRAMENTO IS NULL"), "2");
  EXPECT_EQ(text("SELECT COUNT(*) FROM COMANDA C WHERE C.DT_ENCERRAMENTO IS NOT NULL AND "
                 "C.AO_BLOQUEADA = 'S' AND EXISTS (SELECT 1 FROM COMESA_CODIGO_BARRA_ITEM I "
                 "WHERE I.COMESA = C.NR_COMANDA AND I.CODIGO LIKE '@$%')"),
            "38");
  // Every tab must have at least one posting, so the count of tabs without one is zero.
  EXPECT_EQ(text("SELECT COUNT(*) FROM COMANDA C WHERE NOT EXISTS (SELECT 1 FROM "
                 "LANCAMENTO_REST L WHERE L.CD_COMANDA = C.CD_COMANDA)"),
            "0");
  // Each posted item needs a stock row in warehouse 4; any product outside it raises this count
  // above zero.
  EXPECT_EQ(text("SELECT COUNT(*) FROM ITENS_LANCAMENTO_REST I WHERE NOT EXISTS (SELECT 1 FROM "
                 "PRODUTO_ESTOQUE E WHERE E.CD_PRODUTO = I.CD_PRODUTO AND E.CD_ESTOQUE = 4)"),
            "0");
  // Restaurant products are the codes beginning with R; exactly two distinct ones carry weekday
  // rows.
  EXPECT_EQ(text("SELECT COUNT(DISTINCT CD_PRODUTO) FROM PRODUTO_DIA_SEMANA "
                 "WHERE CD_PRODUTO LIKE 'R%'"),
            "2");
  const auto pictures = connection->Query(
      "SELECT CD_IMAGEM FROM IMAGEM_PRODUTO WHERE CD_PRODUTO LIKE 'R%' ORDER BY CD_IMAGEM");
  // There is one picture per menu entry, so 14 entries give 14 rows; the ASSERT stops the loop
  // before it reads a short result.
  ASSERT_EQ(pictures.RowCount(), 14u);
  for (size_t i = 0; i < pictures.RowCount(); ++i) {
    std::string stored = pictures.Text(i, 0);
    // Stored paths may hold backslashes; turning them into forward slashes lets
    // std::filesystem::exists resolve them where a backslash is not a separator.
    for (char& c : stored) {
      if (c == '\\') c = '/';
    }
    EXPECT_TRUE(std::filesystem::exists(stored)) << stored;
  }
}

}  // namespace
}  // namespace erp
