// Statements run on a small embedded ERP must return the rows Oracle returns for them.
#include <gtest/gtest.h>

#include "db/connection.h"
#include "db_test_support.h"

namespace db {
namespace {

using testing::Lines;

// Script of statements separated by lines holding only "/", run once for the whole suite. Its rows
// feed the edge cases below: client 2 has an empty SOBRENOME and no DT_CADASTRO, client 3 a NULL
// LIMITE and a time of day, client 4 no address; order 11 has no carrier and order 13 names
// carrier 999, which is absent; item 6 has no service; PARAMETRO keeps numbers as text with a
// decimal comma.
constexpr const char* kFixture = R"(
CREATE TABLE CLIENTE (CD_CLIENTE NUMBER(10) PRIMARY KEY, NO_CLIENTE VARCHAR2(60),
  SOBRENOME VARCHAR2(60), LIMITE NUMBER(15,2), DT_CADASTRO DATE)
/
CREATE TABLE ENDERECO (CD_CLIENTE NUMBER(10), TIPO VARCHAR2(1), CIDADE VARCHAR2(40))
/
CREATE TABLE PEDIDO (NR_PEDIDO NUMBER(10) PRIMARY KEY, CD_CLIENTE NUMBER(10), DT_PEDIDO DATE,
  VL_TOTAL NUMBER(15,2), STATUS VARCHAR2(1), CD_TRANSPORTADORA NUMBER(10))
/
CREATE TABLE TRANSPORTADORA (CD_TRANSPORTADORA NUMBER(10), NO_TRANSPORTADORA VARCHAR2(60))
/
CREATE TABLE ITEM_SERV (CD_ITEM NUMBER(10))
/
CREATE TABLE SERVICO (CD_SERVICO VARCHAR2(10), DS VARCHAR2(40))
/
CREATE TABLE PARAMETRO (CHAVE VARCHAR2(60), VALOR VARCHAR2(200))
/
INSERT INTO CLIENTE VALUES (1, 'João', 'Silva', 1000.5, TO_DATE('10/01/2024', 'DD/MM/YYYY'))
/
INSERT INTO CLIENTE VALUES (2, 'ana', '', 0.5, NULL)
/
INSERT INTO CLIENTE VALUES (3, 'Álvaro', 'Souza', NULL, TO_DATE('29/02/2024 13:45:00', 'DD/MM/YYYY HH24:MI:SS'))
/
INSERT INTO CLIENTE VALUES (4, 'Bruno', 'Costa', 250, TO_DATE('31/12/2023', 'DD/MM/RRRR'))
/
INSERT INTO ENDERECO VALUES (1, 'E', 'Recife')
/
INSERT INTO ENDERECO VALUES (1, 'C', 'Olinda')
/
INSERT INTO ENDERECO VALUES (3, 'E', 'Natal')
/
INSERT INTO PEDIDO VALUES (10, 1, TO_DATE('01/03/2024', 'DD/MM/YYYY'), 150.75, 'A', 100)
/
INSERT INTO PEDIDO VALUES (11, 1, TO_DATE('05/03/2024', 'DD/MM/YYYY'), 20, 'C', NULL)
/
INSERT INTO PEDIDO VALUES (12, 3, TO_DATE('07/03/2024', 'DD/MM/YYYY'), 99.9, 'A', 200)
/
INSERT INTO PEDIDO VALUES (13, 4, TO_DATE('08/03/2024', 'DD/MM/YYYY'), 10, 'X', 999)
/
INSERT INTO TRANSPORTADORA VALUES (100, 'Rápido Ltda')
/
INSERT INTO TRANSPORTADORA VALUES (200, 'Lenta')
/
INSERT INTO ITEM_SERV VALUES (5)
/
INSERT INTO ITEM_SERV VALUES (6)
/
INSERT INTO SERVICO VALUES ('5', 'Instalação')
/
INSERT INTO PARAMETRO VALUES ('DESCONTO', '2,5')
/
INSERT INTO PARAMETRO VALUES ('ZERO', '0')
/
INSERT INTO PARAMETRO VALUES ('VL_COUVERT', '1234,5')
)";

// One statement and the exact rows it must return, in order; an empty cell in the expected rows
// stands for a NULL or empty value, as in "2|".
struct Case {
  const char* sql;
  std::vector<std::string> rows;  // cells joined by '|'
};

// Every test in the suite shares one database and one connection, so the fixture script runs once;
// a test that writes must leave the rows as they were, since other tests read them in any order.
class SemanticsTest : public ::testing::Test {
 protected:
  // The ERP must exist before the connection opens an account on it, and the script runs only on
  // the open connection; release() hands the connection to the raw static pointer that
  // TearDownTestSuite deletes.
  static void SetUpTestSuite() {
    erp_ = new testing::TempErp();
    conn_ = NewConnection().release();
    conn_->Open(erp_->MakeAccount());
    testing::RunScript(*conn_, kFixture);
  }
  // The connection is deleted before the ERP it was opened on.
  static void TearDownTestSuite() {
    delete conn_;
    delete erp_;
  }
  // An Error thrown by Query becomes a failure of that case alone, so the remaining cases still
  // run, and SCOPED_TRACE tags each failure with its SQL.
  static void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.sql);
      try {
        EXPECT_EQ(Lines(conn_->Query(c.sql)), c.rows);
      } catch (const Error& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
  static testing::TempErp* erp_;
  static Connection* conn_;
};

testing::TempErp* SemanticsTest::erp_ = nullptr;
Connection* SemanticsTest::conn_ = nullptr;

// The (+) mark names the optional side of an outer join. Tracing the chain case: client 2 has no
// order, so both later cells are empty; order 11 has no carrier and order 13 points at carrier
// 999, which does not exist, so their carrier names are empty too.
TEST_F(SemanticsTest, OuterJoins) {
  Check({
      // null-extended rows; the marked constant condition belongs to the join
      {"SELECT C.CD_CLIENTE, E.CIDADE FROM CLIENTE C, ENDERECO E "
       "WHERE E.CD_CLIENTE(+) = C.CD_CLIENTE AND E.TIPO(+) = 'E' ORDER BY C.CD_CLIENTE",
       {"1|Recife", "2|", "3|Natal", "4|"}},
      // an unmarked condition on the optional table filters after the join
      {"SELECT C.CD_CLIENTE, E.CIDADE FROM CLIENTE C, ENDERECO E "
       "WHERE E.CD_CLIENTE(+) = C.CD_CLIENTE AND E.TIPO = 'E' ORDER BY 1",
       {"1|Recife", "3|Natal"}},
      // a chain: the carrier joins to the optional order
      {"SELECT C.CD_CLIENTE, P.NR_PEDIDO, T.NO_TRANSPORTADORA "
       "FROM TRANSPORTADORA T, PEDIDO P, CLIENTE C "
       "WHERE P.CD_CLIENTE(+) = C.CD_CLIENTE AND T.CD_TRANSPORTADORA(+) = P.CD_TRANSPORTADORA "
       "ORDER BY 1, 2",
       {"1|10|Rápido Ltda", "1|11|", "2||", "3|12|Lenta", "4|13|"}},
      // two optional tables off one base
      {"SELECT P.NR_PEDIDO, T.NO_TRANSPORTADORA, E.CIDADE FROM PEDIDO P, TRANSPORTADORA T, "
       "ENDERECO E "
       "WHERE T.CD_TRANSPORTADORA(+) = P.CD_TRANSPORTADORA AND E.CD_CLIENTE(+) = P.CD_CLIENTE "
       "AND E.TIPO(+) = 'E' ORDER BY P.NR_PEDIDO",
       {"10|Rápido Ltda|Recife", "11||Recife", "12|Lenta|Natal", "13||"}},
      // marks inside functions, on the right-hand side
      {"SELECT I.CD_ITEM, S.DS FROM ITEM_SERV I, SERVICO S "
       "WHERE TO_CHAR(I.CD_ITEM) = TO_CHAR(S.CD_SERVICO(+)) ORDER BY I.CD_ITEM",
       {"5|Instalação", "6|"}},
      // the concatenated address over a missing row is text, never null
      {"SELECT C.CD_CLIENTE, E.CIDADE||' - '||E.TIPO||'/' ENDERECO FROM CLIENTE C, ENDERECO E "
       "WHERE E.CD_CLIENTE(+) = C.CD_CLIENTE AND E.TIPO(+) = 'E' AND C.CD_CLIENTE IN (2, 3) ORDER "
       "BY 1",
       {"2| - /", "3|Natal - E/"}},
  });
}

// Linguistic order lists the clients as Álvaro (3), ana (2), Bruno (4), João (1), so LINHA 2 and 3
// are ana and Bruno. ROWNUM = 2 returns nothing because the first candidate row is numbered 1,
// fails the test, and no row ever reaches 2.
TEST_F(SemanticsTest, RownumAndPagingWindows) {
  Check({
      // the list pattern: numbered rows of an ordered inline view, then a window
      {"SELECT * FROM (SELECT ROWNUM LINHA, X.* FROM "
       "(SELECT CD_CLIENTE, NO_CLIENTE FROM CLIENTE ORDER BY NO_CLIENTE) X) "
       "WHERE LINHA BETWEEN 2 AND 3",
       {"2|2|ana", "3|4|Bruno"}},
      {"SELECT COUNT(*) QTD FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM CLIENTE) X)", {"4"}},
      {"SELECT NR_PEDIDO FROM PEDIDO WHERE ROWNUM < 3 ORDER BY NR_PEDIDO", {"10", "11"}},
      // ROWNUM = 1 inside a scalar subquery
      {"SELECT C.CD_CLIENTE, (SELECT E.CIDADE FROM ENDERECO E WHERE E.CD_CLIENTE = C.CD_CLIENTE "
       "AND ROWNUM = 1) CIDADE FROM CLIENTE C ORDER BY 1",
       {"1|Recife", "2|", "3|Natal", "4|"}},
      {"SELECT NR_PEDIDO FROM PEDIDO WHERE ROWNUM = 2", {}},
  });
}

// '' reads as NULL: client 2's SOBRENOME was inserted as '', so = '' matches no row and IS NULL
// matches one, while concatenation treats NULL as empty text. A number turned into text loses the
// zero before its decimal comma (0.5 gives ",5"), and a date concatenated without a mask prints as
// DD/MM/YY.
TEST_F(SemanticsTest, EmptyStringsAndConcatenation) {
  Check({
      {"SELECT NO_CLIENTE || ' ' || SOBRENOME N FROM CLIENTE WHERE CD_CLIENTE = 2", {"ana "}},
      {"SELECT 'Limite: ' || LIMITE L FROM CLIENTE WHERE CD_CLIENTE IN (1, 2) ORDER BY CD_CLIENTE",
       {"Limite: 1000,5", "Limite: ,5"}},
      {"SELECT 'Data: ' || DT_CADASTRO D FROM CLIENTE WHERE CD_CLIENTE = 1", {"Data: 10/01/24"}},
      {"SELECT NVL('', 'vazio') A, NVL(TRIM('   '), 'x') B, SUBSTR('abc', 5) C, "
       "REPLACE('a', 'a') D, NULL || NULL E FROM DUAL",
       {"vazio|x|||"}},
      {"SELECT COUNT(*) N FROM CLIENTE WHERE SOBRENOME = ''", {"0"}},
      // texts joined: NULL counts as '', and a join of nothing but NULLs and '' is NULL
      {"SELECT COUNT(*) N FROM CLIENTE WHERE SOBRENOME || '' IS NULL", {"1"}},
      {"SELECT COUNT(*) N FROM CLIENTE WHERE SOBRENOME || NULL || NO_CLIENTE IS NULL", {"0"}},
      {"SELECT COUNT(*) N FROM CLIENTE WHERE SOBRENOME IS NULL", {"1"}},
      {"SELECT SUBSTR('Março', 0, 3) A, SUBSTR('Março', -2) B, INITCAP('ÁGUA TÔNICA') C, "
       "UPPER('joão') D, REPLACE('L-{X}', '{X}', '') E, CHR(65) || 'b' F FROM DUAL",
       {"Mar|ço|Água Tônica|JOÃO|L-|Ab"}},
  });
}

// Date arithmetic counts in days: + 1 is a day, + 1/24 an hour, and 10/01/2024 minus 01/01/2024 is
// 9. For client 3, ADD_MONTHS keeps 13:45:00 and moves 29/02 a year on to 28/02/2025. MONTH pads
// names with blanks, hence the TRIM; in the BETWEEN case RRRR reads 24 as 2024 and 23:59:59 keeps
// order 12 of 07/03.
TEST_F(SemanticsTest, DateArithmeticAndMasks) {
  Check({
      {"SELECT TO_CHAR(DT_CADASTRO + 1, 'DD/MM/YYYY') A, TO_CHAR(DT_CADASTRO + 1/24, 'HH24:MI:SS') "
       "B, "
       "DT_CADASTRO - TO_DATE('01/01/2024', 'DD/MM/YYYY') C FROM CLIENTE WHERE CD_CLIENTE = 1",
       {"11/01/2024|01:00:00|9"}},
      {"SELECT DT_CADASTRO, TRUNC(DT_CADASTRO) T, LAST_DAY(ADD_MONTHS(DT_CADASTRO, -1)) L, "
       "ADD_MONTHS(DT_CADASTRO, 12) Y FROM CLIENTE WHERE CD_CLIENTE = 3",
       {"29/02/2024 13:45:00|29/02/2024|31/01/2024 13:45:00|28/02/2025 13:45:00"}},
      {"SELECT TO_CHAR(TO_DATE('03', 'MM'), 'MONTH') M, TRIM(TO_CHAR(TO_DATE('9', 'MM'), 'MONTH')) "
       "S, "
       "TO_CHAR(DT_CADASTRO, 'dd/mm/yyyy hh24:mi:ss') F, TO_CHAR(DT_CADASTRO) N, "
       "TO_CHAR(DT_CADASTRO, 'MM') MM, TO_CHAR(DT_CADASTRO, 'RRRR') A FROM CLIENTE WHERE "
       "CD_CLIENTE = 3",
       {"MARÇO    |SETEMBRO|29/02/2024 13:45:00|29/02/24|02|2024"}},
      {"SELECT NR_PEDIDO FROM PEDIDO WHERE DT_PEDIDO BETWEEN TO_DATE('02/03/24', 'DD/MM/RRRR') "
       "AND TO_DATE('07/03/2024 23:59:59', 'DD/MM/YYYY HH24:MI:SS') ORDER BY 1",
       {"11", "12"}},
      {"SELECT COUNT(*) N FROM PEDIDO WHERE TRUNC(DT_PEDIDO) <= TRUNC(SYSDATE)", {"4"}},
  });
}

// Numbers behave as decimals: ROUND(2.675, 2) is 2,68 and ROUND(-2.5) goes away from zero to -3,
// TRUNC cuts to 2,67 and 10 / 4 is 2,5, not an integer. In the masks G prints "." and D prints
// ",", and the open orders add to 150,75 + 99,9 = 250,65.
TEST_F(SemanticsTest, NumbersAndConversions) {
  Check({
      {"SELECT TO_CHAR(1234.5, 'FM999G999G990D90') A, TO_CHAR(0.5) B, 10 / 4 C, "
       "ROUND(2.675, 2) D, ROUND(-2.5) E, TRUNC(2.679, 2) F FROM DUAL",
       {"1.234,50|,5|2,5|2,68|-3|2,67"}},
      {"SELECT 'R$' || TO_CHAR(VALOR, 'FM999G999G990D90') V FROM PARAMETRO WHERE CHAVE = "
       "'VL_COUVERT'",
       {"R$1.234,50"}},
      // text compared with or added to a number is converted with the decimal comma
      {"SELECT NO_CLIENTE FROM CLIENTE WHERE CD_CLIENTE = '3'", {"Álvaro"}},
      {"SELECT VALOR + 1 V FROM PARAMETRO WHERE CHAVE = 'DESCONTO'", {"3,5"}},
      {"SELECT COUNT(*) N FROM PARAMETRO WHERE CHAVE = 'ZERO' AND NVL(VALOR, 0) = 0", {"1"}},
      {"SELECT TO_NUMBER(NVL(VALOR, 0)) N FROM PARAMETRO WHERE CHAVE = 'DESCONTO'", {"2,5"}},
      // plain digits: leading zeros, the widest integer read directly, one digit more
      {"SELECT TO_NUMBER('007') A, TO_NUMBER('123456789012345678') B, "
       "TO_NUMBER('1234567890123456789') C, TO_NUMBER(' 12') D FROM DUAL",
       {"7|123456789012345678|1234567890123456789|12"}},
      {"SELECT SUM(VL_TOTAL) S, MAX(VL_TOTAL) M, COUNT(*) C FROM PEDIDO WHERE STATUS = 'A'",
       {"250,65|150,75|2"}},
  });
}

// DECODE matches NULL against NULL, which = never does, so client 2 gets 'sem'. GREATEST returns
// NULL once any argument is NULL (client 3), and in the CASE that NULL fails LIMITE > 100 and
// falls to the IS NULL branch.
TEST_F(SemanticsTest, DecodeAndGreatestNullRules) {
  Check({
      {"SELECT DECODE(SOBRENOME, NULL, 'sem', 'com') D FROM CLIENTE ORDER BY CD_CLIENTE",
       {"com", "sem", "com", "com"}},
      {"SELECT DECODE(STATUS, 'A', 'Aberto', 'C', 'Cancelado', 'Outro') D FROM PEDIDO ORDER BY "
       "NR_PEDIDO",
       {"Aberto", "Cancelado", "Aberto", "Outro"}},
      {"SELECT GREATEST(LIMITE, 0) G FROM CLIENTE ORDER BY CD_CLIENTE",
       {"1000,5", "0,5", "", "250"}},
      {"SELECT CASE WHEN LIMITE > 100 THEN 'alto' WHEN LIMITE IS NULL THEN 'nenhum' ELSE 'baixo' "
       "END L "
       "FROM CLIENTE ORDER BY CD_CLIENTE",
       {"alto", "baixo", "nenhum", "alto"}},
  });
}

// Sorting ignores case and accents, so Álvaro comes before ana and Bruno, but = and LIKE compare
// exactly: 'Ana' matches no row and 'a%' only 'ana'.
TEST_F(SemanticsTest, LinguisticOrderButBinaryEquality) {
  Check({
      {"SELECT NO_CLIENTE FROM CLIENTE ORDER BY NO_CLIENTE", {"Álvaro", "ana", "Bruno", "João"}},
      {"SELECT NO_CLIENTE FROM CLIENTE ORDER BY NO_CLIENTE DESC",
       {"João", "Bruno", "ana", "Álvaro"}},
      {"SELECT COUNT(*) N FROM CLIENTE WHERE NO_CLIENTE = 'Ana'", {"0"}},
      {"SELECT NO_CLIENTE FROM CLIENTE WHERE NO_CLIENTE LIKE 'a%'", {"ana"}},
  });
}

// Counted that way the text is three characters long, so LPAD to 4 adds a single '*' and INSTR
// finds y at position 3.
TEST_F(SemanticsTest, TextFunctionsReadAnInvalidByteAsOneCharacter) {
  // "\xC3" starts a two-byte character but "y" follows: every text function sees three
  // characters, and the case functions leave the stray byte as it is.
  Check({
      {"SELECT LENGTH('x\xC3y') L, INSTR('x\xC3y', 'y') I FROM DUAL", {"3|3"}},
      {"SELECT COUNT(*) N FROM DUAL WHERE 'x\xC3y' LIKE 'x_y'", {"1"}},
      {"SELECT LPAD('x\xC3y', 4, '*') P, UPPER('x\xC3y') U FROM DUAL", {"*x\xC3y|X\xC3Y"}},
  });
}

// Begin and Rollback bracket the update so the shared rows stay as the fixture made them. NVL
// turns client 3's NULL LIMITE into 0, giving 1, and client 4's 250 becomes 251; Execute reports
// the 2 rows changed.
TEST_F(SemanticsTest, UpdateWithAliasAndQualifiedSet) {
  auto& c = *conn_;
  c.Begin();
  EXPECT_EQ(
      c.Execute(
          "UPDATE CLIENTE C SET C.LIMITE = NVL(C.LIMITE, 0) + 1 WHERE C.CD_CLIENTE IN (3, 4)"),
      2);
  EXPECT_EQ(Lines(c.Query("SELECT LIMITE FROM CLIENTE WHERE CD_CLIENTE IN (3, 4) ORDER BY 1")),
            (std::vector<std::string>{"1", "251"}));
  // Without this rollback the GREATEST and CASE tests could see the new LIMITE values.
  c.Rollback();
}

}  // namespace
}  // namespace db
