// Demo company, serial numbers and stock checks: an open inventory (numbers 9xx) waiting for its
// finished count, and a unit of a serial-numbered product that left stock long ago (a check
// that scans it again moves nothing). The serial numbers in stock, the lot masks, the receipts
// awaiting their mirror and the purchase request live with the other operations.
// Oracle statements, "/" separated.
#include "erp/demo/demo_data.h"

namespace erp::demo {

extern const char kSerieData[] = R"sql(
INSERT INTO INVENTARIO_ESTOQUE (NR_INVENTARIO, DT_INVENTARIO, CD_ESTOQUE, DT_ENCERRAMENTO, DT_CANCELAMENTO, STATUS) VALUES (901, SYSDATE - 1, 2, NULL, NULL, 'A')
/
INSERT INTO ITENS_INVENTARIO_ESTOQUE (NREG, NR_INVENTARIO, CD_PRODUTO, CD_PRODUTO_DISPLAY, UNIDADE_ESTOQUE, QTD_CONTADA, QTD_CONFERIDA, VL_CUSTO, AUTORIZADO, DT_MOBILE) VALUES (901, 901, '2001', '2001', 'UN', 0, 0, 1250.0, 'N', NULL)
/
INSERT INTO ITENS_INVENTARIO_ESTOQUE (NREG, NR_INVENTARIO, CD_PRODUTO, CD_PRODUTO_DISPLAY, UNIDADE_ESTOQUE, QTD_CONTADA, QTD_CONFERIDA, VL_CUSTO, AUTORIZADO, DT_MOBILE) VALUES (902, 901, '2002', '2002', 'UN', 0, 0, 1700.0, 'N', NULL)
/
INSERT INTO ITENS_INVENTARIO_ESTOQUE (NREG, NR_INVENTARIO, CD_PRODUTO, CD_PRODUTO_DISPLAY, UNIDADE_ESTOQUE, QTD_CONTADA, QTD_CONFERIDA, VL_CUSTO, AUTORIZADO, DT_MOBILE) VALUES (903, 901, '1010', '1010', 'UN', 0, 0, 15.2, 'N', NULL)
/
INSERT INTO NUMERO_DE_SERIE (NREG, CD_NUMERO_SERIE, CD_NUMERO_SERIE_FOR, CD_PRODUTO, PESO, ATIVO, ITEM_LOCACAO, ID, CD_ESTOQUE, CD_CLIENTE, CHAVE, SEQUENCIA, TIPO, NR_LOTE) VALUES (901, 'GER3K-0901', 'BRC55901', '2002', 45.1, 'N', 'N', 1, 2, 108, 9002, 1, 'S', NULL)
/
)sql";

}  // namespace erp::demo
