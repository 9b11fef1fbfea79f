// Stored and packaged procedures: "PCK_GESTAO_WEB.P_GERA_PEDIDO" runs as the anonymous block
// "BEGIN PCK_GESTAO_WEB.P_GERA_PEDIDO(:1, :2, ...); END;" with one positional bind per
// parameter. The parameter list (count, modes, types) comes from ALL_ARGUMENTS once per pool
// and procedure, as a prepare reads it; outputs are read back by position after the call.
// A call that fails because the package changed since is run once more: after PLS-00306 (the
// kept parameter list no longer matches) with the list read again, after ORA-04068 (the
// package's state was discarded) as it was.
#include <algorithm>
#include <cctype>

#include "base/event_counts.h"
#include "db/oracle/oracle_connection.h"
#include "db/oracle/oracle_statement.h"

namespace db::oracle {
namespace {

// The argument list of one procedure, first overload, top-level arguments only, of every owner
// that has it (the caller picks one).
constexpr std::string_view kArgumentsSql =
    "SELECT OWNER, ARGUMENT_NAME, POSITION, IN_OUT, DATA_TYPE FROM ALL_ARGUMENTS "
    "WHERE OBJECT_NAME = :OBJETO AND COALESCE(PACKAGE_NAME, '-') = :PACOTE "
    "AND DATA_LEVEL = 0 AND POSITION > 0 AND COALESCE(OVERLOAD, '1') = '1' "
    "ORDER BY OWNER, POSITION";

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Only plain identifiers joined by dots may stand bare in the block.
bool IsProcedureName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.back() == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
           c == '.';
  });
}

}  // namespace

class OracleConnection::OracleProcedure final : public Procedure {
 public:
  OracleProcedure(OracleConnection& connection, std::string name,
                  std::vector<ProcedureArgument> arguments)
      : connection_(connection),
        name_(std::move(name)),
        arguments_(std::move(arguments)),
        values_(arguments_.size()) {}

  size_t ParamCount() const override { return arguments_.size(); }

  void Set(size_t position, Value value) override { values_.at(Checked(position)) = value; }
  const Value& Get(size_t position) const override { return values_.at(Checked(position)); }

  void Execute() override {
    connection_.CheckOpen();
    base::DatabaseTimer timer;
    try {
      Run();
    } catch (const Error& e) {
      const std::string_view message = e.what();
      const bool changed_signature = message.find("PLS-00306") != std::string_view::npos;
      if (!changed_signature && !message.starts_with("ORA-04068")) throw;
      if (!connection_.IsConnected()) throw;
      if (changed_signature) Reload();
      Run();
    }
  }

 private:
  void Run() {
    std::string block = "BEGIN " + name_ + "(";
    for (size_t i = 0; i < arguments_.size(); ++i) {
      block += (i ? ", :" : ":") + std::to_string(i + 1);
    }
    block += "); END;";
    std::deque<BindSlot> slots;  // outlives the statement that points into it
    Statement statement(connection_.handles_, block, 0);
    for (size_t i = 0; i < arguments_.size(); ++i) {
      slots.push_back(ParameterSlot(arguments_[i].data_type, values_[i]));
      statement.BindAt(static_cast<oci::ub4>(i + 1), slots.back());
    }
    statement.Execute(!connection_.in_transaction_);
    for (size_t i = 0; i < arguments_.size(); ++i) {
      if (arguments_[i].out) values_[i] = SlotValue(slots[i]);
    }
  }

  // The parameter list as the dictionary has it now; values set keep their positions.
  void Reload() {
    SessionPool& pool = *connection_.pool_;
    pool.ForgetArguments(name_);
    arguments_ = pool.Arguments(name_, [&] { return connection_.LookUpArguments(name_); });
    values_.resize(arguments_.size());
  }

  size_t Checked(size_t position) const {
    if (position >= arguments_.size()) {
      throw Error(ErrorCategory::kInvalidStatement, name_ + " has no parameter at position " +
                                                        std::to_string(position) + " (it has " +
                                                        std::to_string(arguments_.size()) + ")");
    }
    return position;
  }

  OracleConnection& connection_;
  std::string name_;
  std::vector<ProcedureArgument> arguments_;
  std::vector<Value> values_;
};

std::unique_ptr<Procedure> OracleConnection::PrepareProcedure(std::string_view name) {
  CheckOpen();
  std::string upper = Upper(name);
  if (!IsProcedureName(upper)) {
    throw Error(ErrorCategory::kInvalidStatement,
                "PLS-00201: o identificador '" + upper + "' deve ser declarado");
  }
  std::vector<ProcedureArgument> arguments =
      pool_->Arguments(upper, [&] { return LookUpArguments(upper); });
  return std::make_unique<OracleProcedure>(*this, upper, std::move(arguments));
}

std::vector<ProcedureArgument> OracleConnection::LookUpArguments(const std::string& name) {
  // OWNER.PACKAGE.PROCEDURE, PACKAGE.PROCEDURE or PROCEDURE.
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    size_t dot = name.find('.', start);
    parts.push_back(name.substr(start, dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  std::string owner = parts.size() == 3 ? parts[0] : "";
  std::string package = parts.size() >= 2 ? parts[parts.size() - 2] : "-";
  ResultSet rows = Query(kArgumentsSql, {{"OBJETO", parts.back()}, {"PACOTE", package}});
  // The caller's own schema first, as name resolution does; else the only owner there is.
  std::string chosen = owner;
  if (chosen.empty()) {
    for (size_t r = 0; r < rows.RowCount(); ++r) {
      std::string row_owner = rows.Text(r, "OWNER");
      if (chosen.empty() || row_owner == Upper(pool_->user())) chosen = row_owner;
    }
  }
  std::vector<ProcedureArgument> arguments;
  for (size_t r = 0; r < rows.RowCount(); ++r) {
    if (rows.Text(r, "OWNER") != chosen) continue;
    std::string data_type = rows.Text(r, "DATA_TYPE");
    if (data_type.empty()) continue;  // the placeholder row of a procedure without arguments
    std::string mode = rows.Text(r, "IN_OUT");
    arguments.push_back(ProcedureArgument{rows.Text(r, "ARGUMENT_NAME"), data_type, mode != "OUT",
                                          mode == "OUT" || mode == "IN/OUT"});
  }
  return arguments;
}

}  // namespace db::oracle
