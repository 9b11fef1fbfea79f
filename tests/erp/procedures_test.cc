// The bookkeeping the server's callers read back from the ERP's procedures, on the demo ERP.
// Each test works inside a transaction it rolls back.
#include <gtest/gtest.h>

#include <string>

#include "support/erp_files.h"

namespace erp {
namespace {

using testing_util::OpenDemo;
using testing_util::Scalar;

// All helpers below share connection_ and the single transaction opened in SetUp, so each
// procedure call sees the rows that earlier calls in the same test wrote.
class ProceduresTest : public ::testing::Test {
 protected:
  // Begin must follow OpenDemo so that everything the procedures insert stays uncommitted;
  // otherwise a second test would find 7001 already cancelled or a larger maximum key.
  void SetUp() override {
    connection_ = OpenDemo();
    connection_->Begin();
  }
  // Rolling back discards every row the test wrote, including those written by procedures that
  // passed.
  void TearDown() override { connection_->Rollback(); }

  // P_GERA_PEDIDO as the order upload fills it; answers {number, error}.
  std::pair<std::string, std::string> CreateOrder(const std::string& type,
                                                  const std::string& customer) {
    // Slots are filled by position, and slots 13 and 14 are left unset. After Execute, slot 13
    // carries the new document number and slot 14 the error text, both rendered as strings.
    auto procedure = connection_->PrepareProcedure("PCK_GESTAO_WEB.P_GERA_PEDIDO");
    procedure->Set(0, db::Value(type));
    procedure->Set(1, db::Value(customer));
    procedure->Set(2, db::Value(std::string("Cotação realizada pelo ORVA Mobile")));
    procedure->Set(3, db::Value(std::string("1")));
    procedure->Set(4, db::Value(1234.56));
    // Slots 5, 6, 7 and 9 take integer zeros; slots 8, 10 and 12 take empty strings.
    for (size_t zero : {5, 6, 7, 9}) procedure->Set(zero, db::Value(int64_t{0}));
    procedure->Set(8, db::Value(std::string()));
    procedure->Set(10, db::Value(std::string()));
    procedure->Set(11, db::Value(std::string("2")));
    procedure->Set(12, db::Value(std::string()));
    procedure->Set(15, db::Value(std::string("0")));
    procedure->Set(16, db::Value(std::string("M")));
    procedure->Set(17, db::Value(std::string("2")));
    procedure->Set(22, db::Value(std::string("2")));
    procedure->Set(24, db::Value(std::string("1")));
    procedure->Execute();
    // Success is an empty error with a non-empty number; a refusal comes back as an empty number
    // plus a text.
    return {db::Render(procedure->Get(13)), db::Render(procedure->Get(14))};
  }

  // Adds a product line to an existing document. Quantities and prices go in as text with decimal
  // commas, and the fifth argument acts as the unit price: 2 × 49,9 plus 1,5 × 40 gives the 159,8
  // checked later.
  std::string AddProduct(const std::string& type, const std::string& number,
                         const std::string& product, const std::string& quantity,
                         const std::string& unit) {
    auto procedure = connection_->PrepareProcedure("PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO");
    procedure->Set(0, db::Value(type));
    procedure->Set(1, db::Value(number));
    procedure->Set(2, db::Value(product));
    procedure->Set(3, db::Value(quantity));
    procedure->Set(4, db::Value(unit));
    for (size_t zero : {5, 6, 7, 8}) procedure->Set(zero, db::Value(int64_t{0}));
    procedure->Set(10, db::Value(std::string("M")));
    procedure->Execute();
    // Slot 9 returns the error text, which is empty on success.
    return db::Render(procedure->Get(9));
  }

  // Adds a service line with a fixed rate of "100" in slot 4, so 3 hours give the 300 line total
  // checked later.
  std::string AddService(const std::string& type, const std::string& number,
                         const std::string& service, const std::string& hours) {
    auto procedure = connection_->PrepareProcedure("PCK_GESTAO_WEB.P_GERA_ITENS_SERVICO");
    procedure->Set(0, db::Value(type));
    procedure->Set(1, db::Value(number));
    procedure->Set(2, db::Value(service));
    procedure->Set(3, db::Value(hours));
    procedure->Set(4, db::Value(std::string("100")));
    procedure->Set(7,
                   db::Value(std::string("C")));  // the contract kind goes in, the error comes out
    procedure->Execute();
    // The same slot 7 that carried "C" in is read back, so success renders as empty rather than
    // "C".
    return db::Render(procedure->Get(7));
  }

  // Sets args into slots 0 to n-1 in order and returns nothing. Results are checked by queries
  // afterwards, and a procedure failure surfaces as a db::Error thrown from here.
  void Call(const std::string& name, const std::vector<db::Value>& args) {
    auto procedure = connection_->PrepareProcedure(name);
    for (size_t i = 0; i < args.size(); ++i) procedure->Set(i, args[i]);
    procedure->Execute();
  }

  // Slot 3's "5" becomes the document's CD_STATUS, and slot 5's "2" appears as the operator in the
  // history note. Slot 4 is the reason; slot 6 returns the error text.
  std::string Cancel(const std::string& type, const std::string& code) {
    auto procedure = connection_->PrepareProcedure("PCK_GESTAO_WEB.P_CANCELA_PEDIDO");
    procedure->Set(0, db::Value(type));
    procedure->Set(1, db::Value(code));
    procedure->Set(2, db::Value(std::string("1")));
    procedure->Set(3, db::Value(std::string("5")));
    procedure->Set(4, db::Value(std::string("Cliente desistiu")));
    procedure->Set(5, db::Value(std::string("2")));
    procedure->Execute();
    return db::Render(procedure->Get(6));
  }

  // Reads one value on the fixture's connection. Numbers come back with decimal commas, such as
  // "159,8".
  std::string Q(const std::string& sql) { return Scalar(*connection_, sql); }

  std::unique_ptr<db::Connection> connection_;
};

// Takes one quote through its whole life: create, add lines, compute taxes, generate instalments,
// close and delete lines, checking each step with queries.
TEST_F(ProceduresTest, CreatedOrderHasNumberItemsTaxesTotalsAndInstalments) {
  const auto [number, error] = CreateOrder("C", "101");
  ASSERT_EQ(error, "");
  ASSERT_FALSE(number.empty());
  EXPECT_EQ(Q("SELECT CD_CLIENTE FROM COTACAO WHERE CD_COTACAO = " + number), "101");
  EXPECT_EQ(Q("SELECT AOENCERRAMENTO || AO_CANCELADO FROM COTACAO WHERE CD_COTACAO = " + number),
            "NN");
  // Expects 12 as the delivery address NREG that creation chose for customer 101.
  EXPECT_EQ(Q("SELECT NREG_ENDERECO_ENTREGA FROM COTACAO WHERE CD_COTACAO = " + number), "12")
      << "the customer's address of the delivery type";

  EXPECT_EQ(AddProduct("C", number, "1001", "2", "49,9"), "");
  EXPECT_EQ(AddProduct("C", number, "1006", "1,5", "40"), "");
  EXPECT_EQ(AddService("C", number, "1", "3"), "");
  EXPECT_EQ(Q("SELECT COUNT(*) FROM PECAS_COTACAO WHERE CD_COTACAO = " + number), "2");
  // 2 × 49,9 + 1,5 × 40 = 99,8 + 60 = 159,8. The service sits in SERVICOS_COTACAO, which is why
  // the parts count is 2.
  EXPECT_EQ(Q("SELECT SUM(VL_TOTAL) FROM PECAS_COTACAO WHERE CD_COTACAO = " + number), "159,8");
  EXPECT_EQ(Q("SELECT VL_TOTAL FROM SERVICOS_COTACAO WHERE CD_COTACAO = " + number), "300");

  // Runs before the tax calls; the VL_UNITARIO_ACRESCIMO check below expects 1001's price still at
  // 49,9 after it.
  Call("P_ATUALIZA_GRADE_ACRESCIMO",
       {db::Value(number), db::Value(int64_t{0}), db::Value(std::string("COTACAO")),
        db::Value(std::string("1"))});
  // The tax procedure runs once per key, with the same number, 0 and "1" each time.
  for (const char* key : {"COTACAO-P", "COTACAO-S"}) {
    Call("PCK_FISCAL.P_CALCULA_IMPOSTO", {db::Value(std::string(key)), db::Value(number),
                                          db::Value(int64_t{0}), db::Value(std::string("1"))});
  }
  // 1001: IPI 5% of 99,80; 1006: IPI 10% and ICMS-ST 4% of 60.
  EXPECT_EQ(Q("SELECT SUM(VL_IPI) FROM PECAS_COTACAO WHERE CD_COTACAO = " + number), "10,99");
  // The IPI sum above is 4,99 plus 6,00, giving 10,99. ICMS-ST comes from 1006 alone: 4% of 60 =
  // 2,4.
  EXPECT_EQ(Q("SELECT SUM(VL_ICMS_SUB) FROM PECAS_COTACAO WHERE CD_COTACAO = " + number), "2,4");
  EXPECT_EQ(Q("SELECT VL_UNITARIO_ACRESCIMO FROM PECAS_COTACAO WHERE CD_PRODUTO = '1001' "
              "AND CD_COTACAO = " +
              number),
            "49,9");

  // The payment look-up of the upload, then the instalments of form 2 (three, 30 days apart).
  db::ResultSet payment = connection_->Query(
      "SELECT C.CD_FORMA_PAGTO, C.CD_TIPO_PAGTO, F.ENTRADA, C.CD_TRANSPORTADORA, C.VL_FRETE, "
      "TO_CHAR(SYSDATE + F.ENTRADA, 'DD/MM/RRRR') DT_ENTRADA FROM COTACAO C INNER JOIN "
      "FORMAS_DE_PAGAMENTO F ON C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO WHERE C.CD_COTACAO = '" +
      number + "'");
  // Exactly one row is needed, because the inner join drops the quote if its payment form is
  // missing from FORMAS_DE_PAGAMENTO.
  ASSERT_EQ(payment.RowCount(), 1u);
  // The arguments are payment form, payment type, entry date as text, carrier as text, freight,
  // quote number, 0 and kind "C". Columns 0, 1 and 4 are passed as they were fetched.
  Call("PCK_FINANCEIRO.P_GERA_VENCIMENTO",
       {payment.rows[0][0], payment.rows[0][1], db::Value(payment.Text(0, "DT_ENTRADA")),
        db::Value(payment.Text(0, "CD_TRANSPORTADORA")), payment.rows[0][4], db::Value(number),
        db::Value(int64_t{0}), db::Value(std::string("C"))});
  // Three instalments must add up to the 1234,56 passed in slot 4 of CreateOrder.
  EXPECT_EQ(Q("SELECT COUNT(*) FROM VENCIMENTO WHERE TIPO_DOCUMENTO = 'C' AND CHAVE = " + number),
            "3");
  EXPECT_EQ(Q("SELECT SUM(VALOR) FROM VENCIMENTO WHERE TIPO_DOCUMENTO = 'C' AND CHAVE = " + number),
            "1234,56");
  // The last due date falls 60 days after the first, and the first falls 30 days after today.
  EXPECT_EQ(Q("SELECT MAX(DT_VENCIMENTO) - MIN(DT_VENCIMENTO) FROM VENCIMENTO "
              "WHERE TIPO_DOCUMENTO = 'C' AND CHAVE = " +
              number),
            "60");
  EXPECT_EQ(Q("SELECT MIN(DT_VENCIMENTO) - TRUNC(SYSDATE) FROM VENCIMENTO "
              "WHERE TIPO_DOCUMENTO = 'C' AND CHAVE = " +
              number),
            "30");

  // Closing flips AOENCERRAMENTO from N to S and fills DT_ENCERRAMENTO.
  Call("PCK_GESTAO_WEB.P_ENCERRA_PEDIDO",
       {db::Value(std::string("C")), db::Value(number), db::Value(int64_t{0})});
  EXPECT_EQ(Q("SELECT AOENCERRAMENTO FROM COTACAO WHERE CD_COTACAO = " + number), "S");
  EXPECT_NE(Q("SELECT DT_ENCERRAMENTO FROM COTACAO WHERE CD_COTACAO = " + number), "");

  // Deleting items still works on the closed quote and removes both the part and the service
  // lines.
  Call("PCK_GESTAO_WEB.P_EXCLUI_ITENS_PEDIDO",
       {db::Value(std::string("C")), db::Value(number), db::Value(int64_t{0})});
  EXPECT_EQ(Q("SELECT COUNT(*) FROM PECAS_COTACAO WHERE CD_COTACAO = " + number), "0");
  EXPECT_EQ(Q("SELECT COUNT(*) FROM SERVICOS_COTACAO WHERE CD_COTACAO = " + number), "0");
}

// For each of four kinds, a new document gets MAX(key) + 1 of its own table, and its product line
// lands in that kind's own line table.
TEST_F(ProceduresTest, EachDocumentKindGetsItsOwnNumber) {
  struct Case {
    const char* type;
    const char* table;
    const char* key;
  };
  for (const Case& c :
       {Case{"C", "COTACAO", "CD_COTACAO"}, Case{"V", "VENDAS_BALCAO", "NR_VENDA"},
        Case{"S", "COTACAO_NEW", "CD_COTACAO"}, Case{"O", "ORCAMENTO", "CD_ORCAMENTO"}}) {
    SCOPED_TRACE(c.type);
    // Read before CreateOrder so the expected number can be derived: a maximum of 100 must yield
    // 101.
    const std::string before = Q(std::string("SELECT MAX(") + c.key + ") FROM " + c.table);
    const auto [number, error] = CreateOrder(c.type, "102");
    EXPECT_EQ(error, "");
    // std::stoll throws on an empty or non-numeric string, which makes gtest fail the test instead
    // of comparing meaningless values.
    EXPECT_EQ(std::stoll(number), std::stoll(before) + 1);
    EXPECT_EQ(AddProduct(c.type, number, "1009", "3", "11,9"), "");
    // Maps each kind to its line table; "C" falls through to PECAS_COTACAO.
    const std::string lines = c.type == std::string("V")   ? "ITENS_VENDA_BALCAO"
                              : c.type == std::string("S") ? "PECAS_COTACAO_NEW"
                              : c.type == std::string("O") ? "PECAS_ORCAMENTO"
                                                           : "PECAS_COTACAO";
    EXPECT_EQ(Q("SELECT COUNT(*) FROM " + lines + " WHERE " + c.key + " = " + number), "1");
  }
  // A counter sale refuses a service with an error text rather than an exception.
  const auto [sale, error] = CreateOrder("V", "103");
  EXPECT_EQ(AddService("V", sale, "1", "1"), "Venda Balcão não possui serviços");
}

// A composite product on a counter sale expands into component rows that carry their own taxes.
TEST_F(ProceduresTest, CompositeLinesGetComponentsWithTheirTaxes) {
  const auto [sale, error] = CreateOrder("V", "104");
  ASSERT_EQ(error, "");
  ASSERT_EQ(AddProduct("V", sale, "1014", "2", "129,9"), "");
  // Counter sales use the tax key "VENDAS BALCAO", with a space.
  Call("PCK_FISCAL.P_CALCULA_IMPOSTO", {db::Value(std::string("VENDAS BALCAO")), db::Value(sale),
                                        db::Value(int64_t{0}), db::Value(std::string("1"))});
  // The sale has one line, so Q reads its NREG, which links the component rows.
  const std::string line = Q("SELECT NREG FROM ITENS_VENDA_BALCAO WHERE NR_VENDA = " + sale);
  // The line points at production 1. Its components come to 1 + 5 + 1 per kit times 2 kits, which
  // is 14 over 3 rows; 10% of 259,80 gives 25,98 of IPI.
  EXPECT_EQ(Q("SELECT CD_PRODUCAO FROM ITENS_VENDA_BALCAO WHERE NREG = " + line), "1");
  // The kit's production: one socket, five metres of cable, one breaker, twice.
  EXPECT_EQ(Q("SELECT COUNT(*) || '/' || SUM(QTD_TOTAL) FROM ITENS_VENDA_COMPOSTO "
              "WHERE TIPO_VENDA = 'VB' AND NREG_PECAS = " +
              line),
            "3/14");
  // Components share the line's 259,80 by sale value and pay their own IPI (10 %).
  EXPECT_EQ(Q("SELECT ROUND(SUM(VL_IPI), 2) FROM ITENS_VENDA_COMPOSTO WHERE NREG_PECAS = " + line),
            "25,98");
}

// Refusals come back as texts and write nothing: the COTACAO count before and after must match.
TEST_F(ProceduresTest, RefusalsComeBackAsErrorTexts) {
  const std::string orders = Q("SELECT COUNT(*) FROM COTACAO");
  const auto [number, error] = CreateOrder("C", "999999");
  EXPECT_EQ(error, "Cliente não cadastrado: 999999");
  EXPECT_EQ(number, "");
  EXPECT_EQ(Q("SELECT COUNT(*) FROM COTACAO"), orders);
  // An unknown type is refused even with a valid customer.
  EXPECT_EQ(CreateOrder("X", "101").second, "Tipo de pedido inválido: X");

  const auto [quote, ok] = CreateOrder("C", "101");
  ASSERT_EQ(ok, "");
  EXPECT_EQ(AddProduct("C", quote, "999", "1", "10"), "Produto não cadastrado: 999");
  EXPECT_EQ(AddProduct("C", quote, "1017", "1", "10"), "Produto inativo: 1017");
  EXPECT_EQ(AddProduct("C", quote, "1001", "0", "10"),
            "Quantidade inválida para o produto 1001: 0");
  // A document number that does not exist is refused before the product is looked at.
  EXPECT_EQ(AddProduct("C", "99999999", "1001", "1", "10"), "Cotação não encontrada: 99999999");
  EXPECT_EQ(AddService("C", quote, "77", "1"), "Serviço não cadastrado: 77");
  // None of the refused additions left a line on the quote.
  EXPECT_EQ(Q("SELECT COUNT(*) FROM PECAS_COTACAO WHERE CD_COTACAO = " + quote), "0");
}

TEST_F(ProceduresTest, CancellationMarksTheDocumentOrExplainsWhyNot) {
  EXPECT_EQ(Cancel("C", "7001"), "");
  EXPECT_EQ(Q("SELECT AO_CANCELADO FROM COTACAO WHERE CD_COTACAO = 7001"), "S");
  EXPECT_EQ(Q("SELECT CD_STATUS FROM COTACAO WHERE CD_COTACAO = 7001"), "5");
  // The newest history row in the whole table must belong to 7001, which shows that the cancel
  // wrote it last.
  EXPECT_EQ(Q("SELECT OBS FROM HISTORICO_OBS_COTACAO WHERE CD_COTACAO = 7001 "
              "AND CD_HISTORICO_OBS_COTACAO = (SELECT MAX(CD_HISTORICO_OBS_COTACAO) "
              "FROM HISTORICO_OBS_COTACAO)"),
            "Cancelado pelo operador 2: Cliente desistiu");
  // Depends on the first cancel earlier in the same transaction.
  EXPECT_EQ(Cancel("C", "7001"), "Cotação já está cancelada: 7001");
  EXPECT_EQ(Cancel("O", "6002"), "");
  EXPECT_EQ(Q("SELECT AO_CANCELADO FROM ORCAMENTO WHERE CD_ORCAMENTO = 6002"), "S");
  // A counter sale with an invoice is refused, and so is a sale that does not exist; each gets its
  // own text.
  EXPECT_EQ(Cancel("V", "5003"),
            "Venda Balcão com nota fiscal emitida não pode ser cancelada: 5003");
  EXPECT_EQ(Cancel("V", "424242"), "Venda Balcão não encontrada: 424242");
  EXPECT_EQ(Cancel("Z", "1"), "Tipo de documento inválido: Z");
}

// Moves serial number 1 using an 18-slot list in which unset slots keep db::Value's default. It
// then checks the destination, the inactive flag, the movement note, and that the quote recount
// query finds the unit.
TEST_F(ProceduresTest, SerialNumberMovesAndRecordsItsDestination) {
  std::vector<db::Value> args(18);
  args[0] = db::Value(std::string("1"));
  args[1] = db::Value(std::string("S"));
  args[2] = db::Value(std::string("1"));
  args[3] = db::Value(std::string("2"));
  args[7] = db::Value(std::string("E"));
  args[8] = db::Value(std::string("3"));
  args[15] = db::Value(std::string("90011"));
  args[16] = db::Value(std::string("1"));
  args[17] = db::Value(std::string("Saída pelo Controle de Serviço Nr: 9001"));
  Call("PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE", args);
  // Slots 15 and 16 come back as the destination key and sequence, "90011/1", and the unit turns
  // inactive.
  EXPECT_EQ(Q("SELECT CHAVE_DEST_CTL || '/' || SEQ_DEST_CTL || '/' || ATIVO FROM NUMERO_DE_SERIE "
              "WHERE NREG = 1"),
            "90011/1/N");
  EXPECT_EQ(Q("SELECT OBSERVACAO FROM MOVIMENTO_NUMERO_SERIE WHERE NREG_NUMERO_SERIE = 1"),
            "Saída pelo Controle de Serviço Nr: 9001");
  // The recount of the quote upload finds the moved unit through its destination.
  EXPECT_EQ(Q("SELECT COUNT(*) QTD FROM PECAS_COTACAO_NEW PC, PRODUTO P, NUMERO_DE_SERIE N "
              "WHERE PC.CD_PRODUTO = P.CD_PRODUTO AND P.AO_CONTROLA_NUMERO_DE_SERIE = 'S' "
              "AND PC.NREG = '90011' AND N.CHAVE_DEST_CTL = PC.NREG "
              "AND SEQ_DEST_CTL = PC.CD_SEQUENCIA"),
            "1");
  // An unknown serial number in slot 0 makes the procedure throw db::Error instead of returning a
  // text.
  args[0] = db::Value(std::string("424242"));
  EXPECT_THROW(Call("PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE", args), db::Error);
}

TEST_F(ProceduresTest, NoticeAndWorkingCalendar) {
  Call("PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE",
       {db::Value(), db::Value(std::string("4")), db::Value(std::string("Fechar a comanda 101")),
        db::Value(), db::Value(std::string("CD_OPERADOR_MOBILE_AVISO")), db::Value()});
  // Q reads only the first row, so the notice table must hold just this row; its destination is
  // operator 1.
  EXPECT_EQ(Q("SELECT CD_OPERADOR_DESTINO || ':' || MENSAGEM FROM MENSAGEM_AVISO_MOBILE"),
            "1:Fechar a comanda 101");
  // The same call with the message slot left empty throws.
  EXPECT_THROW(Call("PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE",
                    {db::Value(), db::Value(std::string("4")), db::Value(), db::Value(),
                     db::Value(std::string("CD_OPERADOR_MOBILE_AVISO")), db::Value()}),
               db::Error);

  // Friday 17:00 plus two working hours ends on Saturday (08:00-12:00) at 09:00.
  auto procedure = connection_->PrepareProcedure("PCK_UTILITARIOS.P_ENCONTRA_DATA_FIM");
  // Uses calendar 3. Slot 2 takes two hours as seconds (2 to hour text to 7200), computed by the
  // ERP's own functions, and slot 3 returns the end as DD/MM/YYYY HH:MM:SS.
  procedure->Set(0, db::Value(int64_t{3}));
  procedure->Set(1, db::Value(db::Date{2026, 12, 11, 17, 0, 0}));
  procedure->Set(2, db::Value(Q("SELECT PCK_UTILITARIOS.F_TRANSFORMA_HORA_SEGUNDO("
                                "PCK_UTILITARIOS.F_TRANSFORMA_NUMBER_HORA(2)) SEG FROM DUAL")));
  procedure->Execute();
  EXPECT_EQ(db::Render(procedure->Get(3)), "12/12/2026 09:00:00");
}

// Each insert leaves some columns out, and the checks show that the ERP filled them in.
TEST_F(ProceduresTest, ErpTriggersAndDefaults) {
  // A new withdrawal gets its delivery; item and inventory lines get their keys.
  connection_->Execute(
      "INSERT INTO RETIRADA_PEDIDO (NREG, CD_CLIENTE, CD_CLIENTE_AUTORIZADO, CHAVE, SEQUENCIA, "
      "TIPO, DATA_CADASTRO, CD_OPERADOR, CD_TRANSPORTADORA) VALUES (SEQ_RETIRADA_PEDIDO.NEXTVAL, "
      "101, 101, 5001, 0, 'V', SYSDATE, 2, 1)");
  // Inserting the withdrawal creates exactly one LOGISTICA row, which copies sale 5001, kind V and
  // carrier 1.
  db::ResultSet delivery = connection_->Query(
      "SELECT * FROM LOGISTICA WHERE CD_RETIRADA = (SELECT MAX(NREG) FROM RETIRADA_PEDIDO)");
  ASSERT_EQ(delivery.RowCount(), 1u);
  EXPECT_EQ(delivery.Text(0, "NR_VENDA"), "5001");
  EXPECT_EQ(delivery.Text(0, "TIPO_VENDA"), "V");
  EXPECT_EQ(delivery.Text(0, "CD_TRANSPORTADORA"), "1");
  const std::string code = delivery.Text(0, "CD_LOGISTICA");
  // Taken before the insert, so the key the ERP assigns can be compared: one past the current
  // maximum, or 1 on an empty table thanks to NVL.
  const std::string next_item = Q("SELECT NVL(MAX(CD_ITEM_LOGISTICA), 0) + 1 FROM ITENS_LOGISTICA");
  connection_->Execute(
      "INSERT INTO ITENS_LOGISTICA (CD_LOGISTICA, CD_ITEM, QTD, NREG_ITENS, "
      "NREG_CONFERENCIA) VALUES (" +
      code + ", 1005, 4, 50012, 2)");
  EXPECT_EQ(Q("SELECT CD_ITEM_LOGISTICA FROM ITENS_LOGISTICA WHERE CD_LOGISTICA = " + code),
            next_item);  // the next after the demo's lines

  connection_->Execute(
      "INSERT INTO ITENS_INVENTARIO_ESTOQUE (NR_INVENTARIO, CD_PRODUTO, CD_PRODUTO_DISPLAY, "
      "UNIDADE_ESTOQUE, QTD_CONTADA, VL_CUSTO, AUTORIZADO, QTD_CONFERIDA, DT_MOBILE) VALUES "
      "('1', '1002', '1002', 'UN', 1, 9.8, 'N', 1, SYSDATE)");
  // NREG is absent from the insert; the ERP assigns it, and with the demo's inventory rows it
  // comes out as 8.
  EXPECT_EQ(Q("SELECT NREG FROM ITENS_INVENTARIO_ESTOQUE WHERE NR_INVENTARIO = 1 "
              "AND CD_PRODUTO = '1002'"),
            "8");

  connection_->Execute(
      "INSERT INTO IMAGEM_PRODUTO (NREG, CD_PRODUTO, CD_IMAGEM) VALUES "
      "(SEQ_DADOS_CAD_FORNECEDOR.NEXTVAL, '1002', 'x.jpg')");
  // The three defaults are concatenated into one string: N, N and S.
  EXPECT_EQ(Q("SELECT AO_EXCLUIDA || TAMANHO_IMG || AO_MOBILE FROM IMAGEM_PRODUTO "
              "WHERE CD_IMAGEM = 'x.jpg'"),
            "NNS");
  // DT_LANCAMENTO is not inserted; the check below shows it was set within a day of SYSDATE.
  connection_->Execute(
      "INSERT INTO ITENS_LANCAMENTO_REST (CD_ITENS_LANCAMENTO_REST, "
      "CD_LANCAMENTO_REST, CD_PRODUTO, QUANTIDADE) VALUES (99, 1, '3001', 1)");
  EXPECT_EQ(Q("SELECT COUNT(*) FROM ITENS_LANCAMENTO_REST WHERE CD_ITENS_LANCAMENTO_REST = 99 "
              "AND DT_LANCAMENTO > SYSDATE - 1"),
            "1");
}

}  // namespace
}  // namespace erp
