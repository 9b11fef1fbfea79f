/*
 * Fills the waste-collection tables on the same connection inside one transaction and returns how
 * many rows it inserted. It first writes fixed reference rows (waste kinds, classifications,
 * suppliers 801..803 and related records), then builds each collection from its index alone, with
 * no random draws. Customers, suppliers, dates and item kinds all cycle with that index. Because
 * the reference rows go in first, the supplier codes that collections point to already exist.
 */
#include "erp/generator_coleta.h"

#include <string>

#include "db/connection.h"

namespace erp {
namespace {

db::Value Int(int64_t value) { return db::Value(value); }
db::Value Str(std::string value) { return db::Value(std::move(value)); }

constexpr const char* kReference[] = {
    "INSERT INTO RESIDUO (CD_RESIDUO, DESCRICAO) VALUES (1, 'Resíduo orgânico')",
    "INSERT INTO RESIDUO (CD_RESIDUO, DESCRICAO) VALUES (2, 'Óleo de cozinha usado')",
    "INSERT INTO RESIDUO (CD_RESIDUO, DESCRICAO) VALUES (3, 'Lâmpadas fluorescentes')",
    "INSERT INTO COLETA_NOTA_CLASSIFICACAO (CD_COLETA_NOTA_CLASSIFICACAO, DESCRICAO, ATIVO) "
    "VALUES (1, 'Material limpo', 'S')",
    "INSERT INTO COLETA_NOTA_CLASSIFICACAO (CD_COLETA_NOTA_CLASSIFICACAO, DESCRICAO, ATIVO) "
    "VALUES (2, 'Material contaminado', 'S')",
    "INSERT INTO COLETA_NOTA_CLASSIFICACAO (CD_COLETA_NOTA_CLASSIFICACAO, DESCRICAO, ATIVO) "
    "VALUES (3, 'Classificação antiga', 'N')",
    "INSERT INTO COLETA_TIPO_CLASSIFICACAO (CD_COLETA_TIPO_CLASSIFICACAO, DESCRICAO, ATIVO) "
    "VALUES (1, 'Reciclagem', 'S')",
    "INSERT INTO COLETA_TIPO_CLASSIFICACAO (CD_COLETA_TIPO_CLASSIFICACAO, DESCRICAO, ATIVO) "
    "VALUES (2, 'Reutilização', 'S')",
    "INSERT INTO COLETA_TIPO_CLASSIFICACAO (CD_COLETA_TIPO_CLASSIFICACAO, DESCRICAO, ATIVO) "
    "VALUES (3, 'Destruição certificada', 'S')",
    "INSERT INTO FORNECEDOR (CD_FORNECEDOR, DS_FORNECEDOR, CIDADE, ESTADO) "
    "VALUES (801, 'Ecoponto Verde Ltda', 'Campinas', 'SP')",
    "INSERT INTO FORNECEDOR (CD_FORNECEDOR, DS_FORNECEDOR, CIDADE, ESTADO) "
    "VALUES (802, 'Caçambas Paulista', 'Campinas', 'SP')",
    "INSERT INTO FORNECEDOR (CD_FORNECEDOR, DS_FORNECEDOR, CIDADE, ESTADO) "
    "VALUES (803, 'Laudos Ambientais SP', 'São Paulo', 'SP')",
    "INSERT INTO ENTRADA_ESTOQUE (NR_ENTRADA, CD_FORNECEDOR, NR_DOCUMENTO, AOENCERRAMENTO, "
    "AO_CANCELADO, CD_ESTOQUE) VALUES (8801, 802, 'NF 8801', 'S', 'N', 2)",
    "INSERT INTO CONTAS_PAGAR (NR_CONTA, CD_FORNECEDOR, DT_VENCIMENTO, VALOR) "
    "VALUES (801, 802, TRUNC(SYSDATE) + 15, 1800)",
    "INSERT INTO SERVICO_TERCEIRO (CD_SERVICO_TER, DS_SERVICO_TER) "
    "VALUES (801, 'Laudo de destinação de resíduos')",
    "INSERT INTO FORNECEDOR_SERV_TERCEIRO (CD_SERVICO_TER, CD_FORNECEDOR) VALUES (801, 803)",
};

}  // namespace

int64_t GenerateColetas(db::Connection& connection, int64_t collections, int64_t first_customer,
                        int64_t customers) {
  db::Transaction transaction(connection);
  int64_t rows = 0;
  // Every insert goes through this lambda, so rows counts the reference rows and the generated
  // rows alike.
  auto insert = [&](const std::string& sql, const db::Binds& binds) {
    connection.Execute(sql, binds);
    ++rows;
  };
  for (const char* sql : kReference) insert(sql, {});
  constexpr int64_t kFirstColeta = 100000;
  for (int64_t i = 0; i < collections; ++i) {
    const int64_t code = kFirstColeta + i;
    // Customers cycle through the range, so customers must be greater than zero or the modulo
    // divides by zero. With 3 customers, collections 0, 1, 2 and 3 go to the first, second, third
    // and then the first customer again.
    const int64_t customer = first_customer + i % customers;
    // Scheduling lands 0 to 9 days from today. Weight checking alternates 'N' for even collections
    // and 'S' for odd ones.
    insert(
        "INSERT INTO COLETA (CD_COLETA, CD_CLIENTE, ID, DT_COLETA, DT_AGENDAMENTO, CD_OPERADOR, "
        "CONFERE_PESO_NOTA, STATUS) VALUES (:C, :CLI, 1, SYSDATE, TRUNC(SYSDATE) + :D, 5, :P, 'A')",
        {{"C", Int(code)},
         {"CLI", Int(customer)},
         {"D", Int(i % 10)},
         {"P", Str(i % 2 == 0 ? "N" : "S")}});
    insert("INSERT INTO FORNECEDOR_COLETA (CD_COLETA, CD_FORNECEDOR) VALUES (:C, :F)",
           {{"C", Int(code)}, {"F", Int(801 + i % 3)}});
    for (int64_t item = 0; item < 2; ++item) {
      // code * 2 + item gives each collection two keys that never overlap with another's: 200000
      // and 200001 for collection 100000.
      const int64_t key = code * 2 + item;
      // Only the first item of every third collection gets status 'C'. All other items bind a
      // default db::Value.
      const db::Value status = item == 0 && i % 3 == 0 ? Str("C") : db::Value();
      // Even collections hold waste items with waste codes 1..3 and weights 10..209. Odd ones hold
      // recycled items with product codes 4001..4003 and weights 5..504.
      if (i % 2 == 0) {
        insert(
            "INSERT INTO ITEM_COLETA_RESIDUO (CD_ITEM_COLETA_RESIDUO, CD_COLETA, CD_RESIDUO, "
            "PESO, STATUS_MOBILE) VALUES (:K, :C, :R, :P, :S)",
            {{"K", Int(key)},
             {"C", Int(code)},
             {"R", Int(1 + (i + item) % 3)},
             {"P", Int(10 + (i * 7 + item) % 200)},
             {"S", status}});
      } else {
        insert(
            "INSERT INTO ITEM_COLETA_RECICLADO (CD_ITEM_COLETA_RECICLADO, CD_COLETA, CD_PRODUTO, "
            "PESO, CD_UNIDADE, STATUS_MOBILE, AO_DESTRUICAO) VALUES (:K, :C, :PR, :P, 'KG', :S, "
            "'N')",
            {{"K", Int(key)},
             {"C", Int(code)},
             {"PR", Str(std::to_string(4001 + (i + item) % 3))},
             {"P", Int(5 + (i * 11 + item) % 500)},
             {"S", status}});
      }
    }
  }
  transaction.Commit();
  return rows;
}

}  // namespace erp
