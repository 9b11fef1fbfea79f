#include "server/lists/list_query.h"

#include <gtest/gtest.h>

#include <deque>

namespace server::lists {
namespace {

// A connection that answers queued result sets in order and records every statement.
class ScriptedConnection : public db::Connection {
 public:
  void Open(const db::Account&) override {}
  void Close() noexcept override {}
  bool IsConnected() const noexcept override { return true; }
  db::ResultSet Query(std::string_view sql, const db::Binds&) override {
    statements.emplace_back(sql);
    if (replies.empty()) throw db::Error(db::ErrorCategory::kOther, "ORA-03113: fim de arquivo");
    db::ResultSet rows = std::move(replies.front());
    replies.pop_front();
    return rows;
  }
  int64_t Execute(std::string_view, const db::Binds&) override { return 0; }
  db::ResultSet QueryReadOnly(std::string_view sql) override { return Query(sql, {}); }
  std::unique_ptr<db::Procedure> PrepareProcedure(std::string_view) override { return nullptr; }
  void Begin() override {}
  void Commit() override {}
  void Rollback() noexcept override {}
  bool InTransaction() const noexcept override { return false; }

  std::deque<db::ResultSet> replies;
  std::vector<std::string> statements;
};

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
struct Record {
  std::string FCd;
  std::string FNome;
  std::string FValor;
  std::string FQtd_Registro;
  std::vector<Child> FFilhos;
};
struct List {
  std::vector<Record> FLista;
};

ListSpec<Record> Spec() {
  ListSpec<Record> s;
  s.key = "CD";
  s.fields = {{"CD", &Record::FCd}, {"NOME", &Record::FNome}, {"VALOR", &Record::FValor}};
  s.children = {
      ChildQuery<Record>("SELECT CD, NOME FROM FILHO WHERE CD_PAI = ", "", &Record::FFilhos,
                         std::vector<Field<Child>>{{"CD", &Child::FCd}, {"NOME", &Child::FNome}})};
  s.count_prefix = "Preparando para receber coisas. Total: ";
  s.row_prefix = "Obtendo Coisa: ";
  s.name_column = "NOME";
  s.closing = "Coisa - Processo Finalizado.";
  s.count_field = &Record::FQtd_Registro;
  return s;
}

class ListQueryTest : public testing::Test {
 protected:
  ListContext Context() {
    return ListContext{connection_, [this](const std::string& line) { log_.push_back(line); }};
  }
  ScriptedConnection connection_;
  std::vector<std::string> log_;
};

TEST(ListQueryText, QuotesAndModes) {
  EXPECT_EQ(q(""), "''");
  EXPECT_EQ(q("O'Brien"), "'O''Brien'");
  EXPECT_EQ(q("'; DROP TABLE X --"), "'''; DROP TABLE X --'");
  EXPECT_EQ(ModeOf("T"), Mode::kCount);
  EXPECT_EQ(ModeOf("I"), Mode::kWindow);
  for (const char* other : {"", "t", "i", "TT", " T", "X"}) EXPECT_EQ(ModeOf(other), Mode::kAll);
}

TEST(ListQueryText, BareIntegerAcceptsOnlyPlainNumbers) {
  for (const char* good : {"0", "5", "-1", "123456789012345678"}) {
    EXPECT_EQ(BareInteger(good, "Código"), good);
  }
  for (const char* bad : {"", "-", "1.5", "1,5", " 1", "1 ", "1e3", "1 OR 1=1", "0x10",
                          "1234567890123456789", "５"}) {
    EXPECT_THROW(BareInteger(bad, "Código"), db::Error) << bad;
  }
}

TEST(ListQueryText, PagedStatementHeadAndWindowFollowTheMode) {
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
    EXPECT_EQ(PagedStatement({c.tipo, c.inicio, c.fim}, body, "CD"), c.expected) << c.tipo;
  }
}

TEST_F(ListQueryTest, CountModeMakesOneRecordWithTheCount) {
  connection_.replies.push_back(Rows({"QTD"}, {{int64_t{0}}}));
  auto list = RunList(Context(), Spec(), &List::FLista, Mode::kCount, "S");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->FLista.size(), 1u);
  EXPECT_EQ(list->FLista[0].FQtd_Registro, "0");
  EXPECT_EQ(list->FLista[0].FCd, "");
  EXPECT_TRUE(list->FLista[0].FFilhos.empty());
  EXPECT_EQ(connection_.statements, std::vector<std::string>{"S"});  // no child query
  EXPECT_EQ(log_,
            (std::vector<std::string>{"Preparando para receber coisas. Total: 0",
                                      "Coisa - Processo Finalizado.", std::string(kSeparator28)}));
}

TEST_F(ListQueryTest, RowsAreMappedInOrderWithTheirChildren) {
  connection_.replies.push_back(
      Rows({"LINHA", "CD", "NOME", "VALOR"}, {{int64_t{1}, int64_t{7}, std::string("Ana"), 12.5},
                                              {int64_t{2}, std::string("O'K"), db::Value{}, 3.0}}));
  connection_.replies.push_back(
      Rows({"CD", "NOME"}, {{int64_t{1}, std::string("a")}, {int64_t{2}, std::string("b")}}));
  connection_.replies.push_back(Rows({"CD", "NOME"}, {}));
  auto list = RunList(Context(), Spec(), &List::FLista, Mode::kWindow, "S");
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
                                            std::string(kSeparator28)}));
}

// Texts are moved from the result into the records; a column copied into two fields must reach
// both, in the list and in its children.
TEST_F(ListQueryTest, AColumnMappedTwiceFillsBothFields) {
  connection_.replies.push_back(
      Rows({"CD", "NOME", "VALOR"}, {{std::string("k1"), std::string("Ana Maria Souza"), 1.5}}));
  connection_.replies.push_back(Rows({"CD", "NOME"}, {{int64_t{3}, std::string("filho longo")}}));
  auto spec = Spec();
  spec.fields = {{"CD", &Record::FCd}, {"NOME", &Record::FNome}, {"NOME", &Record::FValor}};
  spec.children = {ChildQuery<Record>(
      "SELECT CD, NOME FROM FILHO WHERE CD_PAI = ", "", &Record::FFilhos,
      std::vector<Field<Child>>{{"NOME", &Child::FCd}, {"NOME", &Child::FNome}})};
  auto list = RunList(Context(), spec, &List::FLista, Mode::kAll, "S");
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
  connection_.replies.push_back(Rows({"CD", "NOME", "VALOR"}, {}));
  auto spec = Spec();
  spec.closing = "";
  spec.separator = kSeparator30;
  EXPECT_EQ(RunList(Context(), spec, &List::FLista, Mode::kAll, "S"), nullptr);
  EXPECT_EQ(log_, std::vector<std::string>{std::string(kSeparator30)});
}

TEST_F(ListQueryTest, ADatabaseErrorEndsTheCallWithoutLogLines) {
  // The main statement succeeds, the child statement of its first row fails.
  connection_.replies.push_back(
      Rows({"CD", "NOME", "VALOR"}, {{int64_t{1}, std::string("Ana"), db::Value{}}}));
  EXPECT_THROW(RunList(Context(), Spec(), &List::FLista, Mode::kAll, "S"), db::Error);
  EXPECT_EQ(log_, std::vector<std::string>{"Obtendo Coisa: Ana"});

  // A statement that lacks a mapped column is an error, not an empty field.
  log_.clear();
  connection_.replies.push_back(Rows({"CD", "NOME"}, {{int64_t{1}, std::string("Ana")}}));
  EXPECT_THROW(RunList(Context(), Spec(), &List::FLista, Mode::kAll, "S"), db::Error);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ListQueryTest, HooksReplaceTheRowLineAndAddValues) {
  connection_.replies.push_back(
      Rows({"CD", "NOME", "VALOR"}, {{int64_t{1}, std::string("Ana"), std::string("x")}}));
  connection_.replies.push_back(Rows({"CD", "NOME"}, {}));
  auto spec = Spec();
  spec.row_line = [](const RowView& row) {
    return "Linha " + row.Text("CD") + "/" + row.Text("VALOR");
  };
  spec.opened_line = "Query aberta";
  auto list = RunList(Context(), spec, &List::FLista, Mode::kAll, "S",
                      std::function<void(Record&)>([](Record& r) { r.FQtd_Registro = "k"; }));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->FLista[0].FQtd_Registro, "k");
  EXPECT_EQ(log_,
            (std::vector<std::string>{"Query aberta", "Linha 1/x", "Coisa - Processo Finalizado.",
                                      std::string(kSeparator28)}));
}

}  // namespace
}  // namespace server::lists
