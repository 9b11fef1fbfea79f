/*
 * Keeps one OCI environment and session pool per account in a process-wide registry and lends
 * their sessions to connections. ForAccount builds a pool on first use with the options Configure
 * holds at that moment. Acquire takes a session, pinging it first when it has sat idle past
 * idle_check. Release gives it back and records when it went idle. The lent set lets BreakAll
 * interrupt running calls, each pool also caches procedure parameter lists, and OciMessage with
 * OciError turn Oracle's last error into a db::Error whose category follows the error code.
 */
#include "db/oracle/session_pool.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace db::oracle {
namespace {

using namespace oci;

constexpr std::string_view kNlsLang = "BRAZILIAN PORTUGUESE_BRAZIL.WE8MSWIN1252";

// Options() is only read or written under this mutex, through Configure and CurrentOptions.
std::mutex& OptionsMutex() {
  static std::mutex mutex;
  return mutex;
}

DriverOptions& Options() {
  static DriverOptions options;
  return options;
}

std::string ExecutableFolder() {
  char path[PATH_MAX];
  // readlink adds no terminating NUL, so the returned length builds the string; on failure the
  // current folder is used instead.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  return std::filesystem::path(std::string(path, static_cast<size_t>(n))).parent_path().string();
}

OraText* Text(const std::string& s) {
  // OCI takes non-const text pointers; the string must stay alive and unchanged for the whole call
  // it is passed to.
  return reinterpret_cast<OraText*>(const_cast<char*>(s.data()));
}

// Success with info still delivers a usable result, so both codes count as success here.
bool Succeeded(sword status) { return status == kSuccess || status == kSuccessWithInfo; }

}  // namespace

// The client reads these when the first environment is created.
void PrepareClientEnvironment() {
  static std::once_flag once;
  std::call_once(once, [] {
    // An empty TNS_ADMIN counts as unset, while NLS_LANG is overwritten whatever the environment
    // already holds.
    const char* tns_admin = std::getenv("TNS_ADMIN");
    if (!tns_admin || !*tns_admin) setenv("TNS_ADMIN", ExecutableFolder().c_str(), 1);
    setenv("NLS_LANG", std::string(kNlsLang).c_str(), 1);
  });
}

void Configure(const DriverOptions& options) {
  std::lock_guard lock(OptionsMutex());
  Options() = options;
}

DriverOptions CurrentOptions() {
  std::lock_guard lock(OptionsMutex());
  return Options();
}

std::string OciMessage(const OciLibrary& oci, void* handle, ub4 handle_type, int* code) {
  // Only record 1, the first error, is read; if even that fails the caller gets code 0 and a fixed
  // message.
  OraText buf[3072] = {};
  sb4 errcode = 0;
  if (oci.ErrorGet(handle, 1, nullptr, &errcode, buf, sizeof buf, handle_type) != kSuccess) {
    if (code) *code = 0;
    return "Oracle call failed without an error message";
  }
  if (code) *code = errcode;
  std::string message(reinterpret_cast<char*>(buf));
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  return message;
}

bool IsConnectionLost(int code) {
  static constexpr int kLost[] = {22,    28,    31,    45,    378,   602,   603,   609,  1012, 1033,
                                  1034,  1041,  1043,  1089,  1092,  2396,  3113,  3114, 3122, 3135,
                                  12153, 12537, 12547, 12570, 12583, 27146, 28511, 56600};
  // Any code outside this list, including 0, is not treated as a lost connection.
  return std::find(std::begin(kLost), std::end(kLost), code) != std::end(kLost);
}

Error OciError(int code, const std::string& message) {
  // The tests run in order and the first match wins; a code in none of the lists, including 0 when
  // no message could be read, stays kOther.
  ErrorCategory category = ErrorCategory::kOther;
  if (IsConnectionLost(code) || code == 1017 || code == 12154 || code == 12514 || code == 12541 ||
      code == 12543 || code == 24457 || code == 28000 || code == 28001) {
    category = ErrorCategory::kConnection;
  } else if (code == 1 || code == 1400 || code == 1407 || code == 2290 || code == 2291 ||
             code == 2292) {
    category = ErrorCategory::kConstraint;
  } else if (code == 1403) {
    category = ErrorCategory::kNoData;
  } else if ((code >= 900 && code < 1000) || code == 1008 || code == 1036 || code == 1722 ||
             code == 1858 || code == 1861 || code == 6550 || code == 12899 || code == 1438) {
    category = ErrorCategory::kInvalidStatement;
  }
  return Error(category, message);
}

namespace {

// Pools live until CloseAll(), not until their last connection closes: connections are opened
// and closed per call, and the pool's sessions are what must survive between calls. Never
// destroyed at exit (the client library may be torn down before static destructors run).
struct PoolRegistry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<SessionPool>> pools;
};

PoolRegistry& Registry() {
  // Allocated and never deleted, so no static destructor touches the pools while the process
  // exits.
  static auto* registry = new PoolRegistry;
  return *registry;
}

}  // namespace

std::shared_ptr<SessionPool> SessionPool::ForAccount(const Account& account) {
  DriverOptions options = CurrentOptions();
  // The password is part of the key, so the same user with a changed password gets a separate pool
  // rather than the old one.
  std::string key = account.user + '\n' + account.password + '\n' + account.database;
  PoolRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  // operator[] inserts an empty pointer for a new key; if the constructor below throws, that empty
  // entry stays and the next call tries again.
  std::shared_ptr<SessionPool>& pool = registry.pools[key];
  // The pool is built under the registry lock, so two threads asking for the same account never
  // create two pools.
  if (!pool) {
    pool =
        std::make_shared<SessionPool>(OciLibrary::Load(options.client_library), account, options);
  }
  return pool;
}

void SessionPool::CloseAll() {
  // The pools are moved out under the lock and released when this local map ends, after the lock
  // is dropped, so a pool whose last reference was here runs its destructor without holding the
  // registry mutex.
  std::map<std::string, std::shared_ptr<SessionPool>> pools;
  {
    std::lock_guard lock(Registry().mutex);
    pools.swap(Registry().pools);
  }
}

void SessionPool::BreakAll() noexcept {
  std::lock_guard lock(Registry().mutex);
  // Lock order is the registry mutex first, then each pool's mutex_ inside BreakLent.
  for (auto& [key, pool] : Registry().pools) pool->BreakLent();
}

void SessionPool::BreakLent() noexcept {
  std::lock_guard lock(mutex_);
  // error_ is the pool's own handle and is used only while mutex_ is held.
  for (OCISvcCtx* session : lent_) library_->Break(session, error_);
}

SessionPool::SessionPool(std::shared_ptr<const OciLibrary> library, const Account& account,
                         const DriverOptions& options)
    : library_(std::move(library)), options_(options), user_(account.user) {
  PrepareClientEnvironment();
  const OciLibrary& oci = *library_;
  // Any status below kSuccess, or a null handle, is a failure; the environment is freed here by
  // hand because a constructor that throws never reaches the destructor.
  if (oci.EnvNlsCreate(&env_, kThreaded, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                       kCharsetAl32Utf8, kCharsetAl32Utf8) < kSuccess ||
      !env_) {
    std::string message = env_ ? OciMessage(oci, env_, kHtypeEnv, nullptr)
                               : "the Oracle client environment could not be created";
    if (env_) oci.HandleFree(env_, kHtypeEnv);
    env_ = nullptr;
    throw Error(ErrorCategory::kConnection, message);
  }
  try {
    if (oci.HandleAlloc(env_, reinterpret_cast<void**>(&error_), kHtypeError, 0, nullptr) !=
            kSuccess ||
        oci.HandleAlloc(env_, reinterpret_cast<void**>(&pool_), kHtypeSPool, 0, nullptr) !=
            kSuccess) {
      throw Error(ErrorCategory::kConnection, "the Oracle session pool could not be allocated");
    }
    // Copied into a ub4 because AttrSet takes a pointer to the value and its size.
    ub4 cache = options_.statement_cache;
    oci.AttrSet(pool_, kHtypeSPool, &cache, sizeof cache, kAttrSpoolStmtCacheSize, error_);
    OraText* name = nullptr;
    ub4 name_length = 0;
    std::string user = account.user;
    std::string password = account.password;
    // pool_max and pool_increment are raised to at least 1 while pool_min goes as configured; for
    // example pool_max 0 gives a pool of at most one session.
    sword status = oci.SessionPoolCreate(
        env_, error_, pool_, &name, &name_length, Text(account.database),
        static_cast<ub4>(account.database.size()), options_.pool_min,
        std::max(1u, options_.pool_max), std::max(1u, options_.pool_increment), Text(user),
        static_cast<ub4>(user.size()), Text(password), static_cast<ub4>(password.size()),
        kSpcHomogeneous | kSpcStmtCache);
    if (!Succeeded(status)) {
      int code = 0;
      std::string message = OciMessage(oci, error_, kHtypeError, &code);
      throw OciError(code, message);
    }
    // Sessions opened with the pool (pool_min) may log on in the password's grace period.
    if (status == kSuccessWithInfo) {
      Log("Aviso do Oracle ao conectar: " + OciMessage(oci, error_, kHtypeError, nullptr));
    }
    // The name returned by the pool is what SessionGet needs, and a non-empty name is what lets
    // the destructor destroy the pool.
    pool_name_.assign(reinterpret_cast<char*>(name), name_length);
    // Timed wait makes SessionGet wait for a free session, for at most the timeout set next, when
    // every session is lent.
    ub1 get_mode = kSpoolGetTimedWait;
    oci.AttrSet(pool_, kHtypeSPool, &get_mode, sizeof get_mode, kAttrSpoolGetMode, error_);
    ub4 wait_ms = static_cast<ub4>(options_.pool_wait.count());
    oci.AttrSet(pool_, kHtypeSPool, &wait_ms, sizeof wait_ms, kAttrSpoolWaitTimeout, error_);
  } catch (...) {
    if (pool_) oci.HandleFree(pool_, kHtypeSPool);
    if (error_) oci.HandleFree(error_, kHtypeError);
    oci.HandleFree(env_, kHtypeEnv);
    throw;
  }
}

SessionPool::~SessionPool() {
  const OciLibrary& oci = *library_;
  // kSpdForce destroys the pool even while sessions are still checked out.
  if (!pool_name_.empty()) oci.SessionPoolDestroy(pool_, error_, kSpdForce);
  oci.HandleFree(pool_, kHtypeSPool);
  oci.HandleFree(error_, kHtypeError);
  oci.HandleFree(env_, kHtypeEnv);
}

OCISvcCtx* SessionPool::Acquire(OCIError* error, const std::string& tag, bool& fresh) {
  const OciLibrary& oci = *library_;
  // Each dead session found is dropped; the pool opens a new one once they are gone.
  for (unsigned attempt = 0;; ++attempt) {
    OCISvcCtx* session = nullptr;
    OraText* returned_tag = nullptr;
    ub4 returned_tag_length = 0;
    boolean found = 0;
    sword status = oci.SessionGet(env_, error, &session, nullptr, Text(pool_name_),
                                  static_cast<ub4>(pool_name_.size()), Text(tag),
                                  static_cast<ub4>(tag.size()), &returned_tag, &returned_tag_length,
                                  &found, kSessGetSpool | kSessGetStmtCache);
    if (!Succeeded(status) || !session) {
      int code = 0;
      std::string message = OciMessage(oci, error, kHtypeError, &code);
      // A session handed back together with a failure status is dropped so it never stays half
      // lent.
      if (session) oci.SessionRelease(session, error, nullptr, 0, kSessRlsDropSess);
      throw OciError(code, message);
    }
    // A log-on in the password's grace period (ORA-28002) works: the DBA must hear of it.
    if (status == kSuccessWithInfo) {
      Log("Aviso do Oracle ao conectar: " + OciMessage(oci, error, kHtypeError, nullptr));
    }
    void* key = SessionKey(session, error);
    // Attempts 0 through pool_max check liveness and the next one lends its session unchecked, so
    // the loop runs at most pool_max + 2 times; with pool_max 1, up to two dead sessions are
    // dropped and the third is returned without a ping.
    if (attempt <= options_.pool_max && !Alive(session, error, key)) continue;
    std::lock_guard lock(mutex_);
    // From here the session is lent, so its idle time no longer applies, and lent_ lets BreakAll
    // reach it.
    idle_since_.erase(key);
    lent_.insert(session);
    // found is set when the pool matched the requested tag; otherwise the caller must set the
    // session up.
    fresh = !found;
    return session;
  }
}

void* SessionPool::SessionKey(OCISvcCtx* session, OCIError* error) const {
  // On failure the key is nullptr, which Alive and Release treat as a session with no idle record.
  void* user_session = nullptr;
  if (library_->AttrGet(session, kHtypeSvcCtx, &user_session, nullptr, kAttrSession, error) !=
      kSuccess) {
    return nullptr;
  }
  return user_session;
}

bool SessionPool::Alive(OCISvcCtx* session, OCIError* error, void* key) {
  {
    std::lock_guard lock(mutex_);
    auto it = idle_since_.find(key);
    // No key, no record (never released into this pool) or a short idle time skips the ping; with
    // idle_check 60 s and a release 90 s ago the session is pinged.
    if (!key || it == idle_since_.end() ||
        std::chrono::steady_clock::now() - it->second < options_.idle_check) {
      return true;
    }
  }
  // The lock is not held across this round trip to the server.
  if (library_->Ping(session, error, kDefault) == kSuccess) return true;
  Log("Sessão Oracle ociosa perdida, descartada: " +
      OciMessage(*library_, error, kHtypeError, nullptr));
  {
    std::lock_guard lock(mutex_);
    idle_since_.erase(key);
  }
  // The dead session is closed rather than returned, so a later SessionGet can open a new one in
  // its place.
  library_->SessionRelease(session, error, nullptr, 0, kSessRlsDropSess);
  return false;
}

void SessionPool::Release(OCISvcCtx* session, OCIError* error, const std::string& tag,
                          bool drop) noexcept {
  void* key = SessionKey(session, error);
  {
    std::lock_guard lock(mutex_);
    lent_.erase(session);
    if (drop) {
      idle_since_.erase(key);
    } else if (key) {
      // The release time starts the idle clock that Alive checks on a later Acquire.
      idle_since_[key] = std::chrono::steady_clock::now();
    }
  }
  if (drop) {
    library_->SessionRelease(session, error, nullptr, 0, kSessRlsDropSess);
  } else if (!tag.empty()) {
    library_->SessionRelease(session, error, Text(tag), static_cast<ub4>(tag.size()),
                             kSessRlsRetag);
  } else {
    library_->SessionRelease(session, error, nullptr, 0, kDefault);
  }
}

void SessionPool::Log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

std::vector<ProcedureArgument> SessionPool::Arguments(const std::string& name,
                                                      const ArgumentLookup& lookup) {
  {
    std::lock_guard lock(mutex_);
    auto it = arguments_.find(name);
    if (it != arguments_.end()) return it->second;
  }
  // The lookup runs outside the lock, so two threads may both run it for one name; emplace keeps
  // the first list stored and both callers get that one.
  std::vector<ProcedureArgument> arguments = lookup();
  std::lock_guard lock(mutex_);
  return arguments_.emplace(name, std::move(arguments)).first->second;
}

void SessionPool::ForgetArguments(const std::string& name) {
  std::lock_guard lock(mutex_);
  arguments_.erase(name);
}

}  // namespace db::oracle
