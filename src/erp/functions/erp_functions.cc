// The ERP's scalar functions as the server's statements call them. Each reads what it needs
// on the calling connection and answers one value; a missing row answers NULL (or 0 where the
// ERP's callers wrap the result in arithmetic, as for goals, costs and purchase quantities).
#include <string>
#include <vector>

#include "db/sqlite/routine_registry.h"
#include "erp/functions/pure_functions.h"
#include "erp/routine_def.h"
#include "erp/routine_values.h"
#include "erp/routines.h"
#include "text/number_text.h"

namespace erp {

namespace {

using Args = std::vector<db::Value>;

// An empty string answers NULL rather than empty text.
db::Value TextOrNull(std::string text) {
  if (text.empty()) return {};
  return db::Value(std::move(text));
}

db::Value NumberOrNull(const std::optional<double>& number) {
  if (!number) return {};
  return db::Value(*number);
}

// A NULL key answers NULL without a query. When VALOR_LONGO is set it wins; otherwise VALOR is
// answered. Only the first matching row is read.
db::Value VerificaParametro(db::Connection& connection, const Args& args) {
  const db::Value& key = Arg(args, 0);
  if (IsNull(key)) return {};
  db::ResultSet rows = connection.Query(
      "SELECT VALOR, VALOR_LONGO FROM PARAMETRO WHERE CHAVE = :CHAVE", {{"CHAVE", key}});
  if (rows.Empty()) return {};
  if (!IsNull(rows.rows[0][1])) return rows.rows[0][1];
  return IsNull(rows.rows[0][0]) ? db::Value() : rows.rows[0][0];
}

// Only a NULL text answers NULL. The key argument is passed through TextOf whatever it holds, and
// an empty result becomes NULL.
db::Value CriptFunction(db::Connection&, const Args& args) {
  if (IsNull(Arg(args, 0))) return {};
  return TextOrNull(Cript(TextOf(Arg(args, 0)), TextOf(Arg(args, 1))));
}

// Joins every calculated field of the product line in NREG order, each as " - DESCRIPTION:
// result". For example, two rows give " - A: 1 - B: 2" with the leading separator kept. No rows
// answers NULL.
db::Value ConcatenaProdCalc(db::Connection& connection, const Args& args) {
  db::ResultSet rows = connection.Query(
      "SELECT P.DESCRICAO, I.RESULTADO FROM ITENS_PRODUTO_CAMPO_CALCULADO I, "
      "PRODUTO_CAMPO_CALCULADO P "
      "WHERE P.CD_PRODUTO_CAMPO_CALCULADO = I.CD_PRODUTO_CAMPO_CALCULADO "
      "AND I.CD_PRODUTO_PAI = :PRODUTO AND I.TIPO = :TIPO AND I.CHAVE = :CHAVE "
      "AND I.NREG_CHAVE = :NREG ORDER BY I.NREG",
      {{"PRODUTO", db::Value(TextOf(Arg(args, 0)))},
       {"TIPO", Arg(args, 1)},
       {"CHAVE", Arg(args, 2)},
       {"NREG", Arg(args, 3)}});
  std::string text;
  for (const auto& row : rows.rows) {
    text += " - " + TextOf(row[0]) + ": " + db::Render(row[1]);
  }
  return TextOrNull(std::move(text));
}

db::Value FullTimeToStrFunction(db::Connection&, const Args& args) {
  const std::optional<double> hours = NumberOf(Arg(args, 0));
  if (!hours) return {};
  return db::Value(FullTimeToStr(*hours));
}

db::Value FullTimeToStrTrimFunction(db::Connection&, const Args& args) {
  const std::optional<double> hours = NumberOf(Arg(args, 0));
  if (!hours) return {};
  return db::Value(FullTimeToStrTrim(*hours));
}

db::Value RemoveCaracteresEspeciais(db::Connection&, const Args& args) {
  if (IsNull(Arg(args, 0))) return {};
  return TextOrNull(RemoveSpecialCharacters(TextOf(Arg(args, 0))));
}

// A NULL place count means 2 places. ABNT rounding is used unless the third argument is exactly
// "N".
db::Value RoundAbntFunction(db::Connection&, const Args& args) {
  const std::optional<double> value = NumberOf(Arg(args, 0));
  if (!value) return {};
  const int places = static_cast<int>(IntegerOf(Arg(args, 1)).value_or(2));
  const bool abnt = TextOf(Arg(args, 2)) != "N";
  return db::Value(RoundAbnt(*value, places, abnt));
}

// Answers 0 instead of NULL when the operator is NULL or the date cannot be read. Otherwise it
// sums the goals of every period that covers the day, optionally for one category. Both NVL and
// the IsNull check keep the answer at 0 when nothing matches.
db::Value MetaOperador(db::Connection& connection, const Args& args, bool by_category) {
  std::optional<db::Date> day = DateOf(Arg(args, 1));
  if (IsNull(Arg(args, 0)) || !day) return db::Value(int64_t{0});
  day->hour = day->minute = day->second = 0;  // periods run from midnight to midnight
  std::string sql =
      "SELECT NVL(SUM(M.VL_META), 0) FROM META_OPERADOR M, PERIODO_COMPETENCIA P "
      "WHERE M.CD_PERIODO = P.CD_PERIODO AND M.CD_OPERADOR = :OPERADOR "
      "AND P.DT_INICIAL <= :DIA AND P.DT_FINAL >= :DIA";
  db::Binds binds = {{"OPERADOR", Arg(args, 0)}, {"DIA", db::Value(*day)}};
  if (by_category) {
    sql += " AND M.CD_CATEGORIA = :CATEGORIA";
    binds.push_back({"CATEGORIA", Arg(args, 2)});
  }
  db::Value total = ScalarOf(connection, sql, binds);
  return IsNull(total) ? db::Value(int64_t{0}) : total;
}

db::Value TransformaNumberHora(db::Connection&, const Args& args) {
  const std::optional<double> hours = NumberOf(Arg(args, 0));
  if (!hours) return {};
  return db::Value(NumberToHour(*hours));
}

// Unlike the other converters, unreadable hour text throws instead of answering NULL.
db::Value TransformaHoraSegundo(db::Connection&, const Args& args) {
  if (IsNull(Arg(args, 0))) return {};
  const std::optional<int64_t> seconds = text::HourToSeconds(TextOf(Arg(args, 0)));
  if (!seconds) {
    throw db::Error(db::ErrorCategory::kOther, "Valor de hora inválido: " + TextOf(Arg(args, 0)));
  }
  return db::Value(*seconds);
}

// The third argument picks the document table: V for counter sale, O for budget, C for quote, L
// for logistics. Only O also binds the sequence. Any other kind answers NULL, as does a document
// without an invoice.
db::Value RetornaDataNf(db::Connection& connection, const Args& args) {
  const std::string kind = TextOf(Arg(args, 2));
  db::Binds binds = {{"CHAVE", Arg(args, 0)}};
  std::string sql;
  if (kind == "V") {
    sql =
        "SELECT N.DT_EMISSAO FROM VENDAS_BALCAO D, NOTA_FISCAL N "
        "WHERE N.NR_DA_NOTA = D.NR_NOTA AND D.NR_VENDA = :CHAVE";
  } else if (kind == "O") {
    sql =
        "SELECT N.DT_EMISSAO FROM ORCAMENTO D, NOTA_FISCAL N "
        "WHERE N.NR_DA_NOTA = D.NR_NOTA AND D.CD_ORCAMENTO = :CHAVE "
        "AND D.CD_SEQUENCIA = :SEQUENCIA";
    binds.push_back({"SEQUENCIA", Arg(args, 1)});
  } else if (kind == "C") {
    sql =
        "SELECT N.DT_EMISSAO FROM COTACAO D, NOTA_FISCAL N "
        "WHERE N.NR_DA_NOTA = D.NR_NOTA AND D.CD_COTACAO = :CHAVE";
  } else if (kind == "L") {
    sql =
        "SELECT N.DT_EMISSAO FROM LOGISTICA D, NOTA_FISCAL N "
        "WHERE N.NR_DA_NOTA = D.NR_NOTA AND D.CD_LOGISTICA = :CHAVE";
  } else {
    return {};
  }
  return ScalarOf(connection, sql, binds);
}

// Non-NULL cost and margin arguments override the product's stored ones. A positive cost gives
// cost times (1 + margin / 100); otherwise the stored sale price is used. For example, cost 10 and
// margin 50 give 15, a discount argument of 10 gives 13.5, and the result is rounded to 2 places.
// An unknown product answers NULL.
db::Value CalculaVendaProduto(db::Connection& connection, const Args& args) {
  db::ResultSet rows = connection.Query(
      "SELECT VL_CUSTO, PC_MARGEM, VL_VENDA FROM PRODUTO WHERE CD_PRODUTO = :PRODUTO",
      {{"PRODUTO", db::Value(TextOf(Arg(args, 0)))}});
  if (rows.Empty()) return {};
  const auto& product = rows.rows[0];
  const std::optional<double> cost =
      IsNull(Arg(args, 2)) ? NumberOf(product[0]) : NumberOf(Arg(args, 2));
  const std::optional<double> margin =
      IsNull(Arg(args, 1)) ? NumberOf(product[1]) : NumberOf(Arg(args, 1));
  double price;
  if (cost && *cost > 0) {
    price = *cost * (1.0 + margin.value_or(0.0) / 100.0);
  } else {
    price = NumberOf(product[2]).value_or(0.0);
  }
  if (const std::optional<double> discount = NumberOf(Arg(args, 4))) {
    price *= 1.0 - *discount / 100.0;
  }
  return db::Value(RoundAbnt(price, 2));
}

// A missing product or a NULL cost answers 0, so NumberOrNull never answers NULL here.
db::Value CalculaCustoProduto(db::Connection& connection, const Args& args) {
  db::Value cost = ScalarOf(connection, "SELECT VL_CUSTO FROM PRODUTO WHERE CD_PRODUTO = :PRODUTO",
                            {{"PRODUTO", db::Value(TextOf(Arg(args, 0)))}});
  return NumberOrNull(NumberOf(cost).value_or(0.0));
}

db::Value ProdutoEnderecoEmpresa(db::Connection& connection, const Args& args) {
  return ScalarOf(connection,
                  "SELECT ENDERECO FROM PRODUTO_ESTOQUE "
                  "WHERE CD_PRODUTO = :PRODUTO AND CD_ESTOQUE = :ESTOQUE",
                  {{"PRODUTO", db::Value(TextOf(Arg(args, 0)))}, {"ESTOQUE", Arg(args, 1)}});
}

db::Value RetornaFabricante(db::Connection& connection, const Args& args) {
  return ScalarOf(connection,
                  "SELECT F.DS_FORNECEDOR FROM PRODUTO P, FORNECEDOR F "
                  "WHERE F.CD_FORNECEDOR = P.CD_FABRICANTE AND P.CD_PRODUTO = :PRODUTO",
                  {{"PRODUTO", db::Value(TextOf(Arg(args, 0)))}});
}

// The ordering puts the latest non-cancelled entry first, by date and then by entry number. With
// no entry the answer is 0.
db::Value RetornaQtdUltimaCompra(db::Connection& connection, const Args& args) {
  db::Value quantity =
      ScalarOf(connection,
               "SELECT I.QTD_ENTRADA FROM ITENS_ENTRADA_ESTOQUE I, ENTRADA_ESTOQUE E "
               "WHERE E.NR_ENTRADA = I.NR_ENTRADA AND I.CD_PRODUTO = :PRODUTO "
               "AND NVL(E.AO_CANCELADO, 'N') = 'N' ORDER BY E.DT_ENTRADA DESC, E.NR_ENTRADA DESC",
               {{"PRODUTO", db::Value(TextOf(Arg(args, 0)))}});
  return IsNull(quantity) ? db::Value(int64_t{0}) : quantity;
}

}  // namespace

// Each function is registered under the ERP's name, package prefix included, with its parameter
// names and types and its result type. Calls by those names then reach the C++ functions above.
void RegisterFunctions(db::sqlite::RoutineRegistry& registry) {
  registry.AddFunction(Routine("F_VERIFICA_PARAMETRO", {In("V_CHAVE", kText)}, kText),
                       VerificaParametro);
  registry.AddFunction(Routine("CRIPT", {In("V_TEXTO", kText), In("V_CHAVE", kText)}, kText),
                       CriptFunction);
  registry.AddFunction(Routine("F_CONCATENA_PROD_CALC",
                               {In("V_CD_PRODUTO", kText), In("V_TIPO", kText),
                                In("V_CHAVE", kNumber), In("V_NREG", kNumber)},
                               kText),
                       ConcatenaProdCalc);
  registry.AddFunction(Routine("F_FULLTIMETOSTR", {In("V_HORAS", kNumber)}, kText),
                       FullTimeToStrFunction);
  registry.AddFunction(Routine("F_FULLTIMETOSTR_TRIM", {In("V_HORAS", kNumber)}, kText),
                       FullTimeToStrTrimFunction);
  registry.AddFunction(Routine("F_REMOVE_CARACTERES_ESPECIAIS2", {In("V_TEXTO", kText)}, kText),
                       RemoveCaracteresEspeciais);
  registry.AddFunction(
      Routine("PCK_UTILITARIOS.F_ROUND_ABNT",
              {In("V_VALOR", kNumber), In("V_CASAS", kNumber), In("V_ABNT", kText)}, kNumber),
      RoundAbntFunction);
  // The two goal functions share MetaOperador; each lambda fixes whether the category filter is
  // added.
  registry.AddFunction(Routine("PCK_UTILITARIOS.F_META_OPERADOR_TOTAL",
                               {In("V_CD_OPERADOR", kNumber), In("V_DATA", kDate)}, kNumber),
                       [](db::Connection& c, const Args& a) { return MetaOperador(c, a, false); });
  registry.AddFunction(
      Routine("PCK_UTILITARIOS.F_META_OPERADOR_CATEGORIA",
              {In("V_CD_OPERADOR", kNumber), In("V_DATA", kDate), In("V_CD_CATEGORIA", kNumber)},
              kNumber),
      [](db::Connection& c, const Args& a) { return MetaOperador(c, a, true); });
  registry.AddFunction(
      Routine("PCK_UTILITARIOS.F_TRANSFORMA_NUMBER_HORA", {In("V_HORAS", kNumber)}, kText),
      TransformaNumberHora);
  registry.AddFunction(
      Routine("PCK_UTILITARIOS.F_TRANSFORMA_HORA_SEGUNDO", {In("V_HORA", kText)}, kNumber),
      TransformaHoraSegundo);
  registry.AddFunction(
      Routine("PCK_FISCAL.F_RETORNA_DATA_NF",
              {In("V_CHAVE", kNumber), In("V_SEQUENCIA", kNumber), In("V_TIPO", kText)}, kDate),
      RetornaDataNf);
  registry.AddFunction(
      Routine("PCK_VENDA.F_CALCULA_VENDA_PRODUTO",
              {In("V_CD_PRODUTO", kText), In("V_PC_MARGEM", kNumber), In("V_VL_CUSTO", kNumber),
               In("V_ID", kNumber), In("V_VL_DESC_SOBRE_VL_VENDA", kNumber)},
              kNumber),
      CalculaVendaProduto);
  // Only the product code is read; the average-cost flag, reference date and company arguments do
  // not change the answer.
  registry.AddFunction(Routine("PCK_VENDA.F_CALCULA_CUSTO_PRODUTO",
                               {In("V_CD_PRODUTO", kText), In("V_AO_CUSTO_MEDIO", kText),
                                In("V_DT_REFERENCIA", kDate), In("V_ID", kNumber)},
                               kNumber),
                       CalculaCustoProduto);
  registry.AddFunction(Routine("PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA",
                               {In("V_CD_PRODUTO", kText), In("V_CD_ESTOQUE", kNumber)}, kText),
                       ProdutoEnderecoEmpresa);
  registry.AddFunction(
      Routine("PCK_MOBILE.F_RETORNA_FABRICANTE", {In("V_CD_PRODUTO", kText)}, kText),
      RetornaFabricante);
  registry.AddFunction(
      Routine("PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA", {In("V_CD_PRODUTO", kText)}, kNumber),
      RetornaQtdUltimaCompra);
}

}  // namespace erp
