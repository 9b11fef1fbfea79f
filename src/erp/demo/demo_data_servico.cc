// Demo company: technical service work still open for technician Ana (operator 3): a budget of
// pump maintenance with its service line, her appropriation with the customer's signature and a
// worked interval; and a service-quote line she appropriated twice (a closed first visit). Oracle
// statements, "/" separated; "{DIR}" stands for the database's folder.
#include "erp/demo/demo_data.h"

namespace erp::demo {

extern const char kServicoData[] = R"sql(
INSERT INTO ORCAMENTO (CD_ORCAMENTO, CD_SEQUENCIA, DT_ORCAMENTO, DT_CADASTRO, CD_CLIENTE, ID, AO_CANCELADO, AOENCERRAMENTO, CD_OPERADOR_REALIZACAO, CD_CATEGORIA, OBSERVACAO, NREG_ENDERECO_ENTREGA, NREG_ENDERECO_ICMS, CD_CONTATO, CD_FORMA_PAGTO, CD_TIPO_PAGTO, CD_ESTOQUE) VALUES (6101, 1, SYSDATE - 1, SYSDATE - 1, 108, 1, 'N', 'N', 3, 1, 'Manutenção da bomba d''água', 82, 81, 8, 1, 1, 1)
/
INSERT INTO SERVICOS_ORCAMENTO (NREG, CD_ORCAMENTO, CD_SEQUENCIA, CD_SEQUENCIA_ORC, CD_SERVICO, QTD_HORAS, VL_UNITARIO, OBSERVACAO, DT_PREVISAO, VL_TOTAL, VL_DESCONTO, VL_ACRESCIMO) VALUES (61051, 6101, 1, 1, 4, 3, 120.0, 'Bomba com ruído', TRUNC(SYSDATE) + 2, 360.0, 0, 0)
/
INSERT INTO APRO_SERV_ORC (CD_SERV_APRO_ORC, NREG, CD_OPERADOR, TIPO, IMAGEM_ASSINATURA, AO_ENCERRADO, DT_INI_PREV, DT_FIM_PREV, DTFIM_REAL, PROMETIDO, OBSERVACAO_OPERADOR) VALUES (12, 61051, 3, 'O', 'Apropriacoes\Assinatura\AssinaturaOS_12.jpg', 'N', TRUNC(SYSDATE) + 8/24, TRUNC(SYSDATE) + 11/24, NULL, 'N', 'Cliente assinou a abertura')
/
INSERT INTO HORA_TRAB_SERV_ORC (NREG, CD_SERV_APRO_ORC, HORA_INI, HORA_FIM, JUSTIFICATIVA, LATITUDE_INI, LONGITUDE_INI, LATITUDE_FIM, LONGITUDE_FIM, FORMA_INI, FORMA_FIM) VALUES (3, 12, SYSDATE - 2/24, SYSDATE - 1/24, 'Desmontagem da bomba', '-22.8990', '-47.0601', '-22.8990', '-47.0601', 'A', 'A')
/
-- A second appropriation of Ana's on the compressor line 90051 of service quote 9001: the first
-- visit, closed, with the customer's signature (her open one, 1, is the return visit).
INSERT INTO APRO_SERV_ORC (CD_SERV_APRO_ORC, NREG, CD_OPERADOR, TIPO, IMAGEM_ASSINATURA, AO_ENCERRADO, DT_INI_PREV, DT_FIM_PREV, DTFIM_REAL, PROMETIDO, OBSERVACAO_OPERADOR) VALUES (13, 90051, 3, 'S', 'Apropriacoes\Assinatura\AssinaturaOS_13.jpg', 'S', TRUNC(SYSDATE) - 3 + 8/24, TRUNC(SYSDATE) - 3 + 10/24, TRUNC(SYSDATE) - 3 + 10/24, 'N', 'Primeira visita: diagnóstico')
/
)sql";

}  // namespace erp::demo
