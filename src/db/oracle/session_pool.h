// The OCI environment and session pool of one account. Connections borrow a database session
// from it when they open and give it back when they close, so the number of Oracle sessions is
// bounded by DriverOptions::pool_max whatever the number of device sessions.
//
// The environment is created in AL32UTF8 (our side always sees UTF-8; the client converts from
// the database's character set) under NLS_LANG "BRAZILIAN PORTUGUESE_BRAZIL.WE8MSWIN1252". The
// TNS configuration folder is TNS_ADMIN when the environment sets it, else the executable's
// folder. A session gets the session conventions (SessionSettings) once, when it is created:
// the pool tags it, and a tagged session comes back with them already set.
//
// A session idle in the pool longer than DriverOptions::idle_check is pinged before it is lent;
// a dead one is dropped and another taken. Log-on warnings (ORA-28002: the password will expire)
// let the session through and go to DriverOptions::log.
//
// Thread-safe: every member may be called from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/oracle/driver_options.h"
#include "db/oracle/oci_library.h"

namespace db::oracle {

// A parameter of a stored procedure as the data dictionary describes it.
struct ProcedureArgument {
  std::string name;
  std::string data_type;  // "NUMBER", "VARCHAR2", "DATE", ...
  bool in = true;
  bool out = false;
};

class SessionPool {
 public:
  // The pool of `account` (user, password, TNS name or Easy Connect text), created on first use
  // with the options of that moment and shared by every connection of the same account until
  // CloseAll(). Throws db::Error when the client library cannot be loaded or the pool cannot
  // be created.
  static std::shared_ptr<SessionPool> ForAccount(const Account& account);
  // Forgets every pool; each closes its sessions once its last connection is gone.
  static void CloseAll();
  // Interrupts the call each lent session is running (OCIBreak): it ends with ORA-01013. For
  // the stop of the server, once calls in progress have had their time.
  static void BreakAll() noexcept;

  SessionPool(std::shared_ptr<const OciLibrary> library, const Account& account,
              const DriverOptions& options);
  ~SessionPool();
  SessionPool(const SessionPool&) = delete;
  SessionPool& operator=(const SessionPool&) = delete;

  const OciLibrary& oci() const { return *library_; }
  OCIEnv* env() const { return env_; }
  const DriverOptions& options() const { return options_; }
  const std::string& user() const { return user_; }

  // A session of the pool, waiting up to pool_wait for a free one, preferably one released
  // with `tag` (the conventions it was set up with). `fresh` is true when the session does not
  // carry the tag yet: the caller sets it up. A session idle past idle_check answers a ping
  // first. Throws db::Error with Oracle's message (ORA-01017, ORA-12154, ORA-24457, ...).
  OCISvcCtx* Acquire(OCIError* error, const std::string& tag, bool& fresh);
  // Gives a session back tagged `tag` (empty: untagged); `drop` closes it instead (a broken
  // session is never lent again).
  void Release(OCISvcCtx* session, OCIError* error, const std::string& tag, bool drop) noexcept;

  // The parameter list of a procedure, read once from the data dictionary by `lookup` and kept.
  using ArgumentLookup = std::function<std::vector<ProcedureArgument>()>;
  std::vector<ProcedureArgument> Arguments(const std::string& name, const ArgumentLookup& lookup);
  // Drops the kept parameter list of `name` (the package was changed: PLS-00306).
  void ForgetArguments(const std::string& name);

 private:
  void Log(const std::string& line) const;
  // A stable key of the database session behind `session` (its user session handle).
  void* SessionKey(OCISvcCtx* session, OCIError* error) const;
  // Whether a session released at `idle_since` still answers; drops it when not.
  bool Alive(OCISvcCtx* session, OCIError* error, void* key);
  void BreakLent() noexcept;

  std::shared_ptr<const OciLibrary> library_;
  DriverOptions options_;
  std::string user_;
  OCIEnv* env_ = nullptr;
  OCIError* error_ = nullptr;  // the pool's own calls, under mutex_
  OCISPool* pool_ = nullptr;
  std::string pool_name_;
  std::mutex mutex_;
  std::map<std::string, std::vector<ProcedureArgument>> arguments_;
  std::map<void*, std::chrono::steady_clock::time_point> idle_since_;  // by SessionKey
  std::set<OCISvcCtx*> lent_;
};

// Sets NLS_LANG and, when unset, TNS_ADMIN for the client library. Runs once; call it at the
// start of the process, before any thread exists (setenv is not safe beside other threads).
void PrepareClientEnvironment();

// Oracle's message for the last failed call on `error`, "ORA-nnnnn: ..." without the trailing
// line break, and its code (0 when there is none).
std::string OciMessage(const OciLibrary& oci, void* handle, oci::ub4 handle_type, int* code);
// The db::Error for Oracle error `code` with `message`.
Error OciError(int code, const std::string& message);
// Whether Oracle error `code` means the session is gone (lost connection, killed session).
bool IsConnectionLost(int code);

}  // namespace db::oracle
