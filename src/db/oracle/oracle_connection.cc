#include "db/oracle/oracle_connection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <span>

#include "base/event_counts.h"
#include "db/oracle/oracle_statement.h"
#include "db/read_limits.h"
#include "db/sql_literal.h"

namespace db::oracle {
namespace {

using namespace oci;

// The session conventions as one ALTER SESSION (settings of this server, not device input;
// quoted all the same).
std::string AlterSession(const SessionSettings& s) {
  return "ALTER SESSION SET NLS_DATE_FORMAT = " + Quoted(s.date_format) +
         " NLS_NUMERIC_CHARACTERS = " + Quoted(std::string{s.decimal_mark, s.group_mark}) +
         " NLS_SORT = " + Quoted(s.sort);
}

// The pool tag of a session set up with `alter_session`: a plain token, since the client reads
// '=' and ';' in a tag as properties.
std::string SessionTag(const std::string& alter_session) {
  char text[32];
  std::snprintf(text, sizeof text, "SYNC_%016zx", std::hash<std::string>{}(alter_session));
  return text;
}

}  // namespace

OracleConnection::OracleConnection(SessionSettings session)
    : session_(std::move(session)), tag_(SessionTag(AlterSession(session_))) {}

OracleConnection::~OracleConnection() { Close(); }

void OracleConnection::Open(const Account& account) {
  Close();
  Account target = account;
  if (std::string_view(target.database).starts_with(kOraclePrefix)) {
    target.database.erase(0, kOraclePrefix.size());
  }
  pool_ = SessionPool::ForAccount(target);
  options_ = pool_->options();
  handles_ = OciHandles{&pool_->oci(), pool_->env(), nullptr, nullptr, false};
  if (Oci().HandleAlloc(handles_.env, reinterpret_cast<void**>(&handles_.error), kHtypeError, 0,
                        nullptr) != kSuccess) {
    throw Error(ErrorCategory::kConnection, "the Oracle error handle could not be allocated");
  }
  bool fresh = false;
  try {
    handles_.svc = pool_->Acquire(handles_.error, tag_, fresh);
    handles_.SetCallTimeout(options_.call_timeout);
    if (fresh) SetUpSession();
  } catch (...) {
    handles_.lost = true;  // a half set-up session is dropped, not lent again
    Close();
    throw;
  }
}

void OracleConnection::SetUpSession() {
  Statement statement(handles_, AlterSession(session_), options_.prefetch_rows);
  statement.Execute(false);
}

void OracleConnection::Close() noexcept {
  if (handles_.svc) {
    if (in_transaction_ && !handles_.lost) {
      Oci().TransRollback(handles_.svc, handles_.error, kDefault);
    }
    pool_->Release(handles_.svc, handles_.error, tag_, handles_.lost);
    handles_.svc = nullptr;
  }
  if (handles_.error) {
    Oci().HandleFree(handles_.error, kHtypeError);
    handles_.error = nullptr;
  }
  in_transaction_ = false;
}

void OracleConnection::CheckOpen() const {
  if (handles_.svc && handles_.lost) {
    throw Error(ErrorCategory::kConnection, "The connection to the Oracle database was lost");
  }
  if (!handles_.svc) throw Error(ErrorCategory::kConnection, "Connection is not open");
}

template <typename Then>
auto OracleConnection::Run(std::string_view sql, const Binds& binds, Then then) {
  base::DatabaseTimer timer;
  CheckOpen();
  Statement statement(handles_, sql, options_.prefetch_rows);
  statement.Bind(binds);
  statement.Execute(!in_transaction_);  // outside a transaction each statement commits
  return then(statement);
}

ResultSet OracleConnection::Query(std::string_view sql, const Binds& binds) {
  return Run(sql, binds, [](Statement& s) { return s.IsQuery() ? s.Fetch(0) : ResultSet{}; });
}

int64_t OracleConnection::Execute(std::string_view sql, const Binds& binds) {
  return Run(sql, binds, [](Statement& s) { return s.IsQuery() ? int64_t{0} : s.RowCount(); });
}

int64_t OracleConnection::ExecuteMany(std::string_view sql, const std::vector<Binds>& rows) {
  base::DatabaseTimer timer;
  CheckOpen();
  int64_t changed = 0;
  for (size_t first = 0; first < rows.size(); first += kArrayRows) {
    std::span<const Binds> batch(rows.data() + first, std::min(kArrayRows, rows.size() - first));
    Statement statement(handles_, sql, options_.prefetch_rows);
    if (batch.size() > 1 && !statement.IsQuery() && statement.BindArrays(batch)) {
      statement.Execute(!in_transaction_, static_cast<ub4>(batch.size()));
      changed += statement.RowCount();
      continue;
    }
    for (const Binds& binds : batch) {
      Statement single(handles_, sql, options_.prefetch_rows);
      single.Bind(binds);
      single.Execute(!in_transaction_);
      changed += single.IsQuery() ? 0 : single.RowCount();
    }
  }
  return changed;
}

ResultSet OracleConnection::QueryReadOnly(std::string_view sql, const Binds& binds) {
  base::DatabaseTimer timer;
  CheckOpen();
  Statement statement(handles_, sql, options_.prefetch_rows);
  if (!statement.IsQuery()) {
    throw Error(ErrorCategory::kInvalidStatement,
                "Somente uma instrução SELECT pode ser executada nesta consulta");
  }
  statement.Bind(binds);
  // Outside a transaction the statement gets a read-only one of its own. Inside the caller's
  // transaction (a lot formula during an upload) a SELECT cannot change data (ORA-14551), and
  // rolling back to a savepoint afterwards releases any lock it took (FOR UPDATE).
  const bool nested = in_transaction_;
  if (nested) {
    Statement savepoint(handles_, "SAVEPOINT SYNC_LEITURA", 0);
    savepoint.Execute(false);
  } else {
    Statement read_only(handles_, "SET TRANSACTION READ ONLY", 0);
    read_only.Execute(false);
    in_transaction_ = true;
  }
  auto undo = [&] {
    if (!nested) {
      Rollback();
      return;
    }
    Statement back(handles_, "ROLLBACK TO SAVEPOINT SYNC_LEITURA", 0);
    back.Execute(false);
  };
  // The caller's limits for this thread (the server's settings) win over the driver's defaults.
  // The time limit bounds the statement as a whole: each round trip gets what is left of it.
  const ReadLimits& limits = CurrentReadLimits();
  const auto timeout = limits.time.count() > 0 ? limits.time : options_.read_only_timeout;
  const size_t max_bytes = limits.bytes > 0 ? limits.bytes : options_.read_only_max_bytes;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  handles_.SetCallTimeout(timeout);
  try {
    statement.Execute(false);
    ResultSet rows = statement.Fetch(max_bytes, deadline);
    handles_.SetCallTimeout(options_.call_timeout);
    undo();
    return rows;
  } catch (...) {
    handles_.SetCallTimeout(options_.call_timeout);
    try {
      undo();
    } catch (...) {
      // The session is checked below; the statement's own error is the one to report.
    }
    // A call cut by its time limit may leave the session unusable: find out now.
    if (!handles_.lost && Oci().Ping(handles_.svc, handles_.error, kDefault) != kSuccess) {
      handles_.lost = true;
    }
    throw;
  }
}

void OracleConnection::Begin() {
  CheckOpen();
  if (in_transaction_) {
    throw Error(ErrorCategory::kOther, "A transaction is already open on this connection");
  }
  in_transaction_ = true;  // Oracle opens it with the first statement
}

void OracleConnection::Commit() {
  CheckOpen();
  if (!in_transaction_) return;
  in_transaction_ = false;  // a failed commit has rolled the transaction back
  handles_.Check(Oci().TransCommit(handles_.svc, handles_.error, kDefault));
}

void OracleConnection::Rollback() noexcept {
  if (handles_.svc && !handles_.lost &&
      Oci().TransRollback(handles_.svc, handles_.error, kDefault) != kSuccess) {
    int code = 0;
    OciMessage(Oci(), handles_.error, kHtypeError, &code);
    if (IsConnectionLost(code)) handles_.lost = true;
  }
  in_transaction_ = false;
}

}  // namespace db::oracle
