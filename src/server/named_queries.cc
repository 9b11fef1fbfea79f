/*
 * Turns a device's named-query call into rows. BuildNamedQuery clears the literal NULL texts,
 * finds the key in NamedQueries() and appends vWhere. The free RetornaSelect logs the key, runs
 * the statement read-only and packs the rows under QSQL. The TServerMethods1 method supplies the
 * parameter reader and sets the device read limits before delegating.
 */
#include "server/named_queries.h"

#include <utility>

#include "db/read_limits.h"
#include "server/dataset/dataset_list.h"
#include "server/server_methods.h"

namespace server {
namespace {

// Devices send the literal text NULL for an absent value, and it becomes empty here. Only the
// exact upper-case word is cleared, so "null" or " NULL" stay as sent.
void ClearNull(std::string& value) {
  if (value == "NULL") value.clear();
}

}  // namespace

std::string BuildNamedQuery(std::string_view vTipo, const SelectArguments& raw_arguments,
                            const ParameterReader& parameter) {
  // Works on a copy so the caller's raw texts stay untouched.
  SelectArguments arguments = raw_arguments;
  for (std::string* value : {&arguments.vWhere, &arguments.vOperador, &arguments.vOutrasInformacoes,
                             &arguments.vOutrasInformacoes2, &arguments.vOutrasInformacoes3}) {
    ClearNull(*value);
  }
  std::string statement;
  // A linear scan with exact comparison, stopped at the first match. An unknown key leaves the
  // statement empty, so the call runs vWhere alone; an empty vWhere as well yields an empty
  // statement.
  for (const NamedQuery& query : NamedQueries()) {
    if (query.key == vTipo) {
      statement = query.build(NamedQueryContext{arguments, parameter});
      break;
    }
  }
  // vWhere is appended with no separator. Builders such as AgendaResiduo end in a blank, so a tail
  // like "AND ..." joins cleanly, but the device must supply its own leading word.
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

remote::RawJson TServerMethods1::RetornaSelect(const std::string& vTipo, const std::string& vWhere,
                                               const std::string& vOperador,
                                               const std::string& vOutrasInformacoes,
                                               const std::string& vOutrasInformacoes2,
                                               const std::string& vOutrasInformacoes3) {
  // The reader calls back into this module's Checa_Parametro, so builders see the parameter table
  // the module currently holds. It captures this and is only used during this call.
  const ParameterReader parameter = [this](std::string_view key) {
    return Checa_Parametro(std::string(key));
  };
  const infra::Settings& settings = DmDados.settings;
  // The device query time and byte limits from the settings are held by this scoped object until
  // the method returns, so they cover the query run below.
  const db::ScopedReadLimits limits({settings.device_query_time, settings.device_query_bytes});
  return {server::RetornaSelect(*FDConnection, DmDados.log(), vTipo, vWhere, vOperador,
                                vOutrasInformacoes, vOutrasInformacoes2, vOutrasInformacoes3,
                                parameter)};
}

}  // namespace server
