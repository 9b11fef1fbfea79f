// The small helpers other methods lean on: system parameters, sequences, Base64 files and the
// clearing of the server's own folders.
#include <cctype>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "base/input_error.h"
#include "db/connection.h"
#include "media/base64.h"
#include "server/server_methods.h"
#include "server/statement_text.h"

namespace server {
namespace {

namespace fs = std::filesystem;

// The folders beside the executable that the server itself writes and may clear.
constexpr std::string_view kClearableFolders[] = {"Relatorio", "Imagem_Mobile", "Erro_imagem"};

// An unquoted Oracle identifier: a letter, then letters, digits, "_", "$" or "#".
bool IsIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  if (!std::isalpha(static_cast<unsigned char>(name.front()))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#') {
      return false;
    }
  }
  return true;
}

// NAME or OWNER.NAME.
bool IsSequenceName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return IsIdentifier(name);
  return IsIdentifier(name.substr(0, dot)) && IsIdentifier(name.substr(dot + 1));
}

// True when `path` is `root` or lies below it (both already canonical).
bool IsWithin(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

std::string DecodeFile(std::string_view text) {
  std::optional<std::string> bytes = media::DecodeBase64(text);
  if (!bytes) throw base::InputError("Arquivo Base64 inválido");
  return std::move(*bytes);
}

std::string TServerMethods1::Checa_Parametro(const std::string& Parametro, bool Par_Antigo,
                                             std::vector<TParametroTela>* vCDSParametroTela) {
  db::Connection& connection = *FDConnection;
  if (Par_Antigo) {
    const db::ResultSet rows = connection.Query("SELECT * FROM PARAMETROS");
    if (rows.ColumnIndex(Parametro) < 0) {
      // The notice would wait for an OK nobody can press: it goes to the log instead.
      P_Gera_Log("O parâmetro " + Parametro + " não existe!");
      return "";
    }
    const std::string valor = rows.Empty() ? std::string() : rows.Text(0, Parametro);
    if (vCDSParametroTela) vCDSParametroTela->push_back({"Antigo", Parametro, Parametro, valor});
    return valor;
  }
  const db::ResultSet rows =
      connection.Query("SELECT * FROM PARAMETRO WHERE CHAVE = " + q(Parametro));
  if (rows.Empty()) {
    P_Gera_Log("Parâmetro não encontrado :\r\"" + Parametro + "\"");
    return "";
  }
  const std::string longo = rows.Text(0, "VALOR_LONGO");
  const std::string valor = longo.empty() ? rows.Text(0, "VALOR") : longo;
  if (vCDSParametroTela) {
    vCDSParametroTela->push_back({"Novo", Parametro, rows.Text(0, "DS_PARAMETRO"), valor});
  }
  return valor;
}

std::string TServerMethods1::Checa_Parametro(const std::string& Parametro, bool Par_Antigo,
                                             const boost::json::value& /*vCDSParametroTela*/) {
  return Checa_Parametro(Parametro, Par_Antigo, nullptr);
}

std::string TServerMethods1::ProximoCodigo(const std::string& vSequence) {
  if (!IsSequenceName(vSequence)) {
    throw base::InputError("Nome de sequência inválido: " + vSequence);
  }
  const db::ResultSet rows = FDConnection->Query("SELECT " + vSequence + ".NEXTVAL QTD FROM DUAL");
  return rows.Text(0, "QTD");
}

void TServerMethods1::RemoveArquivo(const std::string& vCaminho) {
  std::string text = vCaminho;
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  const fs::path base = fs::weakly_canonical(DmDados.base_folder());
  fs::path folder = fs::u8path(text);
  if (folder.is_relative()) folder = base / folder;
  folder = fs::weakly_canonical(folder);
  bool allowed = false;
  for (std::string_view name : kClearableFolders) {
    allowed = allowed || IsWithin(folder, base / name);
  }
  if (!allowed) {
    throw base::InputError("Pasta não permitida para remoção de arquivos: " + vCaminho);
  }
  // A missing folder deletes nothing; sub-folders and failures are skipped.
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (it->is_directory(ignored)) continue;
    fs::remove(it->path(), ignored);
  }
}

}  // namespace server
