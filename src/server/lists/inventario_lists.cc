// The lists of the inventory application: the open stock inventories with their items, and the
// bar codes of the products under inventory (a product's own bar codes count one stock unit, a
// package's count the package quantity).
#include "entities/ut_inventario.h"
#include "entities/ut_inventario_barra.h"
#include "server/lists/list_catalogue.h"

namespace server {
namespace {

using entities::TInventario;
using entities::TInventario_barra;
using entities::TItensInventario;
using entities::TListaInventario;
using entities::TListaInventario_barra;

// The inner select of a paged list, and it ignores the call: open inventories (no closing date, no
// cancellation, status 'A') that have at least one item, ordered by number. Run wraps it with the
// mode head, the ROWNUM frame, the NR_INVENTARIO not-null filter and, in mode "I", the window.
std::string InventarioSelect(const lists::ListCall&) {
  return "SELECT I.NR_INVENTARIO, I.DT_INVENTARIO, I.CD_ESTOQUE, E.DESCRICAO "
         "FROM INVENTARIO_ESTOQUE I INNER JOIN ESTOQUE E ON I.CD_ESTOQUE = E.CD_ESTOQUE "
         "WHERE I.DT_ENCERRAMENTO IS NULL AND I.DT_CANCELAMENTO IS NULL AND I.STATUS = 'A' "
         "AND (SELECT COUNT(*) FROM ITENS_INVENTARIO_ESTOQUE II "
         "WHERE I.NR_INVENTARIO = II.NR_INVENTARIO) > 0 ORDER BY I.NR_INVENTARIO";
}

// The items of one inventory, by product name. The stock code comes from the ERP and stands
// bare as the address function's argument, so it must be a plain number.
void ItensInventario(std::string& sql, const TInventario& inventario) {
  // assign, not append, replaces the text the previous parent row left in the buffer the child
  // keeps for the whole call.
  sql.assign(
      "SELECT I.NREG, I.CD_PRODUTO, NVL(I.QTD_CONFERIDA, 0) QTD_CONFERIDA, P.NO_PRODUTO, "
      "P.CD_PRODUTO_ORIGINAL, PP.DS_PLANO_CONTAS, "
      "SUBSTR(PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA(P.CD_PRODUTO,");
  // Run copies a record's fields before it runs that record's children, so FCd_Estoque already
  // holds the parent row's CD_ESTOQUE here.
  sql += BareInteger(inventario.FCd_Estoque, "Código do estoque");
  // SUBSTR keeps at most the first 25 characters of the address.
  sql +=
      "), 1,25) ENDERECO, G.DS_GRUPO, PCK_MOBILE.F_RETORNA_FABRICANTE(P.CD_PRODUTO) "
      "NOME_FABRICANTE FROM ITENS_INVENTARIO_ESTOQUE I INNER JOIN PRODUTO P ON I.CD_PRODUTO = "
      "P.CD_PRODUTO INNER JOIN PLANO_CONTAS_PRODUTO PP ON P.CD_PLANO_CONTAS_PRODUTO = "
      "PP.CD_PLANO_CONTAS_PRODUTO INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO "
      "WHERE I.NR_INVENTARIO = ";
  // The inventory number goes in quoted, unlike the stock code, because it is compared rather than
  // passed to a function.
  AppendQuoted(sql, inventario.FNr_Inventario);
  sql += " ORDER BY P.NO_PRODUTO";
}

// One record per open inventory, each carrying its items from one ItensInventario statement per
// record. In count mode Run takes its count branch, so the single record holds only FQtd_Registro
// and no item statement runs.
const lists::List<TListaInventario, TInventario> kInventario{
    .items = &TListaInventario::FListaInventario,
    .select = InventarioSelect,
    .key = "NR_INVENTARIO",
    .fields =
        {
            {"NR_INVENTARIO", &TInventario::FNr_Inventario},
            {"DT_INVENTARIO", &TInventario::FDt_Inventario},
            {"CD_ESTOQUE", &TInventario::FCd_Estoque},
            {"DESCRICAO", &TInventario::FDescricao},
        },
    .children =
        {
            {&TInventario::FItensInventario,
             ItensInventario,
             {
                 {"NREG", &TItensInventario::FNreg},
                 {"CD_PRODUTO", &TItensInventario::FCd_Produto},
                 {"QTD_CONFERIDA", &TItensInventario::FQtd_Conferida},
                 {"NO_PRODUTO", &TItensInventario::FDescricao},
                 {"CD_PRODUTO_ORIGINAL", &TItensInventario::FCd_Produto_Original},
                 {"DS_PLANO_CONTAS", &TItensInventario::FDsPlano_Contas},
                 {"ENDERECO", &TItensInventario::FDsEndereco},
                 {"DS_GRUPO", &TItensInventario::FDsGrupo},
                 {"NOME_FABRICANTE", &TItensInventario::FDsFabricante},
             }},
        },
    .count_field = &TInventario::FQtd_Registro,
    .count_prefix = "Preparando para receber inventário. Total: ",
    .row_line = {{"Obtendo inventário: ", "NR_INVENTARIO"}},
    .closing = "Inventário estoque - Processo Finalizado.",
};

// The bar-code list applies no window: every mode but the count lists every row.
std::string InventarioBarraStatement(const lists::ListCall& call) {
  // Only the count mode matters here; "I" is read but changes nothing.
  const lists::Mode mode = lists::ModeOf(call.vTipo);
  std::string sql;
  // Count mode keeps the count head; kWindow and kAll both get the " SELECT * " head. With no
  // columns the frame selects X.*.
  lists::detail::AppendPagedHead(sql, mode == lists::Mode::kCount ? mode : lists::Mode::kAll, {});
  // Two branches joined by UNION, which also drops duplicate rows. Product bar codes come from
  // CODIGO_BARRA with a fixed quantity of 1 and the stock unit's name. Package bar codes come from
  // EMBALAGEM_PRODUTO with the package's own quantity and description.
  sql +=
      "SELECT I.CD_PRODUTO, U.DS_UNIDADE DESCRICAO, CB.CODIGO_BARRA, 1 QUANTIDADE, "
      "P.CD_PRODUTO_ORIGINAL FROM ITENS_INVENTARIO_ESTOQUE I INNER JOIN UNIDADES U ON "
      "I.UNIDADE_ESTOQUE = U.CD_UNIDADE INNER JOIN PRODUTO P ON I.CD_PRODUTO = P.CD_PRODUTO "
      "INNER JOIN INVENTARIO_ESTOQUE IE ON I.NR_INVENTARIO = IE.NR_INVENTARIO "
      "INNER JOIN CODIGO_BARRA CB ON I.CD_PRODUTO = CB.CD_PRODUTO "
      "WHERE IE.DT_ENCERRAMENTO IS NULL AND IE.DT_CANCELAMENTO IS NULL AND IE.STATUS = 'A' "
      "AND P.CODIGO_BARRA IS NOT NULL "
      "UNION "
      "SELECT I.CD_PRODUTO, EM.DESCRICAO, EM.CODIGO_BARRA, EM.QUANTIDADE, P.CD_PRODUTO_ORIGINAL "
      "FROM ITENS_INVENTARIO_ESTOQUE I INNER JOIN UNIDADES U ON "
      "I.UNIDADE_ESTOQUE = U.CD_UNIDADE INNER JOIN PRODUTO P ON I.CD_PRODUTO = P.CD_PRODUTO "
      "INNER JOIN INVENTARIO_ESTOQUE IE ON I.NR_INVENTARIO = IE.NR_INVENTARIO "
      "INNER JOIN EMBALAGEM_PRODUTO EM ON I.CD_PRODUTO = EM.CD_PRODUTO "
      "WHERE IE.DT_ENCERRAMENTO IS NULL AND IE.DT_CANCELAMENTO IS NULL AND IE.STATUS = 'A' "
      "AND EM.CODIGO_BARRA IS NOT NULL ";
  // This closes the frame the way AppendPagedTail does with key CD_PRODUTO, but no BETWEEN is
  // added. For example, vTipo "I" with vInicio 1 and vFim 50 still returns every row.
  sql += " ) X  WHERE X.CD_PRODUTO IS NOT NULL) Z";
  return sql;
}

// A framed list: StatementOf sends the statement as built, yet Run still reads the mode from
// vTipo, so "T" takes the count branch and reads its QTD column. The key is not read for a framed
// list; its not-null filter is written into the statement itself.
const lists::List<TListaInventario_barra, TInventario_barra> kInventarioBarra{
    .items = &TListaInventario_barra::FListaInventario_barra,
    .select = InventarioBarraStatement,
    .shape = lists::Shape::kFramed,
    .key = "CD_PRODUTO",
    .fields =
        {
            {"CD_PRODUTO", &TInventario_barra::FCd_Produto},
            {"DESCRICAO", &TInventario_barra::FDescricao},
            {"CODIGO_BARRA", &TInventario_barra::FCodigo_Barra},
            {"QUANTIDADE", &TInventario_barra::FQuantidade},
            {"CD_PRODUTO_ORIGINAL", &TInventario_barra::FCd_Produto_Original},
        },
    .count_field = &TInventario_barra::FQtd_Registro,
    .count_prefix = "Preparando para receber códigos de barra do inventário. Total: ",
    .row_line = {{"Obtendo Produto: ", "CD_PRODUTO"},
                 {" - ", "DESCRICAO"},
                 {" - Código barra: ", "CODIGO_BARRA"}},
    .closing = "Códigos de barra - Processo Finalizado.",
};

}  // namespace

namespace lists {

// Both lists are served as GetJSONLista<name> and GetLista<name>, taking (vData, vCd_Operador,
// vTipo, vInicio, vFim). Their statements read only vTipo, and for Inventario also the window.
Entries InventarioLists() {
  Entries entries;
  // The entry's lambda holds a reference to the declaration, which is a namespace-scope constant
  // and so outlives every call.
  lists::AddList(entries, "Inventario", lists::kWindowed, kInventario);
  lists::AddList(entries, "Inventario_barra", lists::kWindowed, kInventarioBarra);
  return entries;
}

}  // namespace lists

}  // namespace server
