// A stand-in for the Oracle client library: the OCI functions the driver calls, implemented over
// SQLite so the driver's conversions, pooling and error paths run in the normal test run.
//
// The connect string is the path of a SQLite file (a missing file is ORA-12154). When the file
// has a table STANDIN_USERS(USERNAME, PASSWORD) a login must match a row (else ORA-01017).
// Statements run on SQLite as written, with a DUAL view. "ALTER SESSION" is accepted and
// counted, "SET TRANSACTION READ ONLY" makes SQLite query-only until the transaction ends, and
// "BEGIN <name>(:1, ...); END;" runs the row of STANDIN_PROCEDURES(NAME, BODY) named <name>:
// BODY is a SELECT over ?1..?n that returns the new value of every parameter (a call with
// another number of parameters fails with PLS-00306). The SQL function
// standin_raise('ORA-nnnnn: text') fails the statement with that Oracle error,
// standin_raise_once(key, 'ORA-nnnnn: text') only the first time for each key, and
// standin_sleep(ms) waits, within the call's time-out. A declared type LONG is described as
// LONG and fetched piecewise through the define's callback.
//
// Like OCI, the call time-out bounds each round trip (execute, fetch), lock waits included;
// OCIBreak ends the call in progress with ORA-01013.
//
// Extra entry points for tests: oci_stand_in_drop_sessions() (every open session behaves as a
// lost connection), oci_stand_in_open_sessions(), oci_stand_in_session_setups(),
// oci_stand_in_env_charset(), oci_stand_in_logon_warning(code, message) (log-ons from now on
// succeed with that warning; code 0 ends it), and the counters oci_stand_in_pings(),
// oci_stand_in_resets(), oci_stand_in_executes(), oci_stand_in_long_binds().
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/oracle/oci_api.h"
#include "stand_in_number.h"

using namespace db::oracle::oci;

namespace {

// One SQLite connection per pooled session. The two flags are written by other threads
// (oci_stand_in_drop_sessions, OCIBreak) while the SQLite thread reads them in the progress, busy
// and sleep callbacks, which is why they are atomic.
struct Session {
  sqlite3* db = nullptr;
  // Matched against the wanted tag in OCISessionGet and replaced on release with kSessRlsRetag; a
  // new session starts with an empty tag.
  std::string tag;
  // Only set here, by oci_stand_in_drop_sessions; Lost then fails every later call on the session
  // with ORA-03113.
  std::atomic<bool> broken{false};
  // Stays set until OCIReset clears it, so later long-running calls on the session are cancelled
  // as well.
  std::atomic<bool> interrupted{false};  // OCIBreak
  // Zero disables the time-out: TimedOut then always returns false.
  unsigned call_timeout_ms = 0;
  std::chrono::steady_clock::time_point deadline;
  // Starts a round trip: the call time-out runs from now.
  void StartCall() {
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(call_timeout_ms);
  }
  bool TimedOut() const { return call_timeout_ms && std::chrono::steady_clock::now() > deadline; }
};

// Guards g_sessions, the log-on warning, g_raised_once and g_pools. Code holding a pool's mutex
// may take this one inside it (OpenSession, CloseSession), so it must never be held while a pool
// mutex is taken.
std::mutex g_sessions_mutex;
std::set<Session*> g_sessions;
std::atomic<int> g_setups{0};
std::atomic<int> g_charset{0};
std::atomic<int> g_pings{0};
std::atomic<int> g_resets{0};
std::atomic<int> g_executes{0};
std::atomic<int> g_long_binds{0};
int g_logon_warning = 0;  // under g_sessions_mutex, with its message
std::string g_logon_warning_message;
std::set<std::string> g_raised_once;       // under g_sessions_mutex
std::map<std::string, OCISPool*> g_pools;  // by pool name, under g_sessions_mutex

std::string Upper(std::string s) {
  // The cast to unsigned char keeps std::toupper defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Leading blanks and '(' are skipped, so "(SELECT ...)" counts as SELECT; the word ends at the
// first non-letter. Returns an empty string for blank SQL.
std::string FirstWord(const std::string& sql) {
  size_t start = sql.find_first_not_of(" \t\r\n(");
  if (start == std::string::npos) return "";
  size_t end = start;
  while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) ++end;
  return Upper(sql.substr(start, end - start));
}

// Placeholders (":NAME", ":1") in order of first appearance, outside quotes, upper case.
std::vector<std::string> Placeholders(const std::string& sql) {
  std::vector<std::string> names;
  for (size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] == '\'') {
      i = sql.find('\'', i + 1);
      if (i == std::string::npos) break;
      continue;
    }
    if (sql[i] != ':' || i + 1 >= sql.size()) continue;
    size_t end = i + 1;
    while (end < sql.size() &&
           (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_')) {
      ++end;
    }
    // A bare ':' or the first of "::" is not followed by a name character, so it is not a
    // placeholder.
    if (end == i + 1) continue;
    std::string name = Upper(sql.substr(i + 1, end - i - 1));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    // Resumes right after the name, since the loop's ++i follows.
    i = end - 1;
  }
  return names;
}

void SetError(OCIError* error, int code, const std::string& message);

}  // namespace

extern "C" {

struct OCIEnv {
  std::string message;
};
// A code of 0 means nothing is recorded; OCIErrorGet then returns kNoData.
struct OCIError {
  int code = 0;
  std::string message;
};
// open counts sessions created and not yet dropped, including idle ones; max bounds open. mutex
// guards idle and open, and freed wakes OCISessionGet waiters when a session is released.
struct OCISPool {
  std::string path, user, password, name;
  ub4 max = 1;
  // How long OCISessionGet waits for a free session when open has reached max; 0 fails at once.
  ub4 wait_ms = 0;
  std::mutex mutex;
  std::condition_variable freed;
  std::deque<Session*> idle;
  ub4 open = 0;
};
// Created by OCISessionGet and deleted by OCISessionRelease, which hands the session back to the
// pool.
struct OCISvcCtx {
  Session* session = nullptr;
  OCISPool* pool = nullptr;
};
struct OCIBind {
  std::string name;  // upper case, or empty when bound by position
  // 1-based index into OCIStmt::placeholders, which lists distinct names in order of first
  // appearance.
  ub4 position = 0;
  // Caller-owned memory; element row of an array bind starts at value + row * size.
  void* value = nullptr;
  sb4 size = 0;
  ub2 type = 0;
  sb2* indicator = nullptr;
  ub2* lengths = nullptr;  // per array element, when given
};
struct OCIDefine {
  void* value = nullptr;
  sb4 size = 0;
  ub2 type = 0;
  sb2* indicator = nullptr;
  ub2* length = nullptr;
  ub2* code = nullptr;
  // Set from kDynamicFetch; such a column is delivered through callback by WritePieces instead of
  // into value.
  bool dynamic = false;
  void* context = nullptr;
  OCICallbackDefine callback = nullptr;
};
struct OCIParam {
  std::string name;
  ub2 type = 1;
  ub2 size = 0;
};
struct OCILobLocator {
  // Whole content. For a CLOB it is UTF-8 text whose lengths and reads count characters rather
  // than bytes.
  std::string data;
  bool clob = true;
};
struct OCIStmt {
  OCISvcCtx* svc = nullptr;
  std::string sql;
  // Used for the statement type and to choose the execute path.
  std::string kind;  // first word, upper case
  std::vector<std::string> placeholders;
  // A deque, so the OCIBind pointers handed out by the bind calls stay valid as more binds are
  // added.
  std::deque<OCIBind> binds;
  // Keyed by column position, so fetch fills columns in ascending order and a second define of a
  // position replaces the first; map references stay valid across inserts.
  std::map<ub4, OCIDefine> defines;
  // Prepared anew on each execute; stays null until then.
  sqlite3_stmt* stmt = nullptr;
  bool has_row = false;  // stmt holds a row not fetched yet
  std::vector<OCIParam> columns;
  ub4 row_count = 0;
};

}  // extern "C"

namespace {

// A null error handle is allowed; the error is then dropped.
void SetError(OCIError* error, int code, const std::string& message) {
  if (!error) return;
  error->code = code;
  error->message = message;
}

// Always returns kError, so callers can write return Fail(...).
sword Fail(OCIError* error, int code, const std::string& message) {
  SetError(error, code, message);
  return kError;
}

// Registered to run every 1000 SQLite steps; a nonzero result aborts the statement with
// SQLITE_INTERRUPT, which FailSqlite turns into ORA-01013 or ORA-03156.
int ProgressHandler(void* context) {
  auto* session = static_cast<Session*>(context);
  return session->interrupted || session->TimedOut();
}

// A row lock held by another session: wait for it until the lock goes, the call times out or
// is broken (5 s at most, as a stand-in for waiting for ever).
int BusyHandler(void* context, int count) {
  auto* session = static_cast<Session*>(context);
  if (session->interrupted || session->TimedOut() || count >= 5000) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

void RaiseFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  // The argument becomes SQLite's error message; FailSqlite sees the "ORA-" prefix and reads the
  // code from it. A NULL argument gives "ORA-20000".
  const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  sqlite3_result_error(context, text ? text : "ORA-20000", -1);
}

// g_raised_once is shared by every session and nothing here clears it, so each key raises once per
// process. A NULL key counts as the empty key.
void RaiseOnceFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  const char* key = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  bool first = false;
  {
    std::lock_guard lock(g_sessions_mutex);
    first = g_raised_once.insert(key ? key : "").second;
  }
  if (first) {
    // Shifts argv so the message becomes the first argument RaiseFunction reads.
    RaiseFunction(context, 1, argv + 1);
  } else {
    sqlite3_result_null(context);
  }
}

void SleepFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  // The session arrives as user data, registered per connection in OpenSession.
  auto* session = static_cast<Session*>(sqlite3_user_data(context));
  auto until =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(sqlite3_value_int(argv[0]));
  // Checks the cancel flag and the time-out about every millisecond; on either it interrupts the
  // connection so the statement ends with SQLITE_INTERRUPT instead of sleeping on.
  while (std::chrono::steady_clock::now() < until) {
    if (session->interrupted || session->TimedOut()) {
      sqlite3_interrupt(sqlite3_context_db_handle(context));
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sqlite3_result_int(context, 1);
}

// Oracle's error for the SQLite failure of `db`.
sword FailSqlite(OCIError* error, sqlite3* db, Session* session) {
  std::string message = sqlite3_errmsg(db);
  int rc = sqlite3_errcode(db);
  if ((rc == SQLITE_INTERRUPT || rc == SQLITE_BUSY) && session->interrupted) {
    return Fail(error, 1013, "ORA-01013: user requested cancel of current operation");
  }
  if ((rc == SQLITE_INTERRUPT || rc == SQLITE_BUSY) && session->TimedOut()) {
    return Fail(error, 3156, "ORA-03156: OCI call timed out");
  }
  if (message.starts_with("ORA-")) return Fail(error, std::atoi(message.c_str() + 4), message);
  if (message.find("no such table") != std::string::npos) {
    return Fail(error, 942, "ORA-00942: table or view does not exist");
  }
  if (message.find("no such column") != std::string::npos) {
    // SQLite's "no such column: X" becomes "ORA-00904: X: invalid identifier", taking the text two
    // characters past the colon.
    return Fail(error, 904,
                "ORA-00904: " + message.substr(message.find(':') + 2) + ": invalid identifier");
  }
  if (message.find("UNIQUE constraint") != std::string::npos) {
    // Example: "UNIQUE constraint failed: T.ID" becomes "ORA-00001: unique constraint (T.ID)
    // violated".
    return Fail(
        error, 1,
        "ORA-00001: unique constraint (" + message.substr(message.find(':') + 2) + ") violated");
  }
  if (message.find("NOT NULL constraint") != std::string::npos) {
    return Fail(
        error, 1400,
        "ORA-01400: cannot insert NULL into (" + message.substr(message.find(':') + 2) + ")");
  }
  if (message.find("readonly") != std::string::npos) {
    return Fail(error, 1456,
                "ORA-01456: may not perform insert/delete/update operation inside a READ ONLY "
                "transaction");
  }
  if (message.find("syntax error") != std::string::npos) {
    return Fail(error, 900, "ORA-00900: invalid SQL statement");
  }
  // Any other SQLite failure keeps its message under code 20000.
  return Fail(error, 20000, "ORA-20000: " + message);
}

// Only reports success; most callers ignore the result.
bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Session* OpenSession(OCISPool* pool, OCIError* error) {
  auto session = std::make_unique<Session>();
  // Opened without SQLITE_OPEN_CREATE, so a missing file fails here as ORA-12154 instead of
  // creating an empty database.
  if (sqlite3_open_v2(pool->path.c_str(), &session->db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(session->db);
    SetError(error, 12154, "ORA-12154: TNS:could not resolve the connect identifier specified");
    return nullptr;
  }
  // WAL lets readers in one session proceed while another session writes, leaving the busy handler
  // to cover writer-against-writer waits.
  Exec(session->db, "PRAGMA journal_mode=WAL");
  sqlite3_busy_handler(session->db, BusyHandler, session.get());
  // A TEMP view lives only on this connection, so each session creates its own DUAL.
  Exec(session->db, "CREATE TEMP VIEW DUAL AS SELECT 'X' AS DUMMY");
  sqlite3_create_function(session->db, "standin_raise", 1, SQLITE_UTF8, nullptr, RaiseFunction,
                          nullptr, nullptr);
  sqlite3_create_function(session->db, "standin_raise_once", 2, SQLITE_UTF8, nullptr,
                          RaiseOnceFunction, nullptr, nullptr);
  sqlite3_create_function(session->db, "standin_sleep", 1, SQLITE_UTF8, session.get(),
                          SleepFunction, nullptr, nullptr);
  // Installed last, after the setup statements above, so they cannot be cut short by a cancel flag
  // or time-out.
  sqlite3_progress_handler(session->db, 1000, ProgressHandler, session.get());
  // Accounts, when the file lists them.
  sqlite3_stmt* stmt = nullptr;
  // When STANDIN_USERS is missing the prepare fails and every log-on is accepted. Otherwise the
  // log-on is refused only when the table has rows and none matches; the user name is compared
  // case-insensitively and the password exactly.
  if (sqlite3_prepare_v2(session->db,
                         "SELECT COUNT(*), SUM(UPPER(USERNAME) = UPPER(?1) AND PASSWORD = ?2) "
                         "FROM STANDIN_USERS",
                         -1, &stmt, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, pool->user.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, pool->password.c_str(), -1, SQLITE_TRANSIENT);
    bool refused = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0 &&
                   sqlite3_column_int(stmt, 1) == 0;
    sqlite3_finalize(stmt);
    if (refused) {
      sqlite3_close(session->db);
      SetError(error, 1017, "ORA-01017: invalid username/password; logon denied");
      return nullptr;
    }
  } else {
    sqlite3_finalize(stmt);
  }
  // Registered only after every check passes, so refused log-ons are never counted as open
  // sessions.
  std::lock_guard lock(g_sessions_mutex);
  g_sessions.insert(session.get());
  // The caller owns the session from here and ends it through CloseSession.
  return session.release();
}

void CloseSession(Session* session) {
  {
    // Unregistered before closing, so oci_stand_in_drop_sessions cannot touch a session being
    // freed.
    std::lock_guard lock(g_sessions_mutex);
    g_sessions.erase(session);
  }
  // sqlite3_close_v2 defers the actual close until statements still prepared on the connection are
  // finalized.
  sqlite3_close_v2(session->db);
  delete session;
}

// Statements refuse to run on a lost session, as a dead network connection would.
bool Lost(OCISvcCtx* svc, OCIError* error) {
  // A missing service context or session counts as not lost.
  if (!svc || !svc->session || !svc->session->broken) return false;
  SetError(error, 3113, "ORA-03113: end-of-file on communication channel");
  return true;
}

void EndTransaction(Session* session, const char* verb) {
  // Issues the verb only while a transaction is open. query_only is cleared either way, so a
  // read-only transaction always ends with it.
  if (!sqlite3_get_autocommit(session->db)) Exec(session->db, verb);
  Exec(session->db, "PRAGMA query_only=0");
}

// Binds the value OCI points at, element `row` of an array bind, to SQLite parameter `index`.
void BindValue(sqlite3_stmt* stmt, int index, const OCIBind& bind, ub4 row = 0) {
  // An indicator of -1 binds NULL whatever the buffer holds.
  if (bind.indicator && bind.indicator[row] == -1) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  const char* bytes = static_cast<const char*>(bind.value) + size_t{row} * bind.size;
  // Per-element lengths, when given, override size for the byte-counted default case only.
  const int length = bind.lengths ? bind.lengths[row] : bind.size;
  switch (bind.type) {
    case kSqltVnu:
      stand_in::BindNumber(stmt, index, reinterpret_cast<const uint8_t*>(bytes));
      break;
    case kSqltDat:
      sqlite3_bind_text(stmt, index,
                        stand_in::DecodeDate(reinterpret_cast<const uint8_t*>(bytes)).c_str(), -1,
                        SQLITE_TRANSIENT);
      break;
    case kSqltBdouble: {
      double v;
      std::memcpy(&v, bytes, sizeof v);
      sqlite3_bind_double(stmt, index, v);
      break;
    }
    // Null-terminated text, so its length is found by SQLite and size is ignored.
    case kSqltStr:
      sqlite3_bind_text(stmt, index, bytes, -1, SQLITE_TRANSIENT);
      break;
    // Any other type is bound as length bytes of text; for example a 10-byte buffer with
    // lengths[row] == 3 binds only its first 3 bytes.
    default:
      sqlite3_bind_text(stmt, index, bytes, length, SQLITE_TRANSIENT);
      break;
  }
}

// Writes SQLite value `value` where an output or define points, in OCI type `type`.
void WriteValue(sqlite3_value* value, void* target, sb4 size, ub2 type, sb2* indicator, ub2* length,
                ub2* code) {
  if (code) *code = 0;
  if (sqlite3_value_type(value) == SQLITE_NULL) {
    if (indicator) *indicator = -1;
    return;
  }
  if (indicator) *indicator = 0;
  std::string text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  auto* out = static_cast<uint8_t*>(target);
  switch (type) {
    case kSqltVnu: {
      char buf[64];
      // Integers are printed exactly. Doubles use %.15g, so a stored 0.1 becomes "0.1", but when
      // that would produce an exponent (1e-07) %.15f gives "0.000000100000000" instead. Text is
      // passed to EncodeNumber as it is.
      if (sqlite3_value_type(value) == SQLITE_INTEGER) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(sqlite3_value_int64(value)));
        text = buf;
      } else if (sqlite3_value_type(value) == SQLITE_FLOAT) {
        std::snprintf(buf, sizeof buf, "%.15g", sqlite3_value_double(value));
        text = buf;
        if (text.find('e') != std::string::npos) {
          std::snprintf(buf, sizeof buf, "%.15f", sqlite3_value_double(value));
          text = buf;
        }
      }
      stand_in::EncodeNumber(text, out);
      break;
    }
    case kSqltDat:
      stand_in::EncodeDate(text, out);
      break;
    case kSqltClob:
    case kSqltBlob: {
      // For LOB types the target holds a pointer to a locator, and the raw bytes are copied, not
      // the text form.
      auto* lob = *static_cast<OCILobLocator**>(target);
      lob->clob = type == kSqltClob;
      lob->data.assign(static_cast<const char*>(sqlite3_value_blob(value)),
                       static_cast<size_t>(sqlite3_value_bytes(value)));
      break;
    }
    case kSqltStr: {
      // Leaves room for the terminating NUL, so at most size - 1 characters are copied.
      size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
      std::memcpy(out, text.data(), n);
      out[n] = 0;
      break;
    }
    default: {
      size_t n = std::min(text.size(), static_cast<size_t>(size));
      std::memcpy(out, text.data(), n);
      if (length) *length = static_cast<ub2>(n);
      // On truncation the indicator holds the full length (capped at the sb2 maximum) and code is
      // set to 1406, which OCIStmtFetch2 reports as kSuccessWithInfo.
      if (n < text.size()) {
        if (indicator) *indicator = static_cast<sb2>(std::min<size_t>(text.size(), 32767));
        if (code) *code = 1406;
      }
    }
  }
}

// Chooses from the declared column type. For example VARCHAR2(30) gives a character column of size
// 30 (std::atoi stops at ')'). Without a declared type, such as for an expression, the storage
// class of the current row's value decides, and anything unrecognised becomes a 4000-character
// column.
ub2 DescribeType(sqlite3_stmt* stmt, int column, ub2& size) {
  const char* declared = sqlite3_column_decltype(stmt, column);
  std::string type = declared ? Upper(declared) : "";
  size = 0;
  if (type.starts_with("NUMBER") || type == "INTEGER" || type == "REAL") return kSqltNum;
  if (type == "DATE") return kSqltDat;
  if (type == "CLOB") return kSqltClob;
  if (type == "LONG") return kSqltLng;
  if (type == "BLOB") return kSqltBlob;
  if (type.starts_with("VARCHAR2(")) {
    size = static_cast<ub2>(std::atoi(type.c_str() + 9));
    return kSqltChr;
  }
  if (type.empty()) {
    int kind = sqlite3_column_type(stmt, column);
    if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) return kSqltNum;
  }
  size = 4000;
  return kSqltChr;
}

// Binds every OCI bind of `s`, element `row` of array binds, to the SQLite statement `stmt` by
// placeholder name or position.
bool BindAll(OCIStmt* s, sqlite3_stmt* stmt, OCIError* error, ub4 row) {
  for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
    const char* raw = sqlite3_bind_parameter_name(stmt, i);
    std::string name = raw ? Upper(raw + 1) : "";
    const OCIBind* found = nullptr;
    for (const OCIBind& bind : s->binds) {
      if (!bind.name.empty() ? bind.name == name
                             : bind.position >= 1 && bind.position <= s->placeholders.size() &&
                                   s->placeholders[bind.position - 1] == name) {
        found = &bind;
      }
    }
    // Fail returns kError, so this records ORA-01008 and returns false.
    if (!found) return Fail(error, 1008, "ORA-01008: not all variables bound") == kSuccess;
    BindValue(stmt, i, *found, row);
  }
  return true;
}

// Hands the text of `value` to the define's callback, piece by piece.
void WritePieces(sqlite3_value* value, OCIDefine& define) {
  const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  size_t left = text ? static_cast<size_t>(sqlite3_value_bytes(value)) : 0;
  ub1 piece = kFirstPiece;
  while (true) {
    void* buffer = nullptr;
    ub4* length = nullptr;
    void* indicator = nullptr;
    ub2* code = nullptr;
    define.callback(define.context, &define, 0, &buffer, &length, &piece, &indicator, &code);
    *static_cast<sb2*>(indicator) = text ? 0 : -1;
    size_t n = std::min<size_t>(left, *length);
    if (n) std::memcpy(buffer, text, n);
    *length = static_cast<ub4>(n);
    if (code) *code = 0;
    text = text ? text + n : text;
    left -= n;
    if (left == 0) break;
    piece = kNextPiece;
  }
}

// The procedure name lies between "BEGIN " and '(', upper-cased, so "BEGIN add_one(:1); END;"
// looks up "ADD_ONE". NAME must therefore be stored in upper case.
sword RunProcedure(OCIStmt* s, OCIError* error) {
  Session* session = s->svc->session;
  // "BEGIN NAME(:1, :2); END;"
  size_t open = s->sql.find('(');
  std::string name =
      Upper(s->sql.substr(6, open == std::string::npos ? std::string::npos : open - 6));
  name.erase(name.find_last_not_of(" ;") + 1);
  sqlite3_stmt* look_up = nullptr;
  std::string body;
  if (sqlite3_prepare_v2(session->db, "SELECT BODY FROM STANDIN_PROCEDURES WHERE NAME = ?1", -1,
                         &look_up, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(look_up, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(look_up) == SQLITE_ROW) {
      body = reinterpret_cast<const char*>(sqlite3_column_text(look_up, 0));
    }
  }
  sqlite3_finalize(look_up);
  // A missing row and an empty BODY are both reported as an undeclared identifier.
  if (body.empty()) {
    return Fail(
        error, 6550,
        "ORA-06550: line 1, column 7:\nPLS-00201: identifier '" + name + "' must be declared");
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(session->db, body.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    return FailSqlite(error, session->db, session);
  }
  // The count of SQL parameters in BODY must equal the number of binds.
  if (static_cast<size_t>(sqlite3_bind_parameter_count(stmt)) != s->binds.size()) {
    sqlite3_finalize(stmt);
    return Fail(error, 6550,
                "ORA-06550: line 1, column 7:\nPLS-00306: wrong number or types of arguments in "
                "call to '" +
                    name + "'");
  }
  // Each bind fills the BODY parameter whose index equals its bind position.
  for (const OCIBind& bind : s->binds) BindValue(stmt, static_cast<int>(bind.position), bind);
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) {
    sword status = FailSqlite(error, session->db, session);
    sqlite3_finalize(stmt);
    return status;
  }
  // Result column k - 1 is written back to bind position k. A bind with no matching column keeps
  // its input value.
  for (OCIBind& bind : s->binds) {
    int column = static_cast<int>(bind.position) - 1;
    if (column < sqlite3_column_count(stmt)) {
      WriteValue(sqlite3_column_value(stmt, column), bind.value, bind.size, bind.type,
                 bind.indicator, nullptr, nullptr);
    }
  }
  sqlite3_finalize(stmt);
  return kSuccess;
}

}  // namespace

extern "C" {

// Sessions are only marked, not closed: every later call on their handles fails with ORA-03113
// until the caller releases them.
void oci_stand_in_drop_sessions() {
  std::lock_guard lock(g_sessions_mutex);
  for (Session* session : g_sessions) session->broken = true;
}

// Counts sessions opened and not yet closed, both idle and checked out.
int oci_stand_in_open_sessions() {
  std::lock_guard lock(g_sessions_mutex);
  return static_cast<int>(g_sessions.size());
}

int oci_stand_in_session_setups() { return g_setups; }
int oci_stand_in_env_charset() { return g_charset; }
int oci_stand_in_pings() { return g_pings; }
int oci_stand_in_resets() { return g_resets; }
int oci_stand_in_executes() { return g_executes; }
int oci_stand_in_long_binds() { return g_long_binds; }

// Applies to new sessions opened by OCISessionGet; sessions reused from a pool's idle list do not
// get the warning.
void oci_stand_in_logon_warning(int code, const char* message) {
  std::lock_guard lock(g_sessions_mutex);
  g_logon_warning = code;
  g_logon_warning_message = message ? message : "";
}

// Only the character set is recorded; every other argument is ignored.
sword OCIEnvNlsCreate(OCIEnv** envhpp, ub4, void*, void* (*)(void*, size_t),
                      void* (*)(void*, void*, size_t), void (*)(void*, void*), size_t, void**,
                      ub2 charset, ub2) {
  *envhpp = new OCIEnv;
  g_charset = charset;
  return kSuccess;
}

// Only error and pool handles come from here; statements come from OCIStmtPrepare2 and service
// contexts from OCISessionGet.
sword OCIHandleAlloc(const void*, void** hndlpp, ub4 type, size_t, void**) {
  switch (type) {
    case kHtypeError:
      *hndlpp = new OCIError;
      return kSuccess;
    case kHtypeSPool:
      *hndlpp = new OCISPool;
      return kSuccess;
    default:
      return kInvalidHandle;
  }
}

sword OCIHandleFree(void* hndlp, ub4 type) {
  switch (type) {
    case kHtypeEnv:
      delete static_cast<OCIEnv*>(hndlp);
      return kSuccess;
    case kHtypeError:
      delete static_cast<OCIError*>(hndlp);
      return kSuccess;
    case kHtypeSPool:
      delete static_cast<OCISPool*>(hndlp);
      return kSuccess;
    default:
      return kInvalidHandle;
  }
}

sword OCIDescriptorAlloc(const void*, void** descpp, ub4 type, size_t, void**) {
  if (type != kDtypeLob) return kInvalidHandle;
  *descpp = new OCILobLocator;
  return kSuccess;
}

// Unknown descriptor types are ignored and still report success.
sword OCIDescriptorFree(void* descp, ub4 type) {
  if (type == kDtypeLob) delete static_cast<OCILobLocator*>(descp);
  if (type == kDtypeParam) delete static_cast<OCIParam*>(descp);
  return kSuccess;
}

// Only the pool wait and the call time-out are stored; any other attribute is accepted and
// ignored.
sword OCIAttrSet(void* target, ub4 type, void* value, ub4, ub4 attribute, OCIError*) {
  if (type == kHtypeSPool && attribute == kAttrSpoolWaitTimeout) {
    static_cast<OCISPool*>(target)->wait_ms = *static_cast<ub4*>(value);
  } else if (type == kHtypeSvcCtx && attribute == kAttrCallTimeout) {
    Session* session = static_cast<OCISvcCtx*>(target)->session;
    // Stored on the session rather than on the service context, so it stays with the session after
    // it returns to the pool, until set again.
    session->call_timeout_ms = *static_cast<ub4*>(value);
  }
  return kSuccess;
}

sword OCIAttrGet(const void* target, ub4 type, void* value, ub4* size, ub4 attribute,
                 OCIError* error) {
  if (type == kHtypeSvcCtx && attribute == kAttrSession) {
    *static_cast<void**>(value) = static_cast<const OCISvcCtx*>(target)->session;
    return kSuccess;
  }
  if (type == kHtypeStmt) {
    auto* s = static_cast<const OCIStmt*>(target);
    switch (attribute) {
      case kAttrStmtType: {
        // Statements whose first word is none of those listed report 0.
        ub2 kind = s->kind == "SELECT" || s->kind == "WITH" ? 1
                   : s->kind == "UPDATE"                    ? 2
                   : s->kind == "DELETE"                    ? 3
                   : s->kind == "INSERT"                    ? 4
                   : s->kind == "BEGIN"                     ? 8
                                                            : 0;
        *static_cast<ub2*>(value) = kind;
        return kSuccess;
      }
      case kAttrRowCount:
        *static_cast<ub4*>(value) = s->row_count;
        return kSuccess;
      case kAttrParamCount:
        *static_cast<ub4*>(value) = static_cast<ub4>(s->columns.size());
        return kSuccess;
    }
  } else if (type == kDtypeParam) {
    auto* p = static_cast<const OCIParam*>(target);
    switch (attribute) {
      case kAttrDataType:
        *static_cast<ub2*>(value) = p->type;
        return kSuccess;
      case kAttrDataSize:
        *static_cast<ub2*>(value) = p->type == kSqltNum ? 22 : p->type == kSqltDat ? 7 : p->size;
        return kSuccess;
      case kAttrCharSize:
        *static_cast<ub2*>(value) = p->size;
        return kSuccess;
      case kAttrName:
        *static_cast<const OraText**>(value) = reinterpret_cast<const OraText*>(p->name.data());
        *size = static_cast<ub4>(p->name.size());
        return kSuccess;
    }
  }
  // Reached for any handle type or attribute not handled above.
  return Fail(error, 24315, "ORA-24315: illegal attribute type");
}

// Only record 1 exists. The message gets a trailing newline and is cut to size - 1 bytes plus a
// NUL.
sword OCIErrorGet(void* handle, ub4 record, OraText*, sb4* code, OraText* buf, ub4 size, ub4 type) {
  if (record != 1 || type != kHtypeError) return kNoData;
  auto* error = static_cast<OCIError*>(handle);
  if (error->code == 0) return kNoData;
  *code = error->code;
  std::string text = error->message + "\n";
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buf, text.data(), n);
  buf[n] = 0;
  return kSuccess;
}

// No session is opened here, so a bad path or password only shows up at OCISessionGet. The name
// comes from a process-wide counter and points into pool->name, so it is valid while the pool
// lives.
sword OCISessionPoolCreate(OCIEnv*, OCIError*, OCISPool* pool, OraText** name, ub4* name_length,
                           const OraText* connect, ub4 connect_length, ub4, ub4 max, ub4,
                           OraText* user, ub4 user_length, OraText* password, ub4 password_length,
                           ub4) {
  static std::atomic<int> counter{0};
  pool->path.assign(reinterpret_cast<const char*>(connect), connect_length);
  pool->user.assign(reinterpret_cast<const char*>(user), user_length);
  pool->password.assign(reinterpret_cast<const char*>(password), password_length);
  pool->max = max;
  pool->name = "standin-pool-" + std::to_string(++counter);
  {
    std::lock_guard lock(g_sessions_mutex);
    g_pools[pool->name] = pool;
  }
  *name = reinterpret_cast<OraText*>(pool->name.data());
  *name_length = static_cast<ub4>(pool->name.size());
  return kSuccess;
}

// Only idle sessions are closed; sessions still checked out stay open.
sword OCISessionPoolDestroy(OCISPool* pool, OCIError*, ub4) {
  {
    std::lock_guard lock(g_sessions_mutex);
    g_pools.erase(pool->name);
  }
  std::lock_guard lock(pool->mutex);
  for (Session* session : pool->idle) CloseSession(session);
  pool->idle.clear();
  return kSuccess;
}

// Under the pool mutex an idle session carrying the wanted tag is preferred, then the oldest idle
// one. Failing both, a new session is opened while open is below max, otherwise the call waits on
// freed until the pool's wait time runs out. The pool mutex is held while opening, so log-ons on
// one pool run one at a time.
sword OCISessionGet(OCIEnv*, OCIError* error, OCISvcCtx** svc, OCIAuthInfo*, OraText* pool_name,
                    ub4 pool_name_length, const OraText* tag, ub4 tag_length, OraText**, ub4*,
                    boolean* found, ub4) {
  std::string wanted(reinterpret_cast<const char*>(tag), tag_length);
  OCISPool* pool = nullptr;
  {
    std::lock_guard lock(g_sessions_mutex);
    auto it = g_pools.find(std::string(reinterpret_cast<const char*>(pool_name), pool_name_length));
    if (it != g_pools.end()) pool = it->second;
  }
  if (!pool) return Fail(error, 24416, "ORA-24416: Invalid session Poolname was specified.");
  // Checked before taking a session, so an idle session is not handed out once its file is gone.
  if (!std::filesystem::exists(pool->path)) {
    return Fail(error, 12154, "ORA-12154: TNS:could not resolve the connect identifier specified");
  }
  std::unique_lock lock(pool->mutex);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(pool->wait_ms);
  Session* session = nullptr;
  while (!session) {
    if (!pool->idle.empty()) {
      auto it = std::find_if(pool->idle.begin(), pool->idle.end(),
                             [&](Session* s) { return s->tag == wanted; });
      if (it == pool->idle.end()) it = pool->idle.begin();
      session = *it;
      pool->idle.erase(it);
    } else if (pool->open < pool->max) {
      session = OpenSession(pool, error);
      // A failed log-on leaves open unchanged and keeps OpenSession's error.
      if (!session) return kError;
      ++pool->open;
      std::lock_guard warning_lock(g_sessions_mutex);
      // A warning set by oci_stand_in_logon_warning turns this new session's success into
      // kSuccessWithInfo and reports it as untagged.
      if (g_logon_warning) {
        SetError(error, g_logon_warning, g_logon_warning_message);
        *found = 0;
        *svc = new OCISvcCtx{session, pool};
        return kSuccessWithInfo;
      }
    } else if (pool->freed.wait_until(lock, deadline) == std::cv_status::timeout &&
               pool->idle.empty() && pool->open >= pool->max) {
      return Fail(error, 24457,
                  "ORA-24457: OCISessionGet() could not find a free session in the specified "
                  "timeout period");
    }
  }
  *found = !wanted.empty() && session->tag == wanted;
  *svc = new OCISvcCtx{session, pool};
  return kSuccess;
}

sword OCISessionRelease(OCISvcCtx* svc, OCIError*, OraText* tag, ub4 tag_length, ub4 mode) {
  OCISPool* pool = svc->pool;
  Session* session = svc->session;
  // The context is deleted first; only the session and pool pointers copied out are used
  // afterwards.
  delete svc;
  std::lock_guard lock(pool->mutex);
  // Rolls back any open transaction and clears read-only mode, so the next borrower starts clean.
  EndTransaction(session, "ROLLBACK");
  if (mode & kSessRlsDropSess) {
    CloseSession(session);
    --pool->open;
  } else {
    if (mode & kSessRlsRetag) session->tag.assign(reinterpret_cast<const char*>(tag), tag_length);
    pool->idle.push_back(session);
  }
  // Wakes one waiter in OCISessionGet whether the session was kept or dropped, since either frees
  // room.
  pool->freed.notify_one();
  return kSuccess;
}

// Nothing is checked against SQLite here; syntax errors appear at execute.
sword OCIStmtPrepare2(OCISvcCtx* svc, OCIStmt** stmtp, OCIError*, const OraText* text, ub4 length,
                      const OraText*, ub4, ub4, ub4) {
  auto* s = new OCIStmt;
  s->svc = svc;
  s->sql.assign(reinterpret_cast<const char*>(text), length);
  s->kind = FirstWord(s->sql);
  s->placeholders = Placeholders(s->sql);
  *stmtp = s;
  return kSuccess;
}

sword OCIStmtRelease(OCIStmt* s, OCIError*, const OraText*, ub4, ub4) {
  // Finalizing a null statement, as when it was never executed, is a no-op in SQLite.
  sqlite3_finalize(s->stmt);
  delete s;
  return kSuccess;
}

sword OCIBindByName(OCIStmt* s, OCIBind** bindp, OCIError* error, const OraText* placeholder,
                    sb4 length, void* value, sb4 size, ub2 type, void* indicator, ub2* lengths,
                    ub2*, ub4, ub4*, ub4) {
  // The first character, expected to be ':', is dropped: ":ID" with length 3 gives "ID".
  std::string name = Upper(
      std::string(reinterpret_cast<const char*>(placeholder) + 1, static_cast<size_t>(length) - 1));
  if (std::find(s->placeholders.begin(), s->placeholders.end(), name) == s->placeholders.end()) {
    return Fail(error, 1036, "ORA-01036: illegal variable name/number");
  }
  if (type == kSqltLng) ++g_long_binds;
  OCIBind& bind = s->binds.emplace_back();
  bind = OCIBind{name, 0, value, size, type, static_cast<sb2*>(indicator), lengths};
  *bindp = &bind;
  return kSuccess;
}

sword OCIBindByPos(OCIStmt* s, OCIBind** bindp, OCIError* error, ub4 position, void* value,
                   sb4 size, ub2 type, void* indicator, ub2* lengths, ub2*, ub4, ub4*, ub4) {
  // Positions count distinct placeholders, so ":A, :A, :B" has positions 1 and 2 only.
  if (position < 1 || position > s->placeholders.size()) {
    return Fail(error, 1036, "ORA-01036: illegal variable name/number");
  }
  if (type == kSqltLng) ++g_long_binds;
  OCIBind& bind = s->binds.emplace_back();
  bind = OCIBind{"", position, value, size, type, static_cast<sb2*>(indicator), lengths};
  *bindp = &bind;
  return kSuccess;
}

// The deadline is restarted first, so the time-out bounds this call alone. ALTER SESSION is only
// counted, READ ONLY and savepoint statements open a transaction when none is open, and everything
// else is prepared again on every execute.
sword OCIStmtExecute(OCISvcCtx* svc, OCIStmt* s, OCIError* error, ub4 iterations, ub4,
                     const OCISnapshot*, OCISnapshot*, ub4 mode) {
  if (Lost(svc, error)) return kError;
  ++g_executes;
  Session* session = svc->session;
  session->StartCall();
  sqlite3* db = session->db;
  std::string upper = Upper(s->sql);
  if (s->kind == "ALTER" && upper.find("ALTER SESSION") == 0) {
    ++g_setups;
    return kSuccess;
  }
  if (upper.find("SET TRANSACTION READ ONLY") == 0) {
    // Opens a transaction so query_only lasts until commit or rollback clears it through
    // EndTransaction.
    if (sqlite3_get_autocommit(db)) Exec(db, "BEGIN");
    Exec(db, "PRAGMA query_only=1");
    return kSuccess;
  }
  if (upper.find("SAVEPOINT ") == 0 || upper.find("ROLLBACK TO ") == 0) {
    if (sqlite3_get_autocommit(db)) Exec(db, "BEGIN");
    Exec(db, s->sql.c_str());
    return kSuccess;
  }
  const bool query = s->kind == "SELECT" || s->kind == "WITH";
  // Writes open a transaction, as Oracle's first DML does; a failed statement is undone alone.
  if (!query && sqlite3_get_autocommit(db)) Exec(db, "BEGIN");
  // The savepoint lets a failing statement undo only its own changes, keeping earlier work in the
  // open transaction.
  if (!query) Exec(db, "SAVEPOINT standin_statement");
  sword status = kSuccess;
  if (s->kind == "BEGIN") {
    status = RunProcedure(s, error);
  } else {
    sqlite3_finalize(s->stmt);
    s->stmt = nullptr;
    s->has_row = false;
    s->columns.clear();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, s->sql.c_str(), static_cast<int>(s->sql.size()), &s->stmt, &tail) !=
        SQLITE_OK) {
      status = FailSqlite(error, db, session);
    } else if (std::string_view(tail).find_first_not_of(" \t\r\n") != std::string_view::npos) {
      status = Fail(error, 911, "ORA-00911: invalid character");
    } else {
      // A query runs once; DML once per element of its array binds.
      const ub4 rows = query ? 1 : std::max<ub4>(iterations, 1);
      int changes = 0;
      for (ub4 row = 0; row < rows && status == kSuccess; ++row) {
        sqlite3_reset(s->stmt);
        if (!BindAll(s, s->stmt, error, row)) {
          status = kError;
          break;
        }
        int rc = sqlite3_step(s->stmt);
        // For a query the first row stays pending in the SQLite statement for OCIStmtFetch2 to
        // read.
        if (rc == SQLITE_ROW) {
          s->has_row = true;
        } else if (rc != SQLITE_DONE) {
          status = FailSqlite(error, db, session);
        }
        // Summed over array elements: three elements that each update two rows give a row count of
        // 6.
        changes += sqlite3_changes(db);
      }
      if (status == kSuccess && query) {
        for (int i = 0; i < sqlite3_column_count(s->stmt); ++i) {
          OCIParam column;
          column.name = Upper(sqlite3_column_name(s->stmt, i));
          column.type = DescribeType(s->stmt, i, column.size);
          s->columns.push_back(column);
        }
      }
      // A query always reports 0 rows here.
      s->row_count = query ? 0 : static_cast<ub4>(changes);
    }
  }
  if (!query) {
    if (status == kSuccess) {
      Exec(db, "RELEASE standin_statement");
      // With kCommitOnSuccess the whole transaction is committed, not only this statement.
      if (mode & kCommitOnSuccess) EndTransaction(session, "COMMIT");
    } else {
      // A failed statement is undone, but the transaction stays open for the caller to commit or
      // roll back.
      Exec(db, "ROLLBACK TO standin_statement");
      Exec(db, "RELEASE standin_statement");
    }
  }
  return status;
}

// Position is 1-based; std::vector::at throws std::out_of_range for a position beyond the
// described columns. The caller frees the copy with OCIDescriptorFree(kDtypeParam).
sword OCIParamGet(const void* handle, ub4, OCIError*, void** param, ub4 position) {
  auto* s = static_cast<const OCIStmt*>(handle);
  *param = new OCIParam(s->columns.at(position - 1));
  return kSuccess;
}

sword OCIDefineByPos(OCIStmt* s, OCIDefine** definep, OCIError*, ub4 position, void* value,
                     sb4 size, ub2 type, void* indicator, ub2* length, ub2* code, ub4 mode) {
  OCIDefine& define = s->defines[position];
  // Replaces any callback and context set before, so OCIDefineDynamic must come after this call.
  define = OCIDefine{value, size, type, static_cast<sb2*>(indicator), length, code};
  define.dynamic = (mode & kDynamicFetch) != 0;
  *definep = &define;
  return kSuccess;
}

sword OCIDefineDynamic(OCIDefine* define, OCIError*, void* context, OCICallbackDefine callback) {
  define->context = context;
  define->callback = callback;
  return kSuccess;
}

// Returns one row per call whatever count is asked for. The current row is copied into every
// define, then the statement is stepped, so kNoData comes on the call after the last row. A
// truncated column turns the result into kSuccessWithInfo.
sword OCIStmtFetch2(OCIStmt* s, OCIError* error, ub4, ub2, sb4, ub4) {
  if (Lost(s->svc, error)) return kError;
  if (!s->has_row) return kNoData;
  // Restarted per fetch, so the time-out bounds this fetch's step and not the whole query.
  s->svc->session->StartCall();
  sword status = kSuccess;
  for (auto& [position, define] : s->defines) {
    if (define.dynamic) {
      WritePieces(sqlite3_column_value(s->stmt, static_cast<int>(position) - 1), define);
      continue;
    }
    WriteValue(sqlite3_column_value(s->stmt, static_cast<int>(position) - 1), define.value,
               define.size, define.type, define.indicator, define.length, define.code);
    if (define.code && *define.code == 1406) status = kSuccessWithInfo;
  }
  int rc = sqlite3_step(s->stmt);
  s->has_row = rc == SQLITE_ROW;
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    return FailSqlite(error, s->svc->session->db, s->svc->session);
  }
  return status;
}

sword OCITransCommit(OCISvcCtx* svc, OCIError* error, ub4) {
  if (Lost(svc, error)) return kError;
  // Harmless when no transaction is open; it also ends read-only mode.
  EndTransaction(svc->session, "COMMIT");
  return kSuccess;
}

sword OCITransRollback(OCISvcCtx* svc, OCIError* error, ub4) {
  if (Lost(svc, error)) return kError;
  EndTransaction(svc->session, "ROLLBACK");
  return kSuccess;
}

sword OCIPing(OCISvcCtx* svc, OCIError* error, ub4) {
  // Counted even when the session is lost.
  ++g_pings;
  return Lost(svc, error) ? kError : kSuccess;
}

sword OCIBreak(void* handle, OCIError*) {
  // A call in progress sees the flag within 1000 SQLite steps, at its next lock wait or during
  // standin_sleep, and fails with ORA-01013.
  static_cast<OCISvcCtx*>(handle)->session->interrupted = true;
  return kSuccess;
}

sword OCIReset(void* handle, OCIError*) {
  ++g_resets;
  // Clears the cancel flag so later calls on the session run again.
  static_cast<OCISvcCtx*>(handle)->session->interrupted = false;
  return kSuccess;
}

sword OCILobGetLength2(OCISvcCtx* svc, OCIError* error, OCILobLocator* lob, oraub8* length) {
  if (Lost(svc, error)) return kError;
  if (!lob->clob) {
    *length = lob->data.size();
    return kSuccess;
  }
  *length = static_cast<oraub8>(std::count_if(lob->data.begin(), lob->data.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
  return kSuccess;
}

sword OCILobRead2(OCISvcCtx* svc, OCIError* error, OCILobLocator* lob, oraub8* byte_amount,
                  oraub8* char_amount, oraub8 offset, void* buffer, oraub8 buffer_length, ub1,
                  void*, void*, ub2, ub1) {
  if (Lost(svc, error)) return kError;
  // Only reads starting at offset 1 are supported.
  if (offset != 1) return Fail(error, 22923, "ORA-22923: stand-in reads whole LOBs only");
  size_t bytes = lob->data.size();
  // A CLOB read with byte_amount 0 reads char_amount characters. The scan stops at the lead byte
  // of the next character, so continuation bytes of the last one are included: "aéb" with
  // char_amount 2 gives 3 bytes.
  if (lob->clob && *byte_amount == 0) {
    // Whole characters up to char_amount.
    size_t chars = 0;
    bytes = 0;
    while (bytes < lob->data.size()) {
      if ((static_cast<unsigned char>(lob->data[bytes]) & 0xC0) != 0x80) {
        if (chars == *char_amount) break;
        ++chars;
      }
      ++bytes;
    }
  } else {
    bytes = std::min<size_t>(bytes, *byte_amount);
  }
  // Fails as a whole rather than filling the buffer with part of the data.
  if (bytes > buffer_length) return Fail(error, 22921, "ORA-22921: buffer too small");
  std::memcpy(buffer, lob->data.data(), bytes);
  *byte_amount = bytes;
  return kSuccess;
}

}  // extern "C"
