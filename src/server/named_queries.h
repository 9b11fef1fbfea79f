// RetornaSelect: the catalogue of named read queries. A device names a query by key and passes
// up to five texts; the key's builder makes the statement, the device's extra clause (`vWhere`)
// is appended, and the rows come back packed in a dataset list under the name "QSQL".
//
// The keys and the statements they build are one table (NamedQueries()); a key that is not in
// it runs `vWhere` alone. Every statement, including the device-composed texts (`vWhere`, the
// statement of PESQUISA_CAMPO_DINAMICO_VENDA), runs through Connection::QueryReadOnly: one
// SELECT that can neither write nor lock.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "infra/log.h"

namespace server {

// The value arguments of a call, with "NULL" already turned into the empty text.
struct SelectArguments {
  std::string vWhere;
  std::string vOperador;
  std::string vOutrasInformacoes;
  std::string vOutrasInformacoes2;
  std::string vOutrasInformacoes3;
};

// Reads a system parameter by key (Checa_Parametro with the current parameter table).
using ParameterReader = std::function<std::string(std::string_view key)>;

// What a statement builder may use. `parameter` is empty when the caller gave no reader.
struct NamedQueryContext {
  const SelectArguments& arguments;
  const ParameterReader& parameter;
};

struct NamedQuery {
  std::string_view key;  // compared exactly: case and accents count
  // The statement without the `vWhere` tail. May throw (a value that must be a number and is
  // not); the call then ends before its log line.
  std::string (*build)(const NamedQueryContext& context);
};

// The keys in the order they are tested.
std::span<const NamedQuery> NamedQueries();

// The statement a call runs: the key's statement (empty for an unknown key) followed by
// `vWhere` unchanged. Arguments are raw device texts ("NULL" is replaced here).
std::string BuildNamedQuery(std::string_view vTipo, const SelectArguments& raw_arguments,
                            const ParameterReader& parameter = nullptr);

// Builds the statement, logs "RetornaSelect - <vTipo>", runs it read-only on `connection` and
// answers the dataset list envelope with the rows under "QSQL". Database errors propagate as
// db::Error (the transport answers them as its error reply).
std::string RetornaSelect(db::Connection& connection, infra::Log& log, std::string_view vTipo,
                          std::string vWhere, std::string vOperador, std::string vOutrasInformacoes,
                          std::string vOutrasInformacoes2, std::string vOutrasInformacoes3,
                          const ParameterReader& parameter = nullptr);

}  // namespace server
