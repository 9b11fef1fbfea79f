/*
 * Tests ReadSettings, which fills Settings from the SERVIDOR section and reports the first bad
 * value as an error starting with its key. ReadFrom writes a port section, then a lower-case
 * [servidor] header and the body. Every case therefore also shows that the section name matches
 * without regard to case.
 */
#include "infra/settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace infra {
namespace {

using testing_util::TempDir;
using testing_util::WriteFile;

SettingsRead ReadFrom(const TempDir& dir, const std::string& body) {
  std::filesystem::path path = dir.path() / "Tarvilk32.dll";
  WriteFile(path, "[SINCRONISMO]\r\nPORTA_SINCRONISMO=211\r\n[servidor]\r\n" + body);
  return ReadSettings(IniFile(path));
}

TEST(SettingsTest, MissingSectionOrEmptyValuesKeepTheDefaults) {
  TempDir dir;
  // An empty value counts as absent and keeps the default, while a bad value is an error.
  SettingsRead read = ReadFrom(dir, "THREADS_TRABALHO=\r\n");
  EXPECT_EQ(read.error, "");
  Settings defaults;
  EXPECT_EQ(read.settings.worker_threads, defaults.worker_threads);
  EXPECT_EQ(read.settings.listen_address, "0.0.0.0");
  // 1,200,000 ms is 20 minutes.
  EXPECT_EQ(read.settings.session_idle, std::chrono::milliseconds(1'200'000));
  EXPECT_EQ(read.settings.cipher_key, kDefaultCipherKey);
}

TEST(SettingsTest, ReadsEveryKey) {
  TempDir dir;
  SettingsRead read = ReadFrom(dir,
                               "THREADS_TRABALHO=4\r\n"
                               "LIMITE_SESSOES=50\r\n"
                               "LIMITE_SESSOES_POR_ENDERECO=7\r\n"
                               "LIMITE_CONEXOES_POR_ENDERECO=9\r\n"
                               "RETENCAO_LOG_MESES=12\r\n"
                               "LIMITE_CORPO_BYTES=1048576\r\n"
                               "EXPIRACAO_SESSAO_MS=60000\r\n"
                               "ENDERECO_ESCUTA=::1\r\n"
                               "TEMPO_DRENAGEM_MS=0\r\n"
                               "CHAVE_CIFRA=OUTRACHAVE42\r\n"
                               "CHAVE_SENHA_OPERADOR=SITEAB-CHAVE\r\n"
                               "ORACLE_BIBLIOTECA=/opt/oracle/instantclient/libclntsh.so\r\n"
                               "ORACLE_SESSOES=40\r\n"
                               "ORACLE_TEMPO_CHAMADA_MS=0\r\n"
                               "ORACLE_TESTE_OCIOSA_MS=5000\r\n"
                               "LIMITE_PIXELS_IMAGEM=1000000\r\n"
                               "ROTA_SESSAO=srv-b_2\r\n");
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.settings.worker_threads, 4);
  EXPECT_EQ(read.settings.max_sessions, 50);
  EXPECT_EQ(read.settings.max_sessions_per_address, 7);
  EXPECT_EQ(read.settings.max_connections_per_address, 9);
  EXPECT_EQ(read.settings.log_retention_months, 12);
  EXPECT_EQ(read.settings.max_body_bytes, 1048576u);
  EXPECT_EQ(read.settings.session_idle, std::chrono::milliseconds(60000));
  // An IPv6 literal passes as a listening address.
  EXPECT_EQ(read.settings.listen_address, "::1");
  // Zero is taken for the drain time and the Oracle call time, while THREADS_TRABALHO=0 is refused
  // below.
  EXPECT_EQ(read.settings.drain, std::chrono::milliseconds(0));
  EXPECT_EQ(read.settings.cipher_key, "OUTRACHAVE42");
  EXPECT_EQ(read.settings.operator_password_key, "SITEAB-CHAVE");
  EXPECT_EQ(read.settings.oracle_client_library, "/opt/oracle/instantclient/libclntsh.so");
  EXPECT_EQ(read.settings.oracle_sessions, 40);
  EXPECT_EQ(read.settings.oracle_call_time, std::chrono::milliseconds(0));
  EXPECT_EQ(read.settings.oracle_idle_check, std::chrono::milliseconds(5000));
  EXPECT_EQ(read.settings.max_picture_pixels, 1'000'000u);
  // Letters, digits, '-' and '_' pass in a route.
  EXPECT_EQ(read.settings.session_route, "srv-b_2");
}

TEST(SettingsTest, InvalidValuesAreReportedByKey) {
  // Refused here: text, zero for counts, trailing letters and a minus sign. So are a 20-digit
  // number beyond 64 bits, a fraction, a host name and an octet above 255. So are key values
  // holding a space even once one pair of quotes is dropped, and 86,400,001 ms, one past a day.
  // Routes with a dot, a comma and equals sign, or 33 characters are refused too.
  const std::pair<const char*, const char*> cases[] = {
      {"THREADS_TRABALHO=abc", "THREADS_TRABALHO"},
      {"THREADS_TRABALHO=0", "THREADS_TRABALHO"},
      {"LIMITE_SESSOES=10x", "LIMITE_SESSOES"},
      {"LIMITE_CORPO_BYTES=-1", "LIMITE_CORPO_BYTES"},
      {"EXPIRACAO_SESSAO_MS=99999999999999999999", "EXPIRACAO_SESSAO_MS"},
      {"TEMPO_DRENAGEM_MS=1.5", "TEMPO_DRENAGEM_MS"},
      {"ENDERECO_ESCUTA=localhost", "ENDERECO_ESCUTA"},
      {"ENDERECO_ESCUTA=300.1.1.1", "ENDERECO_ESCUTA"},
      {"CHAVE_CIFRA=\"com espaço\"", "CHAVE_CIFRA"},
      {"CHAVE_SENHA_OPERADOR=com espaço", "CHAVE_SENHA_OPERADOR"},
      {"ORACLE_SESSOES=0", "ORACLE_SESSOES"},
      {"ORACLE_TEMPO_CHAMADA_MS=-1", "ORACLE_TEMPO_CHAMADA_MS"},
      {"ORACLE_TESTE_OCIOSA_MS=86400001", "ORACLE_TESTE_OCIOSA_MS"},
      {"LIMITE_PIXELS_IMAGEM=0", "LIMITE_PIXELS_IMAGEM"},
      {"ROTA_SESSAO=a.b", "ROTA_SESSAO"},
      {"ROTA_SESSAO=a,dssession=b", "ROTA_SESSAO"},
      {"ROTA_SESSAO=abcdefghijklmnopqrstuvwxyz0123456", "ROTA_SESSAO"},
  };
  for (const auto& [line, key] : cases) {
    // Each case gets its own folder so no earlier file carries over.
    TempDir dir;
    SettingsRead read = ReadFrom(dir, std::string(line) + "\r\n");
    EXPECT_TRUE(read.error.starts_with(std::string(key) + ":")) << line << " -> " << read.error;
  }
}

}  // namespace
}  // namespace infra
