/*
 * Adds stock-check data in one transaction. It first marks every 50th generated product as
 * serial-numbered. Then, for each check, it adds a service-control quote with one line of four
 * units of such a product, four serial numbers with a coil weight for the first, and a goods
 * receipt of three lines. Last come inventory 900 over all generated products and three lot masks.
 * The answered count covers the inserts, not the flag updates.
 */
#include "erp/generator_serie.h"

#include <string>

namespace erp {
namespace {

db::Value Int(int64_t value) { return db::Value(value); }
db::Value Str(std::string value) { return db::Value(std::move(value)); }

// Quote, receipt and serial keys all derive from kFirstCheck + i, and the inventory line keys from
// kFirstCheck + p.
constexpr int64_t kFirstCheck = 5000000;  // above the demo company's quotes and receipts
constexpr int64_t kUnitsPerCheck = 4;
constexpr int64_t kSerialEvery = 50;  // one generated product in 50 is serial-numbered

}  // namespace

int64_t GenerateSerieData(db::Connection& connection, int64_t checks, int64_t first_product,
                          int64_t products) {
  db::Transaction transaction(connection);
  int64_t rows = 0;
  auto insert = [&](const char* sql, const db::Binds& binds) {
    connection.Execute(sql, binds);
    ++rows;
  };
  // These updates go straight to connection, so they are not counted in rows.
  for (int64_t p = 0; p < products; p += kSerialEvery) {
    connection.Execute("UPDATE PRODUTO SET AO_CONTROLA_NUMERO_DE_SERIE = 'S' WHERE CD_PRODUTO = :P",
                       {{"P", Str(std::to_string(first_product + p))}});
  }
  // Rounds up: 120 products give 3 serial products, at offsets 0, 50 and 100.
  const int64_t serial_products = (products + kSerialEvery - 1) / kSerialEvery;
  for (int64_t i = 0; i < checks; ++i) {
    const int64_t quote = kFirstCheck + i;
    // Checks cycle over the serial products: with 3 of them, check 4 uses offset (4 % 3) * 50 =
    // 50.
    const int64_t product = first_product + (i % serial_products) * kSerialEvery;
    insert(
        "INSERT INTO COTACAO_NEW (CD_COTACAO, DT_COTACAO, CD_CLIENTE, AOENCERRAMENTO, "
        "AO_CANCELADO, ID, CD_FORMA_PAGTO, CD_TIPO_PAGTO, CD_OPERADOR_REALIZACAO, CD_ESTOQUE) "
        "VALUES (:Q, SYSDATE - MOD(:Q, 30), 101, 'N', 'N', 1, 1, 1, 3, 2)",
        {{"Q", Int(quote)}});
    insert(
        "INSERT INTO PECAS_COTACAO_NEW (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO, QUANTIDADE, "
        "PESO_TOTAL, ITEM_REJEITADO, CD_ESTOQUE, VL_UNITARIO, VL_TOTAL) VALUES (:Q, :Q, 1, :P, "
        ":U, 0, 'N', 2, 100, 100 * :U)",
        {{"Q", Int(quote)}, {"P", Str(std::to_string(product))}, {"U", Int(kUnitsPerCheck)}});
    for (int64_t u = 0; u < kUnitsPerCheck; ++u) {
      // The serial is, e.g., GS5000000-0 to GS5000000-3, keyed quote * 4 + u, so each quote owns
      // four consecutive keys.
      const std::string serial = "GS" + std::to_string(quote) + "-" + std::to_string(u);
      insert(
          "INSERT INTO NUMERO_DE_SERIE (NREG, CD_NUMERO_SERIE, CD_PRODUTO, PESO, ATIVO, ID, "
          "CD_ESTOQUE, CHAVE, SEQUENCIA, TIPO) VALUES (:N, :S, :P, :W, 'S', 1, 2, :Q, 1, 'E')",
          {{"N", Int(quote * kUnitsPerCheck + u)},
           {"S", Str(serial)},
           {"P", Str(std::to_string(product))},
           {"W", Int(10 + u)},
           {"Q", Int(quote)}});
      // Only the first unit of each quote gets a coil row.
      if (u == 0) {
        insert("INSERT INTO CSV_BOBINA (LOTE_PI, PESO, VALOR) VALUES (:S, 10, 12)",
               {{"S", Str(serial)}});
      }
    }
    insert(
        "INSERT INTO ENTRADA_ESTOQUE (NR_ENTRADA, DT_ENTRADA, CD_FORNECEDOR, NR_DOCUMENTO, "
        "AOENCERRAMENTO, AO_CANCELADO, CD_ESTOQUE) VALUES (:E, SYSDATE - MOD(:E, 10), 910, "
        "'NF ' || :E, 'N', 'N', 2)",
        {{"E", Int(quote)}});
    // Three receipt lines keyed quote * 3 + l; the products cycle through all generated products
    // by (i * 3 + l) % products.
    for (int64_t l = 0; l < 3; ++l) {
      insert(
          "INSERT INTO ITENS_ENTRADA_ESTOQUE (NREG, NR_ENTRADA, CD_PRODUTO, QTD_ESPELHO, "
          "QTD_ENTRADA, UNIDADE_ENTRADA, VL_UNITARIO) VALUES (:N, :E, :P, -1, 10, 'UN', 5)",
          {{"N", Int(quote * 3 + l)},
           {"E", Int(quote)},
           {"P", Str(std::to_string(first_product + (i * 3 + l) % products))}});
    }
  }
  insert(
      "INSERT INTO INVENTARIO_ESTOQUE (NR_INVENTARIO, DT_INVENTARIO, CD_ESTOQUE, STATUS) VALUES "
      "(900, SYSDATE, 2, 'A')",
      {});
  for (int64_t p = 0; p < products; ++p) {
    insert(
        "INSERT INTO ITENS_INVENTARIO_ESTOQUE (NREG, NR_INVENTARIO, CD_PRODUTO, "
        "CD_PRODUTO_DISPLAY, UNIDADE_ESTOQUE, QTD_CONTADA, QTD_CONFERIDA) VALUES (:N, 900, :P, "
        ":P, 'UN', 0, 0)",
        {{"N", Int(kFirstCheck + p)}, {"P", Str(std::to_string(first_product + p))}});
  }
  // Each lot mask maps its sigla to a SELECT formula; {GRUPO}'s formula expects a :CD_PRODUTO
  // bind.
  const char* const masks[][2] = {
      {"{ANO}", "SELECT SUBSTR(TO_CHAR(SYSDATE, 'DD/MM/YYYY'), 9, 2) FROM DUAL"},
      {"{MES}", "SELECT TO_CHAR(SYSDATE, 'MM') FROM DUAL"},
      {"{GRUPO}", "SELECT TO_CHAR(CD_GRUPO) FROM PRODUTO WHERE CD_PRODUTO = :CD_PRODUTO"},
  };
  for (const auto& mask : masks) {
    insert("INSERT INTO LOTE_MASCARA (SIGLA, FORMULA) VALUES (:S, :F)",
           {{"S", Str(mask[0])}, {"F", Str(mask[1])}});
  }
  transaction.Commit();
  return rows;
}

}  // namespace erp
