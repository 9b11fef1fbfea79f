// Designation of deliveries to a carrier by a scanned key. The key is positional text: two
// characters of type, two digits of sequence, then the code:
//
//   "VL" volume bar code   every delivery with a volume of that bar code
//   "OR" budget number     the budget's pending undesignated delivery of that sequence
//   "VB" counter sale      the sale's pending undesignated delivery
//   "LO" delivery number   that delivery
//
// Any other type finds nothing and answers as "LO". The answer is "0" + message when deliveries
// were found and designated, "1" + message when none was found. The update commits as it runs.
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "base/input_error.h"
#include "db/connection.h"
#include "server/server_methods.h"
#include "server/statement_text.h"

namespace server {
namespace {

struct KeyType {
  std::string_view tipo;
  std::string_view found;
  std::string_view not_found;
};

constexpr std::array<KeyType, 4> kKeyTypes{{
    {"VL", "0Volume designado com sucesso", "1Volume não encontrado para designação"},
    {"OR", "0Orçamento designado com sucesso", "1Orçamento não encontrado para designação"},
    {"VB", "0Venda balcão designado com sucesso", "1Venda balcão não encontrada para designação"},
    {"LO", "0Logística designada com sucesso", "1Logística não encontrada para designação"},
}};

// The two-digit sequence of the key; anything else ends the call.
int SequenceOf(std::string_view chave) {
  if (chave.size() < 4 || !std::isdigit(static_cast<unsigned char>(chave[2])) ||
      !std::isdigit(static_cast<unsigned char>(chave[3]))) {
    throw base::InputError("Chave de designação inválida: '" + std::string(chave) + "'");
  }
  return (chave[2] - '0') * 10 + (chave[3] - '0');
}

// The selection of the deliveries key type `tipo` finds for `code`.
std::string SelectionOf(std::string_view tipo, int sequence, std::string_view code) {
  if (tipo == "VL")
    return "SELECT CD_LOGISTICA FROM VOLUME_LOGISTICA WHERE CODIGO_BARRA = " + q(code);
  if (tipo == "OR") {
    return "SELECT CD_LOGISTICA FROM LOGISTICA WHERE TIPO_VENDA = 'O' AND CD_SEQ = " +
           q(std::to_string(sequence)) + " AND NR_VENDA = " + q(code) +
           " AND DT_DESIGNACAO IS NULL AND STATUS = 'P'";
  }
  if (tipo == "VB") {
    return "SELECT CD_LOGISTICA FROM LOGISTICA WHERE TIPO_VENDA = 'V' AND CD_SEQ = 0 AND "
           "NR_VENDA = " +
           q(code) + " AND DT_DESIGNACAO IS NULL AND STATUS = 'P'";
  }
  if (tipo == "LO") return "SELECT CD_LOGISTICA FROM LOGISTICA WHERE CD_LOGISTICA = " + q(code);
  return "SELECT * FROM DUAL WHERE 1 = 2";
}

}  // namespace

std::string TServerMethods1::DesignaLogisticaTransportadora(const std::string& vCdTransportadora,
                                                            const std::string& vChave) {
  const int sequence = SequenceOf(vChave);
  const std::string_view chave = vChave;
  const std::string_view tipo = chave.substr(0, 2);
  const std::string_view code = chave.substr(4);
  const KeyType* key = &kKeyTypes.back();  // unknown types answer as "LO"
  for (const KeyType& k : kKeyTypes) {
    if (k.tipo == tipo) key = &k;
  }
  const std::string selection = SelectionOf(tipo, sequence, code);
  db::Connection& connection = *FDConnection;
  if (connection.Query(selection).Empty()) return std::string(key->not_found);
  connection.Execute(
      "UPDATE LOGISTICA SET DT_DESIGNACAO = SYSDATE, CD_TRANSPORTADORA = " + q(vCdTransportadora) +
      ", STATUS = 'D', OBS_DESIG = 'Designado através do aplicativo ORVA "
      "Logística' WHERE CD_LOGISTICA IN (" +
      selection + ")");
  return std::string(key->found);
}

}  // namespace server
