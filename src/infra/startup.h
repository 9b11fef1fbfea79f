// Startup: ControlaCreate, the start-up that creating the data module runs. In order: find and
// open the configuration file, read the SERVIDOR settings, convert a legacy plain account,
// decipher the account, read (or repair) the port, then F_Realiza_Conexao: on every attempt
// restart the server on the configured port and open the master connection; on failure ask the
// operator whether to reconnect with a newly entered account, which is written back enciphered.
//
// Lifetime: `dados`, `prompt` and whatever `restart` refers to must outlive the Startup. Runs on
// one thread, before the server serves anyone.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "db/oracle/driver_options.h"
#include "infra/cipher.h"
#include "infra/data_module.h"
#include "infra/ini_file.h"
#include "infra/operator_prompt.h"

namespace infra {

// (Re)starts the server on the ports derived from the port text; throws on a port text that is
// not a number or a port that cannot be bound (handled like a failed connection).
using ServerRestart = std::function<void(const std::string& port_text)>;

class Startup {
 public:
  Startup(TDmDados& dados, std::filesystem::path system_folder, ServerRestart restart,
          OperatorPrompt& prompt);

  // True when the master connection is open and the server may run. On false, failure() tells
  // why for the command line (the log already has its lines).
  [[nodiscard]] bool ControlaCreate();

  const std::string& failure() const { return failure_; }
  // The open configuration file, kept for the life of the process; null before ControlaCreate.
  IniFile* ini() const { return ini_.get(); }
  const Cipher* cipher() const { return cipher_.get(); }

 private:
  bool ReadConfiguration();
  bool F_Realiza_Conexao();
  void TakeAccountFromPrompt();

  TDmDados& dados_;
  std::filesystem::path system_folder_;
  ServerRestart restart_;
  OperatorPrompt& prompt_;
  std::unique_ptr<IniFile> ini_;
  std::unique_ptr<Cipher> cipher_;
  // The master connection's current parameters, shown in the reconnect question.
  db::Account params_{"", "", "ORCL"};
  std::string failure_;
};

// The Oracle driver's options `settings` give: the client library (ORACLE_BIBLIOTECA) and the
// size of the Oracle session pool, ORACLE_SESSOES or else one session per pooled connection
// plus the one the start-up connection keeps, so a call never waits on Oracle for a session
// while the pool has a connection free.
db::oracle::DriverOptions OracleDriverOptions(const Settings& settings);

}  // namespace infra
