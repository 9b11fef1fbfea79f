// TDmDados: the global data module. Start-up (startup.h) fills the account, port and settings
// and opens the master connection; afterwards they are only read, from any thread.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "db/connection.h"
#include "db/connection_pool.h"
#include "infra/log.h"
#include "infra/settings.h"

namespace infra {

class TDmDados {
 public:
  // `base_folder` plays the executable's folder: the log, the configuration file and the files
  // the server writes live beside it. `clock` is for tests of the log.
  explicit TDmDados(std::filesystem::path base_folder, Log::Clock clock = nullptr);
  ~TDmDados();

  std::string vUsuario;
  std::string vSenha;
  std::string vDataBase;
  std::string vPortaSync;

  // The server's own settings (section SERVIDOR); defaults until start-up has read the file.
  Settings settings;

  // The master connection: proves the account at start-up and stays open; serves no call.
  std::unique_ptr<db::Connection> FdOracle;

  // The account the sessions' calls connect with.
  db::Account Account() const { return db::Account{vUsuario, vSenha, vDataBase}; }

  // The pool every call borrows its connection from: Account() and the pool settings, made on
  // first use. The account is fixed once start-up has ended; should it change before (a test,
  // or an account entered at start-up), the next use makes a pool for the new one while calls
  // still holding a connection of the old one finish with it. Thread-safe.
  std::shared_ptr<db::ConnectionPool> ConnectionPool() const;

  // The base folder with a trailing separator.
  std::string RetornaCaminhoEXE() const;
  const std::filesystem::path& base_folder() const { return base_folder_; }

  // Start-up lines: "<stamp> - <text>".
  void P_Gera_Log(std::string_view text) const noexcept { log_.Startup(text); }
  Log& log() const { return log_; }

 private:
  std::filesystem::path base_folder_;
  mutable Log log_;
  mutable std::mutex pool_mutex_;
  mutable std::shared_ptr<db::ConnectionPool> pool_;
  mutable db::Account pool_account_;
};

}  // namespace infra
