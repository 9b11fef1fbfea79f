// Benchmark-size logistics on a generated ERP: carriers with drivers and vehicles, and deliveries
// of the generated counter sales and budgets (every tenth a stock transfer or a stock issue of
// its own), each with one line per document line and one or two volumes. Deliveries go four at a
// time round the carriers; three in four are pending delivery ('D'), the rest wait for designation
// ('P').
#include <algorithm>
#include <string>
#include <utility>

#include "db/connection.h"
#include "erp/demo_database.h"

namespace erp {

namespace {

db::Value Int(int64_t value) { return db::Value(value); }
db::Value Text(std::string value) { return db::Value(std::move(value)); }

constexpr int64_t kFirstCarrier = 101;
constexpr int64_t kFirstDelivery = 1000000;
constexpr int64_t kFirstStockDocument = 2000000;

}  // namespace

int64_t GenerateLogistica(db::Connection& connection, const GeneratorSizes& sizes,
                          int64_t first_document, int64_t documents) {
  const int64_t carriers = std::max<int64_t>(1, sizes.carriers);
  // At most one delivery per generated document.
  const int64_t deliveries = std::clamp<int64_t>(sizes.deliveries, 0, documents);
  int64_t rows = 0;
  auto run = [&](const std::string& sql, const db::Binds& binds) {
    connection.Execute(sql, binds);
    ++rows;
  };
  db::Transaction transaction(connection);
  for (int64_t c = 0; c < carriers; ++c) {
    const int64_t code = kFirstCarrier + c;
    run("INSERT INTO TRANSPORTADORA (CD_TRANSPORTADORA, NO_TRANSPORTADORA, ABREVIADO_MOBILE, "
        "SENHA_MOBILE, AO_PERMITE_DESIGNAR, ATIVO) VALUES (:C, :N, :A, '1234', 'S', 'S')",
        {{"C", Int(code)},
         {"N", Text("Transportadora " + std::to_string(code))},
         {"A", Text("TRANSP" + std::to_string(code))}});
    for (int64_t d = 0; d < 2; ++d) {
      const int64_t key = code * 10 + d;
      run("INSERT INTO VEICULO (NREG, PLACA, CD_MARCA, CD_MODELO) VALUES (:V, :P, 4, 4)",
          {{"V", Int(key)}, {"P", Text("GEN" + std::to_string(key))}});
      run("INSERT INTO MOTORISTA (CD_MOTORISTA, NO_MOTORISTA, CD_TRANSPORTADORA, NREG_VEICULO) "
          "VALUES (:V, :N, :C, :V)",
          {{"V", Int(key)}, {"N", Text("Motorista " + std::to_string(key))}, {"C", Int(code)}});
    }
  }

  int64_t volume_key = kFirstDelivery;
  for (int64_t i = 0; i < deliveries; ++i) {
    const int64_t delivery = kFirstDelivery + i;
    const int64_t carrier = kFirstCarrier + (i / 4) % carriers;  // four in a row each
    const int64_t document = first_document + i;
    const bool sale = (document - first_document) % 2 == 0;
    std::string kind = sale ? "V" : "O";
    const db::ResultSet header =
        sale ? connection.Query("SELECT CD_CLIENTE FROM VENDAS_BALCAO WHERE NR_VENDA = :D",
                                {{"D", Int(document)}})
             : connection.Query("SELECT CD_CLIENTE FROM ORCAMENTO WHERE CD_ORCAMENTO = :D",
                                {{"D", Int(document)}});
    if (header.Empty()) continue;
    const db::Value customer = header.rows[0][0];
    db::ResultSet lines =
        sale ? connection.Query(
                   "SELECT NREG, CD_PRODUTO, QTD_PRODUTO QTD FROM ITENS_VENDA_BALCAO WHERE "
                   "NR_VENDA = :D",
                   {{"D", Int(document)}})
             : connection.Query(
                   "SELECT NREG, CD_PRODUTO, QUANTIDADE QTD FROM PECAS_ORCAMENTO WHERE "
                   "CD_ORCAMENTO = :D",
                   {{"D", Int(document)}});
    int64_t number = document;
    if (i % 10 == 8 || i % 10 == 9) {
      // A stock document of its own with the same lines.
      const bool transfer = i % 10 == 8;
      kind = transfer ? "T" : "SE";
      number = kFirstStockDocument + i;
      if (transfer) {
        run("INSERT INTO TRANSFERENCIA_ESTOQUE (NR_TRANSFERENCIA, CD_ESTOQUE_ORIGEM, "
            "CD_ESTOQUE_DESTINO, OBSERVACAO) VALUES (:N, 2, 3, 'Reposição da filial')",
            {{"N", Int(number)}});
      } else {
        run("INSERT INTO SAIDA_ESTOQUE (NR_SAIDA, CD_ESTOQUE, CD_CLIENTE, OBSERVACAO) VALUES "
            "(:N, 2, :C, 'Saída para o cliente')",
            {{"N", Int(number)}, {"C", customer}});
      }
      for (size_t l = 0; l < lines.RowCount(); ++l) {
        const int64_t nreg = number * 10 + static_cast<int64_t>(l);
        run(transfer ? "INSERT INTO ITENS_TRANSFERENCIA_ESTOQUE (NREG, NR_TRANSFERENCIA, "
                       "CD_PRODUTO, QUANTIDADE) VALUES (:R, :N, :P, :Q)"
                     : "INSERT INTO ITENS_SAIDA_ESTOQUE (NREG, NR_SAIDA, CD_PRODUTO, QUANTIDADE) "
                       "VALUES (:R, :N, :P, :Q)",
            {{"R", Int(nreg)},
             {"N", Int(number)},
             {"P", lines.rows[l][1]},
             {"Q", lines.rows[l][2]}});
        lines.rows[l][0] = Int(nreg);
      }
    } else {
      // The document's delivery address: the customer's first generated address.
      run(sale ? "UPDATE VENDAS_BALCAO SET NREG_ENDERECO_ENTREGA = :C * 2 WHERE NR_VENDA = :D"
               : "UPDATE ORCAMENTO SET NREG_ENDERECO_ENTREGA = :C * 2 WHERE CD_ORCAMENTO = :D",
          {{"C", customer}, {"D", Int(document)}});
    }
    run("INSERT INTO LOGISTICA (CD_LOGISTICA, TIPO_VENDA, NR_VENDA, CD_SEQ, STATUS, TIPO, "
        "CD_CLIENTE, CD_TRANSPORTADORA, DT_DESIGNACAO, OBS_DESIG, AO_MOBILE) VALUES (:L, :K, :N, "
        ":S, :ST, 'C', :C, :T, SYSDATE - 1, 'Entrega gerada', 'N')",
        {{"L", Int(delivery)},
         {"K", Text(kind)},
         {"N", Int(number)},
         {"S", Int(kind == "O" ? 1 : 0)},
         {"ST", Text(i % 4 == 3 ? "P" : "D")},
         {"C", customer},
         {"T", Int(carrier)}});
    const int64_t volumes = 1 + i % 2;
    for (int64_t v = 0; v < volumes; ++v) {
      run("INSERT INTO VOLUME_LOGISTICA (CD_VOLUME_LOGISTICA, CD_LOGISTICA, NR_VOLUME, "
          "CODIGO_BARRA) VALUES (:V, :L, :NR, :B)",
          {{"V", Int(volume_key + v)},
           {"L", Int(delivery)},
           {"NR", Int(v + 1)},
           {"B", Text("0" + std::to_string(volume_key + v))}});
    }
    for (size_t l = 0; l < lines.RowCount(); ++l) {
      const int64_t item = delivery * 10 + static_cast<int64_t>(l);
      run("INSERT INTO ITENS_LOGISTICA (CD_ITEM_LOGISTICA, CD_LOGISTICA, CD_ITEM, NREG_ITENS, "
          "NREG_CONFERENCIA, QTD) VALUES (:I, :L, :P, :R, :I, :Q)",
          {{"I", Int(item)},
           {"L", Int(delivery)},
           {"P", lines.rows[l][1]},
           {"R", lines.rows[l][0]},
           {"Q", lines.rows[l][2]}});
      run("INSERT INTO VOLUME_ITENS_LOGISTICA (CD_VOLUME_ITENS_LOGISTICA, CD_VOLUME_LOGISTICA, "
          "CD_ITEM_LOGISTICA, QUANTIDADE) VALUES (:I, :V, :I, :Q)",
          {{"I", Int(item)}, {"V", Int(volume_key)}, {"Q", lines.rows[l][2]}});
    }
    volume_key += volumes;
  }
  transaction.Commit();
  return rows;
}

}  // namespace erp
