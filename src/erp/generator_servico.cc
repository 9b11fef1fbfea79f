/*
 * Inserts service work and inventory counting in one transaction. Each service order gets a quote
 * for a generated customer, one service line, an appropriation to kTechnician and two worked
 * intervals, one finished and one still open. Then come open inventories of stock 2, each with
 * lines over the first generated products. All inserts go through insert, which counts them for
 * the answer.
 */
#include "erp/generator_servico.h"

#include <algorithm>
#include <string>

namespace erp {

namespace {

// Above the demo company's own documents, appropriations and inventories.
constexpr int64_t kFirstQuote = 2000000;
// Quote i and appropriation i share the offset i from the same base.
constexpr int64_t kFirstAppropriation = 2000000;
constexpr int64_t kFirstInventory = 1000;
constexpr int64_t kTechnician = 3;  // Ana Lima, qualified for services 3 to 5

db::Value Int(int64_t value) { return db::Value(value); }

}  // namespace

int64_t GenerateServiceWork(db::Connection& connection, const GeneratorSizes& sizes,
                            const GeneratedCodes& codes) {
  int64_t rows = 0;
  auto insert = [&](const char* sql, const db::Binds& binds) {
    connection.Execute(sql, binds);
    ++rows;
  };
  db::Transaction transaction(connection);
  for (int64_t i = 0; i < sizes.service_orders; ++i) {
    const int64_t quote = kFirstQuote + i;
    // Customers cycle, and max(1) avoids a modulo by zero: with 3 customers, order 4 goes to
    // first_customer + 1.
    const int64_t customer = codes.first_customer + i % std::max<int64_t>(1, codes.customers);
    const int64_t appropriation = kFirstAppropriation + i;
    // E = customer * 2 serves as both delivery and tax address; S cycles services 3, 4, 5; D puts
    // the quote 0 to 4 days back and the planned dates 0 to 4 days ahead.
    const db::Binds binds = {{"Q", Int(quote)},         {"C", Int(customer)},
                             {"E", Int(customer * 2)},  {"S", Int(3 + i % 3)},
                             {"A", Int(appropriation)}, {"T", Int(kTechnician)},
                             {"D", Int(i % 5)}};
    insert(
        "INSERT INTO COTACAO_NEW (CD_COTACAO, DT_COTACAO, CD_CLIENTE, OBSERVACAO, AOENCERRAMENTO, "
        "AO_CANCELADO, PREVISAO_ENTREGA, NREG_ENDERECO_ENTREGA, NREG_ENDERECO_ICMS, CD_CONTATO, "
        "APROVADA_REPROVADA_POR, ID, CD_ESTOQUE) VALUES (:Q, SYSDATE - :D, :C, 'Manutenção "
        "programada', 'N', 'N', TRUNC(SYSDATE) + :D, :E, :E, :C, 1, 1, 2)",
        binds);
    insert(
        "INSERT INTO SERVICOS_COTACAO_NEW (NREG, CD_COTACAO, CD_SEQUENCIA, CD_SERVICO, QTD_HORAS, "
        "VL_UNITARIO, VL_TOTAL, DT_PREVISAO) VALUES (:Q, :Q, 1, :S, 2, 150, 300, "
        "TRUNC(SYSDATE) + :D)",
        binds);
    insert(
        "INSERT INTO APRO_SERV_ORC (CD_SERV_APRO_ORC, NREG, CD_OPERADOR, TIPO, AO_ENCERRADO, "
        "DT_INI_PREV, DT_FIM_PREV, PROMETIDO) VALUES (:A, :Q, :T, 'S', 'N', TRUNC(SYSDATE) + :D "
        "+ 8/24, TRUNC(SYSDATE) + :D + 10/24, 'N')",
        binds);
    // Worked intervals are keyed A * 2 and A * 2 + 1: one hour finished three days ago, then one
    // open since an hour ago with no end.
    insert(
        "INSERT INTO HORA_TRAB_SERV_ORC (NREG, CD_SERV_APRO_ORC, HORA_INI, HORA_FIM, "
        "JUSTIFICATIVA, FORMA_INI, FORMA_FIM) VALUES (:A * 2, :A, SYSDATE - 3, SYSDATE - 3 + "
        "1/24, 'Diagnóstico', 'A', 'A')",
        binds);
    insert(
        "INSERT INTO HORA_TRAB_SERV_ORC (NREG, CD_SERV_APRO_ORC, HORA_INI, JUSTIFICATIVA, "
        "FORMA_INI) VALUES (:A * 2 + 1, :A, SYSDATE - 1/24, 'Em andamento', 'A')",
        binds);
  }
  const int64_t items = std::min(sizes.inventory_items, codes.products);
  for (int64_t n = 0; n < sizes.inventories; ++n) {
    const int64_t inventory = kFirstInventory + n;
    insert(
        "INSERT INTO INVENTARIO_ESTOQUE (NR_INVENTARIO, DT_INVENTARIO, CD_ESTOQUE, STATUS) "
        "VALUES (:I, SYSDATE, 2, 'A')",
        {{"I", Int(inventory)}});
    for (int64_t i = 0; i < items; ++i) {
      insert(
          "INSERT INTO ITENS_INVENTARIO_ESTOQUE (NREG, NR_INVENTARIO, CD_PRODUTO, "
          "CD_PRODUTO_DISPLAY, UNIDADE_ESTOQUE, QTD_CONTADA, QTD_CONFERIDA, AUTORIZADO) VALUES "
          "(:R, :I, :P, :P, 'UN', 0, 0, 'N')",
          {{"R", Int(inventory * 1000000 + i)},
           {"I", Int(inventory)},
           {"P", db::Value(std::to_string(codes.first_product + i))}});
    }
  }
  transaction.Commit();
  return rows;
}

}  // namespace erp
