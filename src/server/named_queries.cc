#include "server/named_queries.h"

#include <utility>

#include "server/dataset/dataset_list.h"

namespace server {
namespace {

// PESQUISA_CAMPO_DINAMICO_VENDA: the device composes the whole statement.
std::string PesquisaCampoDinamicoVenda(const NamedQueryContext& context) {
  return context.arguments.vOutrasInformacoes;
}

// Keys in the order they are tested. Keys are distinct, so the order only matters for the
// cost of the look-up.
constexpr NamedQuery kNamedQueries[] = {
    {"PESQUISA_CAMPO_DINAMICO_VENDA", &PesquisaCampoDinamicoVenda},
};

void ClearNull(std::string& value) {
  if (value == "NULL") value.clear();
}

}  // namespace

std::span<const NamedQuery> NamedQueries() { return kNamedQueries; }

std::string BuildNamedQuery(std::string_view vTipo, const SelectArguments& raw_arguments,
                            const ParameterReader& parameter) {
  SelectArguments arguments = raw_arguments;
  for (std::string* value : {&arguments.vWhere, &arguments.vOperador, &arguments.vOutrasInformacoes,
                             &arguments.vOutrasInformacoes2, &arguments.vOutrasInformacoes3}) {
    ClearNull(*value);
  }
  std::string statement;
  for (const NamedQuery& query : kNamedQueries) {
    if (query.key == vTipo) {
      statement = query.build(NamedQueryContext{arguments, parameter});
      break;
    }
  }
  statement += arguments.vWhere;
  return statement;
}

std::string RetornaSelect(db::Connection& connection, infra::Log& log, std::string_view vTipo,
                          std::string vWhere, std::string vOperador, std::string vOutrasInformacoes,
                          std::string vOutrasInformacoes2, std::string vOutrasInformacoes3,
                          const ParameterReader& parameter) {
  SelectArguments arguments{std::move(vWhere), std::move(vOperador), std::move(vOutrasInformacoes),
                            std::move(vOutrasInformacoes2), std::move(vOutrasInformacoes3)};
  std::string statement = BuildNamedQuery(vTipo, arguments, parameter);
  log.Module("RetornaSelect - " + std::string(vTipo));
  db::ResultSet rows = connection.QueryReadOnly(statement);
  return dataset::DatasetListToJson("QSQL", rows);
}

}  // namespace server
