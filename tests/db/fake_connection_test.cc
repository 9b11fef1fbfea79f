// The tests' fake connection: the script answers first, the real connection the rest, and the
// record holds everything that was asked in order.
#include "support/fake_connection.h"

#include <gtest/gtest.h>

#include "support/erp_files.h"

namespace testing_util {
namespace {

using Kind = FakeConnection::Kind;

// The CREATE TABLE goes to the real connection because the script is still empty. The scripted
// error then answers the first insert instead of the database.
TEST(FakeConnectionTest, ScriptFirstThenTheRealConnectionAndEverythingRecorded) {
  TempErp erp;
  FakeConnection fake(db::OpenConnection(erp.MakeAccount()));
  fake.Execute("CREATE TABLE T (A NUMBER(5))");
  fake.script.push_back(db::Error(db::ErrorCategory::kConstraint, "ORA-00001: violada"));
  EXPECT_THROW(fake.Execute("INSERT INTO T (A) VALUES (:A)", {{"A", int64_t{1}}}), db::Error);
  EXPECT_EQ(fake.Execute("INSERT INTO T (A) VALUES (:A)", {{"A", int64_t{2}}}), 1);
  EXPECT_EQ(Scalar(fake, "SELECT SUM(A) FROM T"), "2");  // the scripted insert never ran
  EXPECT_EQ(fake.QueryReadOnly("SELECT A FROM T").RowCount(), 1u);

  // Five calls are sent: the create, the scripted insert, the real insert, the SUM query and the
  // read-only query. sent[2] is the insert that ran.
  ASSERT_EQ(fake.sent.size(), 5u);
  EXPECT_EQ(fake.sent[1].kind, Kind::kExecute);
  ASSERT_EQ(fake.sent[2].binds.size(), 1u);
  EXPECT_EQ(fake.sent[2].binds[0].value, db::Value(int64_t{2}));
  EXPECT_EQ(fake.Texts(Kind::kQuery), std::vector<std::string>{"SELECT SUM(A) FROM T"});
  EXPECT_EQ(fake.Texts(Kind::kReadOnly), std::vector<std::string>{"SELECT A FROM T"});
  // statements also counts all five calls here. The procedure test below shows that procedure
  // calls stay out of it.
  EXPECT_EQ(fake.statements.size(), 5u);
}

TEST(FakeConnectionTest, StandAloneProceduresKeepTheirValuesAndFollowTheScript) {
  FakeConnection fake;
  // otherwise answers once the script is spent. With no real connection behind it, the second
  // Execute throws.
  fake.otherwise = db::Error(db::ErrorCategory::kOther, "ORA-06550: falhou");
  auto procedure = fake.PrepareProcedure("PCK.P_X");
  procedure->Set(2, db::Value(std::string("b")));
  EXPECT_EQ(procedure->Get(2), db::Value(std::string("b")));
  // An index that was never Set reads back as an empty Value.
  EXPECT_EQ(procedure->Get(7), db::Value());
  fake.script.push_back(db::ResultSet{});
  procedure->Execute();
  EXPECT_THROW(procedure->Execute(), db::Error);  // the script is spent
  ASSERT_EQ(fake.sent.size(), 2u);
  EXPECT_EQ(fake.sent[0].kind, Kind::kProcedure);
  EXPECT_EQ(fake.sent[0].text, "PCK.P_X");
  // A positional value is recorded with its index as the bind name.
  EXPECT_EQ(fake.sent[0].binds[0].name, "2");
  EXPECT_TRUE(fake.statements.empty());
}

}  // namespace
}  // namespace testing_util
