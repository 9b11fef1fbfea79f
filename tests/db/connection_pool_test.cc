/*
 * Exercises LocalPool with factories that make FakeConnections and count how many were opened. The
 * tests cover lending an idle connection again before opening another, waiting up to the
 * configured time when every slot is lent, and ending a lease that still holds an open
 * transaction. They also cover connections that are lost, closed or hit a statement error, and an
 * open that fails. A last test runs a pool from NewConnectionPool on the embedded engine to show
 * that one lease's uncommitted work is never visible to another.
 */
#include "db/connection_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "db_test_support.h"
#include "support/fake_connection.h"

namespace db {
namespace {

using namespace std::chrono_literals;

using testing_util::FakeConnection;

// Makes every later statement of `connection` (a FakeConnection) fail with `category`.
void FailFrom(Connection& connection, ErrorCategory category) {
  // The static_cast is unchecked, so this may only be given connections that a FakeConnection
  // factory made.
  static_cast<FakeConnection&>(connection).otherwise = Error(category, "falhou");
}

class LocalPoolTest : public ::testing::Test {
 protected:
  std::shared_ptr<ConnectionPool> MakePool(size_t size, std::chrono::milliseconds wait = 2s) {
    return std::make_shared<LocalPool>(
        [this]() -> std::unique_ptr<Connection> {
          // Thrown from inside the factory, so the pool sees an open that failed.
          if (refuse_open) throw Error(ErrorCategory::kConnection, "ORA-12541: sem listener");
          // Counted after the refusal check, so `opened` counts successful opens only.
          ++opened;
          return std::make_unique<FakeConnection>();
        },
        PoolOptions{size, wait});
  }
  std::atomic<int> opened{0};
  bool refuse_open = false;
};

TEST_F(LocalPoolTest, LendsIdleConnectionsAgainAndOpensOnlyWhatIsNeeded) {
  auto pool = MakePool(2);
  { PooledConnection a = pool->Borrow(); }
  { PooledConnection b = pool->Borrow(); }
  // The second lease got back the connection the first one returned, so only one was ever opened.
  EXPECT_EQ(opened, 1);
  PooledConnection a = pool->Borrow();
  PooledConnection b = pool->Borrow();
  // With both leases held at once, the second Borrow had to open a second connection, which size 2
  // allows.
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(pool->stats().lent, 2u);
  a.Release();
  EXPECT_EQ(pool->stats().lent, 1u);
  // Release ends the lease but leaves the connection open and idle, so open stays at 2 while lent
  // drops to 1.
  EXPECT_EQ(pool->stats().open, 2u);
}

TEST_F(LocalPoolTest, AFullPoolMakesTheCallWaitThenFailsClearly) {
  auto pool = MakePool(1, 100ms);
  PooledConnection held = pool->Borrow();
  auto started = std::chrono::steady_clock::now();
  try {
    // The pool's only connection is held, so this Borrow waits out the 100 ms and then throws.
    pool->Borrow();
    FAIL() << "borrowed beyond the pool's size";
  } catch (const Error& e) {
    EXPECT_EQ(e.category(), ErrorCategory::kConnection);
    EXPECT_STREQ(e.what(),
                 "Tempo esgotado aguardando uma conexão livre com o banco de dados (1 em uso; "
                 "espera de 100 ms)");
  }
  // Proves the failing call really waited for the whole configured wait rather than failing at
  // once.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);

  // A connection given back by another call ends the wait.
  auto waiting = MakePool(1, 5s);
  PooledConnection first = waiting->Borrow();
  std::thread giver([&] {
    std::this_thread::sleep_for(50ms);
    // Giving the connection back from another thread is what wakes the Borrow below, which could
    // otherwise wait up to 5 s.
    first.Release();
  });
  PooledConnection second = waiting->Borrow();
  giver.join();
  EXPECT_TRUE(second);
  EXPECT_EQ(opened, 2);  // one per pool
}

TEST_F(LocalPoolTest, AConnectionNeverGoesBackWithAnOpenTransaction) {
  auto pool = MakePool(1);
  {
    PooledConnection lease = pool->Borrow();
    lease->Begin();
    lease->Execute("UPDATE T SET A = 1", {});
  }  // the call ended without commit or rollback
  PooledConnection again = pool->Borrow();
  // The pool ended the abandoned transaction before lending the connection again, and it reused
  // that connection instead of opening a new one.
  EXPECT_FALSE(again->InTransaction());
  EXPECT_EQ(opened, 1);
}

TEST_F(LocalPoolTest, ABrokenConnectionIsDroppedAndReplaced) {
  struct Case {
    const char* name;
    std::function<void(Connection&)> use;
    bool reused;
  };
  // `reused` says whether the pool keeps the connection. A connection-category error or a closed
  // connection makes it drop the connection, while an ordinary statement error keeps it.
  const Case cases[] = {
      {"lost connection", [](Connection& c) { FailFrom(c, ErrorCategory::kConnection); }, false},
      {"closed", [](Connection& c) { c.Close(); }, false},
      {"statement error", [](Connection& c) { FailFrom(c, ErrorCategory::kInvalidStatement); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened = 0;
    FakeConnection* fake = nullptr;
    auto pool = std::make_shared<LocalPool>(
        [&]() -> std::unique_ptr<Connection> {
          ++opened;
          auto made = std::make_unique<FakeConnection>();
          fake = made.get();
          return made;
        },
        PoolOptions{1, 1s});
    {
      PooledConnection lease = pool->Borrow();
      // `fake` was set by the factory, so it is the very connection this lease holds.
      c.use(*fake);
      try {
        // Runs a statement so the failure happens through the lease. The Error is swallowed
        // because only what the pool does afterwards is checked.
        lease->Query("SELECT 1 FROM DUAL", {});
      } catch (const Error&) {
      }
      // Makes the fake answer normally again, so a connection the pool kept does not fail the
      // checks on the next lease.
      fake->otherwise = ResultSet{};
    }
    PooledConnection next = pool->Borrow();
    // A dropped connection is replaced by a fresh open. In every case exactly one connection stays
    // open.
    EXPECT_EQ(opened, c.reused ? 1 : 2);
    EXPECT_TRUE(next->IsConnected());
    EXPECT_EQ(pool->stats().open, 1u);
  }
}

TEST_F(LocalPoolTest, AFailedOpenFreesItsPlace) {
  auto pool = MakePool(1, 50ms);
  refuse_open = true;
  // With refuse_open set, the factory throws and Borrow passes that Error on.
  EXPECT_THROW(pool->Borrow(), Error);
  refuse_open = false;
  PooledConnection lease = pool->Borrow();  // no slot was kept by the failed open
  EXPECT_TRUE(lease);
}

// The embedded engine through the pool: what one call leaves uncommitted is never seen by the
// next borrower, and a call that failed inside its transaction gives back a clean connection.
TEST(ConnectionPoolSqlite, CallsNeverSeeAnotherCallsOpenTransaction) {
  testing::TempErp erp;
  // Two slots on a temporary ERP file, so that two leases below can hold separate connections at
  // the same time.
  auto pool = NewConnectionPool(erp.MakeAccount(), PoolOptions{2, 2s});
  {
    PooledConnection setup = pool->Borrow();
    setup->Execute("CREATE TABLE T (A NUMBER)", {});
  }
  {
    PooledConnection call = pool->Borrow();
    call->Begin();
    call->Execute("INSERT INTO T VALUES (1)", {});
    // The failed statement leaves the transaction open. The lease then ends with neither commit
    // nor rollback.
    EXPECT_THROW(call->Execute("INSERT INTO NAO_EXISTE VALUES (1)", {}), Error);
  }  // failed call: the frame would roll back; here the pool does
  PooledConnection a = pool->Borrow();
  PooledConnection b = pool->Borrow();
  for (PooledConnection* lease : {&a, &b}) {
    // Whichever connection served the failed call, neither is still in a transaction, and neither
    // sees the row that call inserted.
    EXPECT_FALSE((*lease)->InTransaction());
    EXPECT_EQ((*lease)->Query("SELECT COUNT(*) N FROM T", {}).Text(0, 0), "0");
  }
  a->Begin();
  a->Execute("INSERT INTO T VALUES (2)", {});
  // b cannot see a's uncommitted insert. The count changes only after a commits.
  EXPECT_EQ(b->Query("SELECT COUNT(*) N FROM T", {}).Text(0, 0), "0");
  a->Commit();
  EXPECT_EQ(b->Query("SELECT COUNT(*) N FROM T", {}).Text(0, 0), "1");
}

}  // namespace
}  // namespace db
