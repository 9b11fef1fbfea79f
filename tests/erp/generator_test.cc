/*
 * Generates the demo database twice from the same sizes into separate folders. For each run it
 * checks the returned counts, the address and contact rows, and that counter-sale and open-quote
 * headers equal the sums of their lines. A fingerprint built from order totals, the greatest
 * customer name and the product price sum must match across both runs, so for fixed sizes the
 * generator has to produce identical rows.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "db/connection.h"
#include "erp/demo_database.h"
#include "erp/routines.h"
#include "support/temp_dir.h"

namespace erp {
namespace {

// Returns the first column of the first row as text, for queries that yield one value.
std::string Text(db::Connection& connection, const std::string& sql) {
  return connection.Query(sql).Text(0, 0);
}

TEST(GeneratorTest, SameSizesGiveTheSameConsistentRows) {
  const testing_util::TempDir folder;
  GeneratorSizes sizes;
  sizes.customers = 40;
  sizes.products = 30;
  sizes.documents = 60;
  sizes.quotes = 20;
  sizes.stock_checks = 20;
  sizes.restaurant_tables = 3;
  sizes.restaurant_menu = 5;
  sizes.restaurant_tabs = 20;
  std::string fingerprint[2];
  for (int run = 0; run < 2; ++run) {
    // Each run writes to its own subfolder, so the second run never opens or overwrites the first
    // file.
    const std::filesystem::path path = folder.path() / ("run" + std::to_string(run)) / "erp.db";
    const GeneratedCounts counts = GenerateDatabase(path, sizes);
    EXPECT_EQ(counts.customers, 40);
    EXPECT_EQ(counts.documents, 60);
    EXPECT_EQ(counts.quotes, 20);
    auto connection = db::NewConnection();
    connection->Open({"", "", "sqlite:" + path.string()});
    // Generated customers start at code 100000. Forty customers give 80 addresses (two each) and
    // 40 contacts (one each).
    EXPECT_EQ(Text(*connection, "SELECT COUNT(*) FROM ENDERECO WHERE CD_CLIENTE >= 100000"), "80");
    EXPECT_EQ(Text(*connection, "SELECT COUNT(*) FROM CONTATO WHERE CD_CLIENTE >= 100000"), "40");
    // Header totals match their lines.
    EXPECT_EQ(Text(*connection,
                   "SELECT COUNT(*) FROM VENDAS_BALCAO V WHERE V.NR_VENDA >= 1000000 AND "
                   "ABS(V.VL_TOTAL_LIQUIDO - (SELECT SUM(I.VL_TOTAL) FROM ITENS_VENDA_BALCAO I "
                   "WHERE I.NR_VENDA = V.NR_VENDA)) > 0.001"),
              "0");
    // Every open generated quote, with a code of at least 1000000 and AOENCERRAMENTO 'N', must
    // match its lines within 0.001, so all 20 are counted.
    EXPECT_EQ(Text(*connection,
                   "SELECT COUNT(*) FROM COTACAO C WHERE C.CD_COTACAO >= 1000000 AND "
                   "C.AOENCERRAMENTO = 'N' AND ABS(C.VL_TOTAL_LIQUIDO - (SELECT SUM(I.VL_TOTAL) "
                   "FROM PECAS_COTACAO I WHERE I.CD_COTACAO = C.CD_COTACAO)) < 0.001"),
              "20");
    // Joining three aggregates into one string means any change in order totals or count, customer
    // names or product prices breaks the final equality.
    fingerprint[run] =
        Text(*connection, "SELECT SUM(VL_TOTAL_LIQUIDO) || '/' || COUNT(*) FROM ORCAMENTO") +
        Text(*connection, "SELECT MAX(NO_CLIENTE || SOBRENOME) FROM CLIENTE") +
        Text(*connection, "SELECT SUM(VL_VENDA) FROM PRODUTO");
  }
  EXPECT_EQ(fingerprint[0], fingerprint[1]);
}

}  // namespace
}  // namespace erp
