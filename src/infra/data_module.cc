/*
 * Holds the server-wide data. The constructor creates the master connection and the log beside the
 * base folder, and the destructor closes the connection. ConnectionPool builds a pool lazily and
 * builds a new one whenever user, password or database differ from those it was made with.
 */
#include "infra/data_module.h"

namespace infra {

TDmDados::TDmDados(std::filesystem::path base_folder, Log::Clock clock)
    : FdOracle(db::NewConnection()),
      base_folder_(std::move(base_folder)),
      log_(base_folder_, std::move(clock)) {}

TDmDados::~TDmDados() {
  if (FdOracle) FdOracle->Close();
}

std::shared_ptr<db::ConnectionPool> TDmDados::ConnectionPool() const {
  // The account is copied before taking the lock, so the comparison below uses one consistent
  // snapshot.
  db::Account account = Account();
  std::lock_guard lock(pool_mutex_);
  if (!pool_ || account.user != pool_account_.user || account.password != pool_account_.password ||
      account.database != pool_account_.database) {
    db::PoolOptions options;
    options.size = static_cast<size_t>(PoolSize(settings));
    options.wait = settings.pool_wait;
    // Callers' shared_ptr copies keep a replaced pool alive until they let go of it.
    pool_ = db::NewConnectionPool(account, options);
    pool_account_ = std::move(account);
  }
  return pool_;
}

std::string TDmDados::RetornaCaminhoEXE() const {
  std::string folder = base_folder_.string();
  // For example "/opt/app" becomes "/opt/app/", and an empty folder becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace infra
