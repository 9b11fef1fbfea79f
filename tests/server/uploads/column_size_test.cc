// Values the ERP's columns cannot hold make an upload fail and roll back, as on Oracle.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <string>

#include "entities/envelope_writer.h"
#include "entities/ut_pedido.h"
#include "erp_module_fixture.h"
#include "server/catalogue.h"

namespace server::testing {
namespace {

using ColumnSizeTest = ErpModuleTest;

TEST_F(ColumnSizeTest, ObservationLongerThanItsColumnFailsTheOrderUpload) {
  entities::TPedido pedido;
  pedido.FTipo_Pedido = "C";
  pedido.FCd_Cliente = "101";
  pedido.FCd_Operador = "2";
  pedido.FCd_Forma_Pagto = "2";
  pedido.FCd_Tipo_Pagto = "2";
  pedido.FCd_Estoque = "1";
  pedido.FVl_Total = "10";
  pedido.FObservacao = std::string(1 << 20, 'x');  // COTACAO.OBSERVACAO is VARCHAR2(2000)
  entities::TListaPedido lista;
  lista.FListaPedido = {pedido};
  std::string text;
  // The order travels as the envelope a device sends, parsed to JSON for the call.
  entities::WriteEnvelope(text, lista);
  // The row count is taken before the call, so the comparison afterwards shows that the rejected
  // order left no row.
  const std::string before = Scalar("SELECT COUNT(*) FROM COTACAO");
  int64_t codigo = 0;
  // codigo is the out argument, and the failure comes back as false rather than a throw.
  EXPECT_FALSE(server::Call<bool>(*module_, "SincronizarPedido", boost::json::parse(text), codigo));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COTACAO"), before);
  bool refused = false;
  for (const std::string& line : ModuleLines()) {
    // The error must name the column, give an actual length that starts with 1048 (the 1,048,576
    // characters sent) and state the limit of 2000.
    refused |= line.starts_with("Erro: ORA-12899: valor muito grande para a coluna ") &&
               line.find("\"COTACAO\".\"OBSERVACAO\" (real: 1048") != std::string::npos &&
               line.ends_with(", máximo: 2000)");
  }
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace server::testing
