// Oracle SQL to SQLite: the entry point of the translator. Pure: no database access; what it
// needs to know about the database comes through sql::Catalog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sql {

// Oracle types of columns and expressions.
enum class Type { kUnknown, kNumber, kText, kDate };

struct ColumnDef {
  std::string name;  // upper case
  Type type = Type::kUnknown;
  int size = 0;               // VARCHAR2(n)/CHAR(n) length, NUMBER precision, else 0
  int scale = -1;             // NUMBER(p,s): s; -1 when not declared
  bool blank_padded = false;  // CHAR(n): stored padded with blanks to n
};

struct TableDef {
  std::string name;  // upper case
  std::vector<ColumnDef> columns;
  bool is_view = false;
};

enum class ParamMode { kIn, kOut, kInOut };

struct ParamDef {
  std::string name;  // upper case, as declared (named arguments are placed by it)
  Type type = Type::kUnknown;
  ParamMode mode = ParamMode::kIn;
};

// A function or procedure of the embedded ERP ("PCK_VENDA.F_CALCULA_VENDA_PRODUTO",
// "F_VERIFICA_PARAMETRO"). Functions are called from SQL through the SQLite function named
// `sqlite_name` with one argument per declared parameter, in declared order (the translator
// passes NULL for omitted ones), so the driver registers it with arity params.size().
struct RoutineDef {
  std::string name;  // upper case, package-qualified when it lives in a package
  std::vector<ParamDef> params;
  Type result = Type::kUnknown;  // kUnknown for procedures
  std::string sqlite_name;
};

// What the translator may ask about the database. Names are upper case.
class Catalog {
 public:
  virtual ~Catalog() = default;
  virtual const TableDef* FindTable(std::string_view name) const = 0;
  virtual bool HasSequence(std::string_view name) const = 0;
  virtual const RoutineDef* FindRoutine(std::string_view name) const = 0;
};

// Session conventions the translation depends on (the Brazilian defaults of the ERP
// connection): date format for text<->date without a mask, numeric characters.
struct Session {
  std::string date_format = "DD/MM/RR";
  char decimal_mark = ',';
  char group_mark = '.';
};

enum class StatementKind {
  kSelect,
  kInsert,
  kUpdate,
  kDelete,
  kCreateTable,
  kCreateView,
  kCreateSequence,
  kCreateIndex,
};

// A SQLite parameter of the translated text, in the order of its `?NNN` number (1-based index
// = position in Translation::parameters + 1). Either a bind the caller supplies by name, or a
// literal of the original text lifted out so that statements differing only in literals share
// one translation (see Shape()).
struct Parameter {
  enum class Kind { kBind, kLiteral };
  Kind kind = Kind::kBind;
  std::string bind_name;       // kBind: upper case, without ':'
  size_t literal_index = 0;    // kLiteral: index into Shape::literals
  Type type = Type::kUnknown;  // the type the statement expects there
};

struct Translation {
  StatementKind kind = StatementKind::kSelect;
  std::string sqlite_sql;                 // one SQLite statement
  std::vector<ColumnDef> result_columns;  // kSelect: names upper case, Oracle types
  std::vector<Parameter> parameters;
  std::optional<TableDef> defined_table;        // kCreateTable / kCreateView
  std::optional<std::string> defined_sequence;  // kCreateSequence
  int64_t sequence_start = 1;                   // kCreateSequence: START WITH
  int64_t sequence_increment = 1;               // kCreateSequence: INCREMENT BY
};

// A literal lifted out of a statement's text.
struct Literal {
  enum class Kind { kText, kNumber };
  Kind kind = Kind::kText;
  std::string text;  // text: unquoted value ('' -> empty, meaning NULL); number: as written
};

// The statement with its literals replaced by placeholders: statements with equal `key` have
// equal translations, whatever their literals.
struct Shape {
  std::string key;
  std::vector<Literal> literals;
};

struct Error {
  std::string message;  // includes the position ("line 1, column 17: ...")
  size_t offset = 0;
};

// Splits literals out of `oracle_sql`. Fails only on lexical errors (unterminated quote).
[[nodiscard]] std::optional<Shape> MakeShape(std::string_view oracle_sql, Error* error);

// Translates one Oracle statement. Fails with a positioned message on syntax errors, unknown
// tables/columns, and constructs Oracle forbids (for example (+) marks on two tables of one
// condition).
[[nodiscard]] std::optional<Translation> Translate(std::string_view oracle_sql,
                                                   const Catalog& catalog, const Session& session,
                                                   Error* error);

}  // namespace sql
