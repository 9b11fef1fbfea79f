/*
 * Drives Startup::ControlaCreate from start to end against a real SQLite file. It finds and reads
 * the configuration and converts legacy sections. It passes the port to the restart callback and
 * connects with the stored account. On failure it asks through OperatorPrompt whether to retry and
 * with which account. ScriptedPrompt plays the operator from queued answers, the fixture records
 * each restart and the failure text, and checks read the log, the rewritten file and TDmDados. An
 * Oracle database name never connects in these tests; that is how every failure path is reached.
 */
#include "infra/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "db/connection.h"
#include "infra/config_file.h"
#include "support/temp_dir.h"

namespace infra {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_util::ReadFile;
using testing_util::ReadLines;
using testing_util::TempDir;
using testing_util::WriteFile;

// Answers from a script; once it runs out, No and Cancel.
class ScriptedPrompt final : public OperatorPrompt {
 public:
  // Reconnect answers in order; true means retry.
  std::deque<bool> answers;
  // Accounts for successive dialogs; nullopt stands for a cancelled dialog.
  std::deque<std::optional<db::Account>> accounts;
  // Every reconnect message, in order, so tests can check count and wording.
  std::vector<std::string> questions;

  bool AskReconnect(std::string_view message) override {
    questions.emplace_back(message);
    if (answers.empty()) return false;
    bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  std::optional<db::Account> AskAccount(const db::Account&) override {
    if (accounts.empty()) return std::nullopt;
    auto account = accounts.front();
    accounts.pop_front();
    return account;
  }
};

class StartupTest : public ::testing::Test {
 protected:
  // Creates the SQLite database first, so a "sqlite:" account naming erp.db can connect.
  StartupTest() { db::CreateDatabase(sqlite()); }

  std::filesystem::path config() const { return dir_.path() / "Tarvilk32.dll"; }
  std::string sqlite() const { return "sqlite:" + (dir_.path() / "erp.db").string(); }

  void WriteConfig(const std::string& user, const std::string& password,
                   const std::string& database, const std::string& port = "211",
                   const std::string& extra = "") {
    // Extra text replaces the whole file before the account and port are added to it.
    if (!extra.empty()) WriteFile(config(), extra);
    IniFile ini(config());
    // The account is enciphered with key_, so a test that changes key_ must do it before this
    // call.
    WriteAccount(ini, Cipher(key_), user, password, database);
    ini.WriteString(kPortSection, kPortKey, port);
  }

  bool Run(OperatorPrompt& prompt) {
    Startup startup(
        dados_, dir_.path() / "etc",
        [this](const std::string& port) {
          restarts_.push_back(port);
          if (port.find_first_not_of("0123456789") != std::string::npos) {
            throw std::invalid_argument("'" + port + "' is not a valid integer value");
          }
        },
        prompt);
    bool ok = startup.ControlaCreate();
    // failure() is read after ControlaCreate returns, while the Startup object still lives.
    failure_ = startup.failure();
    return ok;
  }

  // The log's texts without their time stamps.
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> texts;
    std::error_code ec;
    // The error_code form yields nothing, instead of throwing, when no LOG folder exists.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "LOG", ec)) {
      for (const std::string& line : ReadLines(entry.path())) {
        // Drops the stamp up to the first " - "; module lines keep their "Erro: " prefix.
        texts.push_back(line.substr(line.find(" - ") + 3));
      }
    }
    return texts;
  }

  std::string Stored(std::string_view key) const {
    IniFile ini(config());
    Cipher cipher(key_);
    auto entry = F_CarregaTarvi(ini, key, cipher);
    return entry ? cipher.Crypt("D", entry->value) : "<missing>";
  }

  TempDir dir_;
  // The built-in key, which ReadSettings keeps when CHAVE_CIFRA is absent.
  std::string key_ = std::string(kDefaultCipherKey);
  TDmDados dados_{dir_.path()};
  std::vector<std::string> restarts_;
  std::string failure_;
};

TEST_F(StartupTest, GoodConfigurationConnectsWithoutAsking) {
  WriteConfig("vendas", "segredo", sqlite());
  ScriptedPrompt prompt;
  ASSERT_TRUE(Run(prompt));
  // The exact log order of a start-up that connects on the first try.
  EXPECT_THAT(LogTexts(), ElementsAre("Caminho Tarvilk: " + config().string(), "ControlaCreate",
                                      "Iniciando aplicação", "Porta sincronismo: 211",
                                      "Capturando dados de conexão da aplicação",
                                      "Realizando conexão", "Executável - Windows 64",
                                      "Caminho executável: " + dados_.RetornaCaminhoEXE(),
                                      "Conexão realizada com sucesso"));
  EXPECT_TRUE(prompt.questions.empty());
  EXPECT_EQ(restarts_, std::vector<std::string>{"211"});
  EXPECT_TRUE(dados_.FdOracle->IsConnected());
  EXPECT_EQ(dados_.vUsuario, "vendas");
  EXPECT_EQ(dados_.vSenha, "segredo");
  EXPECT_EQ(dados_.vDataBase, sqlite());
  EXPECT_EQ(dados_.vPortaSync, "211");
}

TEST_F(StartupTest, RetryWithAnEnteredAccountWritesItBackEnciphered) {
  // ORCL is taken as an Oracle database and fails; the SQLite account entered afterwards connects.
  WriteConfig("vendas", "velha", "ORCL");
  std::string before = ReadFile(config());
  ScriptedPrompt prompt;
  prompt.answers = {true};
  prompt.accounts = {db::Account{"novo", "nova senha", sqlite()}};
  ASSERT_TRUE(Run(prompt));

  ASSERT_EQ(prompt.questions.size(), 1u);
  EXPECT_THAT(prompt.questions[0],
              HasSubstr("Atenção, não foi possível conectar ao banco de dados Oracle!\r"
                        "Dados de Conexão: \rDatabase: ORCL\rUsuário: vendas\r"
                        "Erro: Oracle driver not available"));
  EXPECT_TRUE(prompt.questions[0].ends_with("\rDeseja reconectar?"));
  EXPECT_EQ(restarts_.size(), 2u);  // every attempt restarts the server

  EXPECT_EQ(Stored("USUARIO"), "novo");
  EXPECT_EQ(Stored("PASS"), "nova senha");
  EXPECT_EQ(Stored("SERVER"), sqlite());
  EXPECT_EQ(ReadFile(config()).find("nova senha"), std::string::npos);
  EXPECT_EQ(IniFile(config()).ReadSections().size(), 2u);  // replaced where they stood
  EXPECT_NE(ReadFile(config()), before);

  std::vector<std::string> log = LogTexts();
  EXPECT_THAT(log, Contains(HasSubstr("Erro ao conectar: Oracle driver not available")));
  // The success line is not expected on this path, even though the retry connects.
  EXPECT_THAT(log, Not(Contains("Conexão realizada com sucesso")));
  EXPECT_EQ(dados_.vUsuario, "novo");
  EXPECT_EQ(dados_.vDataBase, sqlite());
}

TEST_F(StartupTest, NoOrNobodyToAskEndsStartUp) {
  WriteConfig("vendas", "segredo", "ORCL");
  ScriptedPrompt says_no;
  EXPECT_FALSE(Run(says_no));
  EXPECT_EQ(says_no.questions.size(), 1u);
  EXPECT_THAT(failure_, HasSubstr("Oracle driver not available"));

  HeadlessPrompt headless;
  // HeadlessPrompt makes one attempt and cannot be asked; restarts_ counts one attempt per run,
  // two in all.
  EXPECT_FALSE(Run(headless));
  EXPECT_EQ(restarts_.size(), 2u);
  EXPECT_FALSE(dados_.FdOracle->IsConnected());
}

TEST_F(StartupTest, CancelledDialogFailsTheAttemptAndAsksAgain) {
  WriteConfig("vendas", "segredo", "ORCL");
  ScriptedPrompt prompt;
  prompt.answers = {true};
  prompt.accounts = {std::nullopt};
  // Yes, then a cancelled dialog, fails that attempt. The second question finds the script empty,
  // which answers No.
  EXPECT_FALSE(Run(prompt));
  ASSERT_EQ(prompt.questions.size(), 2u);
  EXPECT_THAT(prompt.questions[1], HasSubstr("Erro: Login cancelado"));
  EXPECT_EQ(Stored("SERVER"), "ORCL");
}

TEST_F(StartupTest, AcceptedAccountReachesTheSessionsEvenWithoutAnEntryToWrite) {
  WriteFile(config(), "[SINCRONISMO]\r\nPORTA_SINCRONISMO=211\r\n");
  ScriptedPrompt prompt;
  prompt.answers = {true};
  prompt.accounts = {db::Account{"novo", "senha", sqlite()}};
  ASSERT_TRUE(Run(prompt));
  EXPECT_EQ(dados_.Account().database, sqlite());
  EXPECT_EQ(dados_.vUsuario, "novo");
  EXPECT_EQ(Stored("SERVER"), "<missing>");  // only entries that exist are written
}

TEST_F(StartupTest, LegacyPlainFileIsConvertedAndThePortRepaired) {
  WriteFile(config(), "[CONEXAO]\r\nUSUARIO=vendas\r\nPASS=segredo\r\nSERVER=" + sqlite() +
                          "\r\n[CONEXAO_SYNC]\r\nPORTA=1\r\n");
  ScriptedPrompt prompt;
  ASSERT_TRUE(Run(prompt));
  IniFile ini(config());
  EXPECT_FALSE(ini.SectionExists("CONEXAO"));
  EXPECT_FALSE(ini.SectionExists("CONEXAO_SYNC"));
  // PORTA=1 from the legacy section is dropped; the port falls back to 211.
  EXPECT_EQ(ini.ReadString("SINCRONISMO", "PORTA_SINCRONISMO"), "211");
  EXPECT_EQ(ini.ReadSections().size(), 2u);
  EXPECT_EQ(Stored("PASS"), "segredo");
  std::vector<std::string> log = LogTexts();
  // The log's fourth to sixth texts: the empty port read, its error, then the account read.
  EXPECT_THAT(std::vector<std::string>(log.begin() + 3, log.begin() + 6),
              ElementsAre("Porta sincronismo: ", "Erro ao ler a porta",
                          "Capturando dados de conexão da aplicação"));
  EXPECT_EQ(dados_.vPortaSync, "211");
}

TEST_F(StartupTest, AMissingEmbeddedDatabaseIsReportedAndNeverCreated) {
  const std::filesystem::path missing = dir_.path() / "digitado-errado.db";
  WriteConfig("vendas", "segredo", "sqlite:" + missing.string());
  HeadlessPrompt prompt;
  EXPECT_FALSE(Run(prompt));
  const std::string reason =
      "Erro ao conectar: cannot open '" + missing.string() + "': the database file does not exist";
  EXPECT_THAT(LogTexts(), Contains(HasSubstr(reason)));
  EXPECT_THAT(LogTexts(), Not(Contains("Conexão realizada com sucesso")));
  EXPECT_THAT(failure_, HasSubstr(reason));
  // Opening must not create the missing file.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(StartupTest, NonNumericPortIsHandledLikeAConnectionFailure) {
  WriteConfig("vendas", "segredo", sqlite(), "abc");
  HeadlessPrompt prompt;
  EXPECT_FALSE(Run(prompt));
  EXPECT_THAT(LogTexts(), Contains("Erro ao conectar: 'abc' is not a valid integer value"));
  // The attempt stops before the "Executável - Windows 64" line that a good start-up logs.
  EXPECT_THAT(LogTexts(), Not(Contains("Executável - Windows 64")));
}

TEST_F(StartupTest, FilesThatCannotStartTheServer) {
  struct Case {
    const char* name;
    std::string content;  // empty: no file at all
    const char* failure;
  };
  Cipher cipher;
  const Case cases[] = {
      {"no configuration file", "", "Tarvilk32.dll not found"},
      {"a value that is not enciphered",
       "[" + cipher.Encipher("CONEXAO") + "]\r\n" + cipher.Encipher("USUARIO") + "=vendas\r\n",
       "is not a valid enciphered value"},
      {"an invalid setting", "[SERVIDOR]\r\nTHREADS_TRABALHO=muitas\r\n", "THREADS_TRABALHO"},
  };
  // Each case has its own folder and TDmDados, apart from the fixture's, and must fail before any
  // restart.
  for (const Case& c : cases) {
    TempDir dir;
    if (!c.content.empty()) WriteFile(dir.path() / "Tarvilk32.dll", c.content);
    TDmDados dados(dir.path());
    HeadlessPrompt prompt;
    int restarts = 0;
    Startup startup(
        dados, dir.path() / "etc", [&](const std::string&) { ++restarts; }, prompt);
    EXPECT_FALSE(startup.ControlaCreate()) << c.name;
    EXPECT_THAT(startup.failure(), HasSubstr(c.failure)) << c.name;
    EXPECT_EQ(restarts, 0) << c.name;
  }
}

TEST_F(StartupTest, CipherKeySettingDecipherTheAccount) {
  key_ = "CHAVEPROPRIA2024";
  // Setting key_ first makes WriteConfig encipher the account with the same key that CHAVE_CIFRA
  // names.
  WriteConfig("vendas", "segredo", sqlite(), "211",
              "[SERVIDOR]\r\nCHAVE_CIFRA=CHAVEPROPRIA2024\r\n");
  ScriptedPrompt prompt;
  ASSERT_TRUE(Run(prompt));
  EXPECT_EQ(dados_.vSenha, "segredo");
}

}  // namespace
}  // namespace infra
