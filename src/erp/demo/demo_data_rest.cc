// The demo restaurant's menu beyond what the catalogue and operations hold: a wine cellar that
// is the waiter's second (not main) warehouse with a wine stocked only there, a dessert group
// without a picture, a group kept from the tablets, and the dessert of two weekdays.
#include "erp/demo/demo_data.h"

namespace erp::demo {

extern const char kRestData[] = R"sql(
INSERT INTO ESTOQUE (CD_ESTOQUE, ID, DESCRICAO) VALUES (5, 1, 'Adega do restaurante')
/
INSERT INTO OPERADOR_ESTOQUE (CD_OPERADOR, CD_ESTOQUE, AO_PRINCIPAL) VALUES (4, 5, 'N')
/
INSERT INTO GRUPO (CD_GRUPO, DS_GRUPO, CAMINHO_IMAGEM, AO_MOBILE_RESTAURANTE, AO_ATIVO) VALUES (8, 'Sobremesas', NULL, 'S', 'S')
/
INSERT INTO GRUPO (CD_GRUPO, DS_GRUPO, CAMINHO_IMAGEM, AO_MOBILE_RESTAURANTE, AO_ATIVO) VALUES (9, 'Petiscos', '{DIR}\Imagens\Grupos\pratos.jpg', 'S', 'N')
/
INSERT INTO PRODUTO (CD_PRODUTO, CD_PRODUTO_ORIGINAL, NO_PRODUTO, VL_VENDA, VL_CUSTO, CD_GRUPO, QTD_MINIMA, ATIVO, AO_ENVIA_MOBILE, UNIDADE_ESTOQUE) VALUES ('3009', 'ORV-3009', 'Vinho tinto taça', 28.0, 9.0, 5, 1, 'S', 'S', 'UN')
/
INSERT INTO PRODUTO_ESTOQUE (CD_PRODUTO, CD_ESTOQUE, QTD_ESTOQUE, ENDERECO) VALUES ('3009', 5, 60, 'ADEGA-01')
/
INSERT INTO PRODUTO (CD_PRODUTO, CD_PRODUTO_ORIGINAL, NO_PRODUTO, VL_VENDA, VL_CUSTO, CD_GRUPO, QTD_MINIMA, ATIVO, AO_ENVIA_MOBILE, UNIDADE_ESTOQUE) VALUES ('3010', 'ORV-3010', 'Pudim de leite', 14.0, 4.0, 8, NULL, 'S', 'S', 'UN')
/
INSERT INTO PRODUTO_ESTOQUE (CD_PRODUTO, CD_ESTOQUE, QTD_ESTOQUE, ENDERECO) VALUES ('3010', 4, -3, 'FRIO-01')
/
INSERT INTO PRODUTO_DIA_SEMANA (CD_PRODUTO, DIA_SEMANA) VALUES ('3010', 2)
/
INSERT INTO PRODUTO_DIA_SEMANA (CD_PRODUTO, DIA_SEMANA) VALUES ('3010', 6)
/
INSERT INTO PRODUTO_COMPLEMENTO (CD_PRODUTO_COMPLEMENTO, CD_PRODUTO, DESCRICAO, VALOR) VALUES (6, '3010', 'Calda de caramelo', 3.5)
/
)sql";

}  // namespace erp::demo
