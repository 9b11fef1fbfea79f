/*
 * Unit tests for the list machinery of server::lists: quoting with q, mode letters with ModeOf,
 * integer checks with BareInteger, quoted templates and lists::Run. Run is driven through a
 * FakeConnection, which records every statement sent and answers the statements in turn from its
 * script of result sets; a statement past the end of the script gets the error set in SetUp. A
 * small declaration over Lista, Record and Child maps columns to fields, runs one child statement
 * per row keyed by CD, and writes row, count and closing lines into log_ through the context's
 * callback.
 */
#include "server/lists/list_query.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/input_error.h"
#include "support/fake_connection.h"

namespace server::lists {
namespace {

// Column names are given once, and every row lists its values in that order; db::Value{} stands
// for a null.
db::ResultSet Rows(std::vector<std::string> columns, std::vector<std::vector<db::Value>> rows) {
  db::ResultSet set;
  for (auto& name : columns) set.columns.push_back(db::Column{name});
  set.rows = std::move(rows);
  return set;
}

struct Child {
  std::string FCd;
  std::string FNome;
};
// FQtd_Registro is set only by count mode through count_field, or by the fill hook in the last
// test. FFilhos is filled by the child statement.
struct Record {
  std::string FCd;
  std::string FNome;
  std::string FValor;
  std::string FQtd_Registro;
  std::vector<Child> FFilhos;
};
struct Lista {
  std::vector<Record> FLista;
};

// With the whole shape this text is sent as is, so the first recorded statement is just "S".
std::string Select(const ListCall&) { return "S"; }

// The head of the child statement. Keyed appends the parent's FCd as a quoted literal, giving "=
// '7'" or, for O'K, "= 'O''K'".
constexpr std::string_view kFilhos = "SELECT CD, NOME FROM FILHO WHERE CD_PAI = ";

// Each row line joins its text with that column's value ("Obtendo Coisa: Ana"). After the rows
// come the closing line and then the separator. In count mode, count_prefix is followed by the
// count.
lists::List<Lista, Record> Declaration() {
  return {
      .items = &Lista::FLista,
      .select = Select,
      .shape = Shape::kWhole,
      .key = "CD",
      .fields = {{"CD", &Record::FCd}, {"NOME", &Record::FNome}, {"VALOR", &Record::FValor}},
      .children = {{&Record::FFilhos,
                    Keyed<kFilhos, &Record::FCd>,
                    {{"CD", &Child::FCd}, {"NOME", &Child::FNome}}}},
      .count_field = &Record::FQtd_Registro,
      .count_prefix = "Preparando para receber coisas. Total: ",
      .row_line = {{"Obtendo Coisa: ", "NOME"}},
      .closing = "Coisa - Processo Finalizado.",
  };
}

// The declaration as a paged list, whose mode comes from the call.
lists::List<Lista, Record> Paged() {
  // Only the shape changes; fields, children and log lines stay those of Declaration.
  auto list = Declaration();
  list.shape = Shape::kPaged;
  return list;
}

class ListQueryTest : public testing::Test {
 protected:
  ListContext Context() {
    // Log lines land in log_ in the order Run writes them.
    return ListContext{connection_, [this](const std::string& line) { log_.push_back(line); }};
  }
  void SetUp() override {
    // Any statement the script has no reply for fails with this error.
    connection_.otherwise = db::Error(db::ErrorCategory::kOther, "ORA-03113: fim de arquivo");
  }
  testing_util::FakeConnection connection_;
  std::vector<std::string> log_;
};

TEST(ListQueryText, QuotesAndModes) {
  // q wraps the text in apostrophes and doubles any apostrophe inside, so even a statement-like
  // value stays one literal.
  EXPECT_EQ(q(""), "''");
  EXPECT_EQ(q("O'Brien"), "'O''Brien'");
  EXPECT_EQ(q("'; DROP TABLE X --"), "'''; DROP TABLE X --'");
  // Only the exact upper-case letters select count or window. Everything else, including lower
  // case, padding and the empty text, means all rows.
  EXPECT_EQ(ModeOf("T"), Mode::kCount);
  EXPECT_EQ(ModeOf("I"), Mode::kWindow);
  for (const char* other : {"", "t", "i", "TT", " T", "X"}) EXPECT_EQ(ModeOf(other), Mode::kAll);
}

TEST(ListQueryText, BareIntegerAcceptsOnlyPlainNumbers) {
  // Accepted texts come back unchanged: an optional minus followed by digits, up to the 18 digits
  // shown. Refused: empty, a lone sign, decimals, blanks on either side, exponents, hex, the
  // 19-digit value and a non-ASCII digit.
  for (const char* good : {"0", "5", "-1", "123456789012345678"}) {
    EXPECT_EQ(BareInteger(good, "Código"), good);
  }
  for (const char* bad : {"", "-", "1.5", "1,5", " 1", "1 ", "1e3", "1 OR 1=1", "0x10",
                          "1234567890123456789", "５"}) {
    EXPECT_THROW(BareInteger(bad, "Código"), base::InputError) << bad;
  }
}

TEST(ListQueryText, QuotedTemplateFillsEveryUseOfEachValue) {
  using M = QuotedTemplate;
  // Each marker is placed through q, the way a value would be. Marker 0 appears twice, marker 10
  // once, and marker 1 inside a trailing comment.
  const std::string built = "A = " + q(M::Marker(0)) + " AND B = " + q(M::Marker(10)) +
                            " OR A = " + q(M::Marker(0)) + " -- " + q(M::Marker(1));
  const QuotedTemplate form(built, 11);
  std::vector<std::string> values(11, "v");
  values[0] = "O'Brien";
  values[1] = std::string(
      "\x01"
      "1\x01",
      3);  // a value that looks like a marker stays a value
  values[10] = "";
  std::vector<std::string_view> views(values.begin(), values.end());
  auto fill = [&] {
    return form.Fill({views[0], views[1], views[2], views[3], views[4], views[5], views[6],
                      views[7], views[8], views[9], views[10]});
  };
  // Both uses of value 0 are filled and quoted, and the empty value 10 becomes ''. Value 1 comes
  // out as its own bytes, so a filled value is not searched for markers again.
  EXPECT_EQ(fill(), "A = 'O''Brien' AND B = '' OR A = 'O''Brien' -- '" + values[1] + "'");
  // A value placed bare would be filled unquoted: refused when the form is made.
  EXPECT_THROW(QuotedTemplate("A = " + M::Marker(0), 1), std::logic_error);
  // Filling with fewer values than the form was made for is refused.
  EXPECT_THROW(form.Fill({"a"}), std::logic_error);
}

// Paging wraps the select in ROWNUM numbering, filtered on the key column (X.CD IS NOT NULL). "T"
// swaps the head for COUNT(*) QTD. "I" adds LINHA BETWEEN with the bounds as given, so 1 to 0 and
// -5 to 3 pass through unchanged. Any other letter gives the wrapped statement with no window.
TEST_F(ListQueryTest, PagedStatementHeadAndWindowFollowTheMode) {
  auto list = Paged();
  list.select = [](const ListCall&) -> std::string { return "SELECT 1 CD FROM DUAL"; };
  const std::string body = " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT 1 CD FROM DUAL";
  const std::string tail = body + " ) X  WHERE X.CD IS NOT NULL) Z";
  struct Case {
    const char* tipo;
    int32_t inicio;
    int32_t fim;
    std::string expected;
  };
  const Case cases[] = {
      {"T", 1, 50, " SELECT COUNT(*) QTD " + tail},
      {"I", 51, 100, " SELECT * " + tail + " WHERE LINHA BETWEEN 51 AND 100"},
      {"I", 1, 0, " SELECT * " + tail + " WHERE LINHA BETWEEN 1 AND 0"},
      {"I", -5, 3, " SELECT * " + tail + " WHERE LINHA BETWEEN -5 AND 3"},
      {"t", 1, 50, " SELECT * " + tail},
      {"", 1, 50, " SELECT * " + tail},
  };
  for (const auto& c : cases) {
    // One empty reply per run, since each run here sends only the wrapped statement.
    connection_.script.push_back(Rows({"CD", "NOME", "VALOR", "QTD"}, {}));
    lists::Run(Context(), list, ListCall{.vTipo = c.tipo, .vInicio = c.inicio, .vFim = c.fim});
    EXPECT_EQ(connection_.statements.back(), c.expected) << c.tipo;
  }
  // Named wrapper columns (the picture lists) replace the stars.
  list.columns = {"CD", "NOME"};
  connection_.script.push_back(Rows({"CD", "NOME", "VALOR"}, {}));
  lists::Run(Context(), list, ListCall{.vTipo = "I", .vInicio = 1, .vFim = 2});
  EXPECT_EQ(connection_.statements.back(),
            " SELECT LINHA, CD, NOME  FROM (SELECT ROWNUM LINHA, X.CD, X.NOME FROM (SELECT 1 CD "
            "FROM DUAL ) X  WHERE X.CD IS NOT NULL) Z WHERE LINHA BETWEEN 1 AND 2");
}

// The count reply holds only QTD. One record gets "0" in its count field, its mapped fields stay
// empty and no child statement is sent. The log holds the count line, the closing and the
// separator.
TEST_F(ListQueryTest, CountModeMakesOneRecordWithTheCount) {
  connection_.script.push_back(Rows({"QTD"}, {{int64_t{0}}}));
  auto list = lists::Run(Context(), Paged(), ListCall{.vTipo = "T"});
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->FLista.size(), 1u);
  EXPECT_EQ(list->FLista[0].FQtd_Registro, "0");
  EXPECT_EQ(list->FLista[0].FCd, "");
  EXPECT_TRUE(list->FLista[0].FFilhos.empty());
  EXPECT_EQ(connection_.statements.size(), 1u);  // no child query
  EXPECT_EQ(log_, (std::vector<std::string>{"Preparando para receber coisas. Total: 0",
                                            "Coisa - Processo Finalizado.",
                                            std::string(infra::kLogSeparator)}));
}

TEST_F(ListQueryTest, RowsAreMappedInOrderWithTheirChildren) {
  connection_.script.push_back(
      Rows({"LINHA", "CD", "NOME", "VALOR"}, {{int64_t{1}, int64_t{7}, std::string("Ana"), 12.5},
                                              {int64_t{2}, std::string("O'K"), db::Value{}, 3.0}}));
  connection_.script.push_back(
      Rows({"CD", "NOME"}, {{int64_t{1}, std::string("a")}, {int64_t{2}, std::string("b")}}));
  connection_.script.push_back(Rows({"CD", "NOME"}, {}));
  // Traced: integer 7 gives "7", 12.5 gives "12,5", 3.0 gives "3" and null gives "". The second
  // reply holds the first row's children and the empty third reply the second row's. The second
  // row's line ends after its prefix because its NOME is null.
  auto list = lists::Run(Context(), Declaration(), ListCall{});
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->FLista.size(), 2u);
  const Record& first = list->FLista[0];
  EXPECT_EQ(first.FCd, "7");
  EXPECT_EQ(first.FNome, "Ana");
  EXPECT_EQ(first.FValor, "12,5");
  EXPECT_EQ(first.FQtd_Registro, "");
  ASSERT_EQ(first.FFilhos.size(), 2u);
  EXPECT_EQ(first.FFilhos[1].FNome, "b");
  EXPECT_EQ(list->FLista[1].FNome, "");  // null is the empty text
  EXPECT_EQ(list->FLista[1].FValor, "3");
  EXPECT_TRUE(list->FLista[1].FFilhos.empty());
  EXPECT_EQ(connection_.statements,
            (std::vector<std::string>{"S", "SELECT CD, NOME FROM FILHO WHERE CD_PAI = '7'",
                                      "SELECT CD, NOME FROM FILHO WHERE CD_PAI = 'O''K'"}));
  EXPECT_EQ(log_, (std::vector<std::string>{"Obtendo Coisa: Ana",
                                            "Obtendo Coisa: ", "Coisa - Processo Finalizado.",
                                            std::string(infra::kLogSeparator)}));
}

// Texts are moved from the result into the records; a column copied into two fields must reach
// both, in the list and in its children.
TEST_F(ListQueryTest, AColumnMappedTwiceFillsBothFields) {
  connection_.script.push_back(
      Rows({"CD", "NOME", "VALOR"}, {{std::string("k1"), std::string("Ana Maria Souza"), 1.5}}));
  connection_.script.push_back(Rows({"CD", "NOME"}, {{int64_t{3}, std::string("filho longo")}}));
  auto declaration = Declaration();
  // NOME now fills both FNome and FValor, and the child's NOME fills two child fields, so each of
  // these fields must get the full text.
  declaration.fields = {{"CD", &Record::FCd}, {"NOME", &Record::FNome}, {"NOME", &Record::FValor}};
  declaration.children = {{&Record::FFilhos,
                           Keyed<kFilhos, &Record::FCd>,
                           {{"NOME", &Child::FCd}, {"NOME", &Child::FNome}}}};
  auto list = lists::Run(Context(), declaration, ListCall{});
  ASSERT_NE(list, nullptr);
  const Record& r = list->FLista[0];
  EXPECT_EQ(r.FNome, "Ana Maria Souza");
  EXPECT_EQ(r.FValor, "Ana Maria Souza");
  ASSERT_EQ(r.FFilhos.size(), 1u);
  EXPECT_EQ(r.FFilhos[0].FCd, "filho longo");
  EXPECT_EQ(r.FFilhos[0].FNome, "filho longo");
  EXPECT_EQ(connection_.statements.back(), "SELECT CD, NOME FROM FILHO WHERE CD_PAI = 'k1'");
}

TEST_F(ListQueryTest, NoRowIsNoListButStillClosesTheLog) {
  connection_.script.push_back(Rows({"CD", "NOME", "VALOR"}, {}));
  auto declaration = Declaration();
  declaration.closing = "";
  declaration.separator = kLongSeparator;
  // No rows gives a null list. The empty closing writes no closing line, and the declaration's
  // separator takes the place of infra::kLogSeparator.
  EXPECT_EQ(lists::Run(Context(), declaration, ListCall{}), nullptr);
  EXPECT_EQ(log_, std::vector<std::string>{std::string(kLongSeparator)});
}

TEST_F(ListQueryTest, ADatabaseErrorEndsTheCallWithoutLogLines) {
  // The main statement succeeds, the child statement of its first row fails.
  connection_.script.push_back(
      Rows({"CD", "NOME", "VALOR"}, {{int64_t{1}, std::string("Ana"), db::Value{}}}));
  // The scripted reply answers the main statement. The child statement finds no reply and gets the
  // SetUp error, which leaves Run as a db::Error. Only the row line already written stays in the
  // log: no closing and no separator.
  EXPECT_THROW(lists::Run(Context(), Declaration(), ListCall{}), db::Error);
  EXPECT_EQ(log_, std::vector<std::string>{"Obtendo Coisa: Ana"});
}

// A column the declaration names and the result lacks is one error, whichever part names it:
// a field, the row line, the count, a child's field, a prelude's row.
TEST_F(ListQueryTest, AMissingColumnIsOneErrorWhereverItIsNamed) {
  using Declared = lists::List<Lista, Record>;
  struct Case {
    const char* what;
    std::vector<db::ResultSet> replies;
    void (*change)(Declared&);
    ListCall call;
  };
  // row() has every declared column, so in the cases that use it, only the changed part names a
  // missing column.
  const auto row = [] {
    return Rows({"CD", "NOME", "VALOR"}, {{int64_t{1}, std::string("Ana"), 2.0}});
  };
  std::vector<Case> cases;
  // The reply lacks VALOR, which a field names.
  cases.push_back({"field",
                   {Rows({"CD", "NOME"}, {{int64_t{1}, std::string("Ana")}})},
                   [](Declared&) {},
                   ListCall{}});
  // The row line now names SOBRENOME, which the reply lacks.
  cases.push_back({"row line",
                   {row()},
                   [](Declared& l) {
                     l.row_line = {{"x", "SOBRENOME"}};
                   },
                   ListCall{}});
  // The count reply has N where count mode reads QTD.
  cases.push_back({"count",
                   {Rows({"N"}, {{int64_t{1}}})},
                   [](Declared& l) { l.shape = Shape::kPaged; },
                   ListCall{.vTipo = "T"}});
  // The child reply lacks NOME, which a child field names.
  cases.push_back(
      {"child field", {row(), Rows({"CD"}, {{int64_t{1}}})}, [](Declared&) {}, ListCall{}});
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing first stops replies left unread by one case from answering the next.
    connection_.script.clear();
    for (auto& reply : c.replies) connection_.script.push_back(std::move(reply));
    auto declaration = Declaration();
    c.change(declaration);
    try {
      lists::Run(Context(), declaration, c.call);
      ADD_FAILURE() << "no error";
    } catch (const db::Error& error) {
      // Whichever part named the missing column, the error text must contain this fragment.
      EXPECT_NE(std::string(error.what()).find("' não encontrado"), std::string::npos)
          << error.what();
    }
  }
  connection_.script.clear();
  connection_.script.push_back(Rows({"A"}, {}));
  // FirstRow on a result with no rows is not found. A known column reads as empty, while an
  // unknown one still throws.
  const FirstRow none(connection_, "P");
  EXPECT_FALSE(none.found());
  EXPECT_EQ(none.Text("A"), "");
  EXPECT_THROW((void)none.Text("B"), db::Error);
}

// The one hook model: the prelude runs before the select is built and hands it and the fill
// hook its values; the opening and opened lines frame the statement.
struct Prelude {
  // The value the prelude reads and then hands to both select and fill.
  std::string flag;
};

// Traced: the prelude sends "P" and reads F = "S", so select gives "S " + "S" + "d" = "S Sd". The
// fill hook reads NOME, which no field maps, and writes "SAna". The log holds the opening with the
// call's date, the opened line, a row line joined from two parts, then the separator; there is no
// closing line because none is declared.
TEST_F(ListQueryTest, PreludeAndFillHookSeeTheirValues) {
  connection_.script.push_back(Rows({"F"}, {{std::string("S")}}));
  connection_.script.push_back(
      Rows({"CD", "NOME", "VALOR"}, {{int64_t{1}, std::string("Ana"), std::string("x")}}));
  const lists::List<Lista, Record, Prelude> declaration{
      .items = &Lista::FLista,
      .select =
          [](const ListCall& call, const Prelude& prelude) {
            return "S " + prelude.flag + std::string(call.vData);
          },
      .shape = Shape::kWhole,
      .fields = {{"CD", &Record::FCd}, {"VALOR", &Record::FValor}},
      .opening = "Inicio - Data: ",
      .opening_with_data = true,
      .opened = "Query aberta",
      .row_line = {{"Linha ", "CD"}, {"/", "VALOR"}},
      .prelude =
          [](const ListContext& context, const ListCall&, Prelude& prelude) {
            prelude.flag = FirstRow(context.connection, "P").Text("F");
          },
      .fill = [](Record& record, const Row& row,
                 Prelude& prelude) { record.FQtd_Registro = prelude.flag + row.Text("NOME"); },
  };
  auto list = lists::Run(Context(), declaration, ListCall{.vData = "d"});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(connection_.statements, (std::vector<std::string>{"P", "S Sd"}));
  EXPECT_EQ(list->FLista[0].FQtd_Registro, "SAna");
  EXPECT_EQ(list->FLista[0].FValor, "x");  // the row is still whole for the hook
  EXPECT_EQ(log_, (std::vector<std::string>{"Inicio - Data: d", "Query aberta", "Linha 1/x",
                                            std::string(infra::kLogSeparator)}));
}

}  // namespace
}  // namespace server::lists
