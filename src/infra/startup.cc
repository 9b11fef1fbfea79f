/*
 * Runs server start-up: it reads the configuration into TDmDados, sets up the Oracle driver and
 * opens the database connection, asking the operator whether to retry when that fails.
 * ControlaCreate runs ReadConfiguration and then F_Realiza_Conexao, and `failure_` holds the
 * reason when either fails. ReadConfiguration creates `ini_` and `cipher_`, which the connection
 * loop and TakeAccountFromPrompt use later, so it must run first.
 */
#include "infra/startup.h"

#include <array>
#include <exception>
#include <optional>

#include "infra/caller_settings.h"
#include "infra/config_check.h"
#include "infra/config_file.h"

namespace infra {
namespace {

constexpr char kCR = '\r';

}  // namespace

// The driver's session cap comes from ORACLE_SESSOES when positive, else the pool size plus one.
// With 8 workers and CONEXOES_BANCO 0 the cap is 9; with CONEXOES_BANCO 20 it is 21.
db::oracle::DriverOptions OracleDriverOptions(const Settings& settings) {
  db::oracle::DriverOptions options;
  options.client_library = settings.oracle_client_library;
  options.pool_max = static_cast<unsigned>(settings.oracle_sessions > 0 ? settings.oracle_sessions
                                                                        : PoolSize(settings) + 1);
  options.call_timeout = settings.oracle_call_time;
  options.idle_check = settings.oracle_idle_check;
  return options;
}

Startup::Startup(TDmDados& dados, std::filesystem::path system_folder, ServerRestart restart,
                 OperatorPrompt& prompt)
    : dados_(dados),
      system_folder_(std::move(system_folder)),
      restart_(std::move(restart)),
      prompt_(prompt) {}

// An exception from reading the configuration becomes `failure_`; the connection loop catches its
// own exceptions.
bool Startup::ControlaCreate() {
  try {
    if (!ReadConfiguration()) return false;
  } catch (const std::exception& e) {
    failure_ = e.what();
    return false;
  }
  if (!F_Realiza_Conexao()) {
    if (failure_.empty()) failure_ = "no connection to the database";
    return false;
  }
  // The retry loop sets `failure_` on each failed attempt, so a later success clears it.
  failure_.clear();
  return true;
}

bool Startup::ReadConfiguration() {
  std::filesystem::path path =
      CaminhoArquivoIni(dados_.base_folder(), system_folder_, dados_.log());
  dados_.P_Gera_Log("ControlaCreate");
  // An empty path means the file was found in neither folder.
  if (path.empty()) {
    failure_ = std::string(kConfigFileName) + " not found in " + dados_.base_folder().string() +
               " nor in " + system_folder_.string();
    return false;
  }
  ini_ = std::make_unique<IniFile>(path);

  SettingsRead settings = ReadSettings(*ini_);
  // The settings are copied into `dados_` only after both reads succeed, so a bad section changes
  // nothing there.
  if (!settings.error.empty()) {
    failure_ = "section " + std::string(kSettingsSection) + ": " + settings.error;
    dados_.P_Gera_Log("Erro nas configurações do servidor: " + settings.error);
    return false;
  }
  if (CallerSettingsRead callers = ReadCallerSettings(*ini_); !callers.error.empty()) {
    failure_ = "section " + std::string(kSettingsSection) + ": " + callers.error;
    dados_.P_Gera_Log("Erro nas configurações do servidor: " + callers.error);
    return false;
  }
  for (const std::string& warning : CheckConfiguration(*ini_).warnings) {
    dados_.P_Gera_Log("Aviso de configuração: " + warning);
  }
  dados_.settings = settings.settings;
  // Lines logged before this point were written with no retention, so they did not prune. The
  // first line after it prunes.
  dados_.log().SetRetention(dados_.settings.log_retention_months);
  cipher_ = std::make_unique<Cipher>(dados_.settings.cipher_key);
  db::oracle::DriverOptions driver = OracleDriverOptions(dados_.settings);
  // The lambda holds a reference to `dados_`, so the driver's lines go to the same log.
  driver.log = [&dados = dados_](const std::string& line) { dados.P_Gera_Log(line); };
  db::oracle::Configure(driver);

  P_Cryptografia_Conexao(*ini_, *cipher_);
  dados_.P_Gera_Log("Iniciando aplicação");

  const std::array<std::pair<std::string_view, std::string*>, 3> fields = {
      {{"USUARIO", &dados_.vUsuario}, {"PASS", &dados_.vSenha}, {"SERVER", &dados_.vDataBase}}};
  // A field is replaced only when its entry exists and is not empty. Its value is deciphered with
  // Crypt("D", ...); otherwise the field keeps what it held.
  for (const auto& [name, field] : fields) {
    std::optional<TarviEntry> entry = F_CarregaTarvi(*ini_, name, *cipher_);
    if (entry && !entry->value.empty()) *field = cipher_->Crypt("D", entry->value);
  }

  dados_.vPortaSync = ini_->ReadString(kPortSection, kPortKey);
  dados_.P_Gera_Log("Porta sincronismo: " + dados_.vPortaSync);
  // An empty port is logged and then falls back to kDefaultPort.
  if (dados_.vPortaSync.empty()) {
    dados_.P_Gera_Log("Erro ao ler a porta");
    P_Cryptografia_Porta(*ini_);
    dados_.vPortaSync = std::string(kDefaultPort);
  }
  dados_.P_Gera_Log("Capturando dados de conexão da aplicação");
  return true;
}

bool Startup::F_Realiza_Conexao() {
  db::Connection& connection = *dados_.FdOracle;
  dados_.P_Gera_Log("Realizando conexão");
  bool login_prompt = false;
  // Each pass calls `restart_` with the port, closes the connection and opens it again. When an
  // attempt throws, the operator decides whether the loop goes on, and after a Yes the next pass
  // opens the login dialog first.
  while (true) {
    std::string message = "Atenção, não foi possível conectar ao banco de dados Oracle!";
    message += kCR;
    message += "Dados de Conexão: ";
    message += kCR;
    bool result = false;
    std::optional<std::string> error;
    try {
      restart_(dados_.vPortaSync);
      connection.Close();
      if (login_prompt) {
        TakeAccountFromPrompt();
        login_prompt = false;
      }
      if (!connection.IsConnected()) {
        dados_.P_Gera_Log("Executável - Windows 64");
        dados_.P_Gera_Log("Caminho executável: " + dados_.RetornaCaminhoEXE());
        params_ = dados_.Account();
        connection.Open(params_);
        dados_.P_Gera_Log("Conexão realizada com sucesso");
      }
      // Without an exception the result may still be false, and ControlaCreate then reports "no
      // connection to the database".
      result = connection.IsConnected();
    } catch (const std::exception& e) {
      error = e.what();
      // The database and user are added to the question only when an attempt has failed.
      message += "Database: " + params_.database + kCR + "Usuário: " + params_.user;
      dados_.P_Gera_Log("Erro ao conectar: " + *error);
    }
    if (!error) return result;
    failure_ = "Erro ao conectar: " + *error;
    // HeadlessPrompt always answers No, so without a terminal start-up gives up after the first
    // failed attempt.
    if (!prompt_.AskReconnect(message + kCR + "Erro: " + *error + kCR + "Deseja reconectar?")) {
      return false;
    }
    login_prompt = true;
  }
}

// The login dialog: open with what the operator entered, then write it back enciphered over the
// entries the file already has.
void Startup::TakeAccountFromPrompt() {
  std::optional<db::Account> entered = prompt_.AskAccount(params_);
  // The throw is caught by the loop in F_Realiza_Conexao, so a cancelled dialog counts as one more
  // failed attempt, with "Login cancelado" as its error.
  if (!entered) throw std::runtime_error("Login cancelado");
  params_ = *entered;
  // Opening here leaves the connection connected, so the loop skips its own Open and does not take
  // back the account from `dados_`.
  dados_.FdOracle->Open(params_);
  const std::array<std::pair<std::string_view, std::string*>, 3> fields = {
      {{"USUARIO", &dados_.vUsuario}, {"PASS", &dados_.vSenha}, {"SERVER", &dados_.vDataBase}}};
  const std::array<const std::string*, 3> values = {&params_.user, &params_.password,
                                                    &params_.database};
  for (size_t i = 0; i < fields.size(); ++i) {
    // The sessions open their connections with these fields, so they take the account that was
    // just proven even when the file has no entry to write it to.
    *fields[i].second = *values[i];
    // The file is written, enciphered, only where it already has an entry for the field.
    if (std::optional<TarviEntry> entry = F_CarregaTarvi(*ini_, fields[i].first, *cipher_)) {
      ini_->WriteString(entry->section, entry->key, cipher_->Encipher(*values[i]));
    }
  }
}

}  // namespace infra
