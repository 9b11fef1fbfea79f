/*
 * Translates one Oracle statement into SQLite text. Translate tokenizes and parses, numbers the
 * parameters from the tokens, then runs the passes in a fixed order: Bind, RewriteOuterJoins,
 * RewriteRownum and last Print, which also sets each parameter's type. A TranslateError thrown by
 * any pass becomes a positioned Error and an empty result. ShapeOf builds a statement key in which
 * lifted literals are placeholders, with their values kept aside in token order; MakeShape is just
 * Tokenize followed by ShapeOf.
 */
#include "sql/translator.h"

#include "sql/binder.h"
#include "sql/lexer.h"
#include "sql/outer_join.h"
#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/rownum.h"
#include "sql/translate_error.h"

namespace sql {

// The key is the token texts joined by single blanks, so the spacing between tokens never enters
// it; the token before kEnd ends the walk.
Shape ShapeOf(const std::vector<Token>& tokens, size_t text_size) {
  Shape shape;
  shape.key.reserve(text_size);
  for (const Token& t : tokens) {
    if (t.kind == TokenKind::kEnd) break;
    if (!shape.key.empty()) shape.key += ' ';
    if (t.literal_index >= 0) {
      // Number and text placeholders differ: the kind of a literal changes its typing.
      shape.key += t.kind == TokenKind::kNumber ? "?n" : "?s";
      shape.literals.push_back(Literal{
          t.kind == TokenKind::kNumber ? Literal::Kind::kNumber : Literal::Kind::kText, t.text});
      continue;
    }
    switch (t.kind) {
      // A literal kept in the text is re-quoted with inner quotes doubled, so the text it's gives
      // 'it''s' and cannot read as a placeholder or another token.
      case TokenKind::kString: {
        shape.key += '\'';
        for (char c : t.text) {
          shape.key += c;
          if (c == '\'') shape.key += c;
        }
        shape.key += '\'';
        break;
      }
      // Quoted identifiers keep their quotes, so a quoted and a bare name never share a key.
      case TokenKind::kIdentifier:
        if (t.quoted) shape.key += '"';
        shape.key += t.text;
        if (t.quoted) shape.key += '"';
        break;
      case TokenKind::kBind:
        shape.key += ':';
        shape.key += t.text;
        break;
      default:
        shape.key += t.text;
        break;
    }
  }
  return shape;
}

std::optional<Shape> MakeShape(std::string_view oracle_sql, Error* error) {
  auto tokens = Tokenize(oracle_sql, error);
  if (!tokens) return std::nullopt;
  return ShapeOf(*tokens, oracle_sql.size());
}

std::optional<Translation> Translate(std::string_view oracle_sql, const Catalog& catalog,
                                     const Session& session, Error* error) {
  auto tokens = Tokenize(oracle_sql, error);
  if (!tokens) return std::nullopt;
  auto statement = Parse(oracle_sql, *tokens, error);
  if (!statement) return std::nullopt;

  Translation tr;
  tr.kind = statement->kind;
  // param_number is 1-based and the vector grows to the largest number seen: tokens numbered 1 and
  // 3 give three entries, the second left default.
  for (const Token& t : *tokens) {
    if (t.param_number <= 0) continue;
    if (tr.parameters.size() < static_cast<size_t>(t.param_number)) {
      tr.parameters.resize(t.param_number);
    }
    Parameter& p = tr.parameters[t.param_number - 1];
    if (t.kind == TokenKind::kBind) {
      p.kind = Parameter::Kind::kBind;
      p.bind_name = t.text;
    } else {
      p.kind = Parameter::Kind::kLiteral;
      p.literal_index = static_cast<size_t>(t.literal_index);
      p.type = t.kind == TokenKind::kNumber ? Type::kNumber : Type::kText;
    }
  }
  // Kinds from kCreateTable on are the DDL statements, and they take no parameters at all.
  if (!tr.parameters.empty() && statement->kind >= StatementKind::kCreateTable) {
    if (error) *error = Error{Position(oracle_sql, 0) + "bind variables are not allowed in DDL", 0};
    return std::nullopt;
  }

  try {
    Bind(*statement, catalog, oracle_sql);
    RewriteOuterJoins(*statement);
    RewriteRownum(*statement);
    tr.sqlite_sql = Print(*statement, session, tr.parameters);
  } catch (const TranslateError& e) {
    // The pass's offset is kept both in the message prefix and in the Error itself.
    if (error) *error = Error{Position(oracle_sql, e.offset) + e.message, e.offset};
    return std::nullopt;
  }

  switch (statement->kind) {
    case StatementKind::kSelect:
      tr.result_columns = statement->select->Output();
      break;
    case StatementKind::kCreateTable: {
      TableDef def;
      def.name = statement->name;
      for (const auto& c : statement->column_specs) {
        // The last field is true only for CHAR and NCHAR, the blank-padded types.
        def.columns.push_back(ColumnDef{c.name, OracleType(c.type_name), c.size, c.scale,
                                        c.type_name == "CHAR" || c.type_name == "NCHAR"});
      }
      tr.defined_table = std::move(def);
      break;
    }
    case StatementKind::kCreateView: {
      TableDef def;
      def.name = statement->name;
      def.columns = statement->select->Output();
      def.is_view = true;
      tr.defined_table = std::move(def);
      break;
    }
    case StatementKind::kCreateSequence:
      tr.defined_sequence = statement->name;
      tr.sequence_start = statement->start_with;
      tr.sequence_increment = statement->increment_by;
      break;
    default:
      break;
  }
  return tr;
}

}  // namespace sql
