// The lists of the collection app: the open collections (with the kind filter and the check-in
// status of the selected kind), the classifications of notes and of collection types, the
// collectable products, the products per customer and the expected items of every collection,
// recyclables and residues. Every device gets the same rows: none of them reads the operator or
// the date, and none has child arrays.
#include "db/error.h"
#include "entities/ut_coleta.h"
#include "entities/ut_coleta_nota.h"
#include "entities/ut_coleta_produto.h"
#include "entities/ut_coleta_produto_cliente.h"
#include "entities/ut_coleta_tipo.h"
#include "entities/ut_item_coleta_reciclado.h"
#include "entities/ut_item_coleta_residuo.h"
#include "server/lists/list_catalogue.h"
#include "server/lists/list_query.h"
#include "server/server_methods.h"
#include "text/number_text.h"

namespace server {
namespace {

using namespace entities;  // NOLINT: the record names are the lists' vocabulary

// ---- Collections

// The kind of collection the device asks for: "S" residues, "R" recyclables, anything else both
// (compared exactly), kept for the fill hook.
struct ColetaKind {
  // Does not own its text: it views the call's vTipoColeta, so it is valid only while that
  // ListCall is.
  std::string_view vTipoColeta;
};

// The prelude fills the kind that ColetaSelect and ColetaStatus then read; the list context is not
// used. ColetaKind holds nothing else, so any further filter input would be added there and read
// here.
void ReadColetaKind(const lists::ListContext&, const lists::ListCall& call, ColetaKind& kind) {
  kind.vTipoColeta = call.vTipoColeta;
}

// Example: "S" gives SELECT * FROM V_COLETA_MOBILE WHERE QTD_RESIDUO <> QTD_RESIDUO_CONFERIDO
// ORDER BY 1, keeping only collections with residues still to check; "s" or an empty kind matches
// neither test and returns every collection.
std::string ColetaSelect(const lists::ListCall&, const ColetaKind& kind) {
  std::string sql = "SELECT * FROM V_COLETA_MOBILE ";
  if (kind.vTipoColeta == "S") {
    sql += " WHERE QTD_RESIDUO <> QTD_RESIDUO_CONFERIDO ";
  } else if (kind.vTipoColeta == "R") {
    sql += " WHERE QTD_RECICLADO <> QTD_RECICLADO_CONFERIDO ";
  }
  sql += " ORDER BY 1";
  return sql;
}

// The check-in status of the selected kind, from its checked-in quantity read as an integer
// (a stored quantity that is none fails the call as the database's error).
void ColetaStatus(TColeta& coleta, const lists::Row& row, ColetaKind& kind) {
  // The column follows the same rule as the select's filter; for any other kind the hook returns
  // and FStatus stays as filed.
  std::string_view column;
  if (kind.vTipoColeta == "S") {
    column = "QTD_RESIDUO_CONFERIDO";
  } else if (kind.vTipoColeta == "R") {
    column = "QTD_RECICLADO_CONFERIDO";
  } else {
    return;
  }
  int32_t checked_in = 0;
  try {
    checked_in = text::StrToInt(row.Text(column));
  } catch (const text::ConversionError& e) {
    throw db::Error(db::ErrorCategory::kInvalidStatement, e.what());
  }
  // The select keeps only rows whose quantity differs from the checked-in one, so a fully checked
  // collection never reaches this line; a checked-in 0 reads Não conferido and, for example, 3
  // reads Parcialmente conferido.
  coleta.FStatus = checked_in == 0 ? "Não conferido" : "Parcialmente conferido";
}

// The third template argument, ColetaKind, is the per-call state passed from the prelude to the
// select and to the fill hook run for each row; APELIDO, not a full name, is filed as FNo_Cliente.
const lists::List<TListaColeta, TColeta, ColetaKind> kColeta{
    .items = &TListaColeta::FListaColeta,
    .select = ColetaSelect,
    .key = "CD_COLETA",
    .fields =
        {
            {"CD_COLETA", &TColeta::FCd_Coleta},
            {"CD_CLIENTE", &TColeta::FCd_Cliente},
            {"APELIDO", &TColeta::FNo_Cliente},
            {"NOME_EMPRESA", &TColeta::FNo_Empresa},
            {"CONFERE_PESO_NOTA", &TColeta::FConfere_Peso_Nota},
        },
    .count_field = &TColeta::FQtd_Registro,
    .count_prefix = "Preparando para receber coleta. Total: ",
    .row_line = {{"Obtendo coleta: ", "CD_COLETA"}},
    .closing = "Coleta - Processo Finalizado.",
    .prelude = ReadColetaKind,
    .fill = ColetaStatus,
};

// ---- Classifications of notes and of collection types: the active ones

std::string ColetaNotaSelect(const lists::ListCall&) {
  return "SELECT *  FROM COLETA_NOTA_CLASSIFICACAO WHERE ATIVO = 'S'  ORDER BY 1";
}

// Keyed on DESCRICAO rather than on the classification code, and each row's progress line shows
// that description.
const lists::List<TListaColetaNota, TColetaNota> kColetaNota{
    .items = &TListaColetaNota::FListaColetaNota,
    .select = ColetaNotaSelect,
    .key = "DESCRICAO",
    .fields =
        {
            {"CD_COLETA_NOTA_CLASSIFICACAO", &TColetaNota::FCd_Coleta_Nota_Classificacao},
            {"DESCRICAO", &TColetaNota::FDescricao},
        },
    .count_field = &TColetaNota::FQtd_Registro,
    .count_prefix = "Preparando para receber notas da coleta. Total: ",
    .row_line = {{"Obtendo notas da coleta: ", "DESCRICAO"}},
    .closing = "Coleta Nota - Processo Finalizado.",
};

std::string ColetaTipoSelect(const lists::ListCall&) {
  return "SELECT *  FROM COLETA_TIPO_CLASSIFICACAO WHERE ATIVO = 'S'  ORDER BY 1";
}

// Built like kColetaNota, over the collection-type classifications, and also keyed on DESCRICAO.
const lists::List<TListaColetaTipo, TColetaTipo> kColetaTipo{
    .items = &TListaColetaTipo::FListaColetaTipo,
    .select = ColetaTipoSelect,
    .key = "DESCRICAO",
    .fields =
        {
            {"CD_COLETA_TIPO_CLASSIFICACAO", &TColetaTipo::FCd_Coleta_Tipo_Classificacao},
            {"DESCRICAO", &TColetaTipo::FDescricao},
        },
    .count_field = &TColetaTipo::FQtd_Registro,
    .count_prefix = "Preparando para receber tipos de coleta. Total: ",
    .row_line = {{"Obtendo tipos de coleta: ", "DESCRICAO"}},
    .closing = "Coleta Tipo - Processo Finalizado.",
};

// ---- Products

std::string ColetaProdutoSelect(const lists::ListCall&) {
  // SELECT * leaves the columns to the view; only CD_PRODUTO and NO_PRODUTO are filed, by name.
  return "SELECT * FROM V_COLETA_PRODUTO ORDER BY 1";
}

// Keyed on CD_PRODUTO; the progress line names each product by NO_PRODUTO.
const lists::List<TListaColetaProduto, TColetaProduto> kColetaProduto{
    .items = &TListaColetaProduto::FListaColetaProduto,
    .select = ColetaProdutoSelect,
    .key = "CD_PRODUTO",
    .fields =
        {
            {"CD_PRODUTO", &TColetaProduto::FCd_Produto},
            {"NO_PRODUTO", &TColetaProduto::FNo_Produto},
        },
    .count_field = &TColetaProduto::FQtd_Registro,
    .count_prefix = "Preparando para receber produtos de coleta. Total: ",
    .row_line = {{"Obtendo produto de coleta: ", "NO_PRODUTO"}},
    .closing = "Coleta Produto - Processo Finalizado.",
};

// Every customer's products come in one list; no call field narrows it to one customer.
std::string ColetaProdutoClienteSelect(const lists::ListCall&) {
  return "SELECT * FROM V_COLETA_PRODUTO_CLIENTE ORDER BY 1";
}

// The row line joins two text and column pairs, reporting the product code followed by the
// customer code.
const lists::List<TListaColetaProdutoCliente, TColetaProdutoCliente> kColetaProdutoCliente{
    .items = &TListaColetaProdutoCliente::FListaColetaProdutoCliente,
    .select = ColetaProdutoClienteSelect,
    .key = "CD_PRODUTO",
    .fields =
        {
            {"CD_PRODUTO", &TColetaProdutoCliente::FCd_Produto},
            {"CD_CLIENTE", &TColetaProdutoCliente::FCd_Cliente},
            {"AO_CONTRATO", &TColetaProdutoCliente::FAo_Contrato},
        },
    .count_field = &TColetaProdutoCliente::FQtd_Registro,
    .count_prefix = "Preparando para receber produtos. Total: ",
    .row_line = {{"Obtendo produto: ", "CD_PRODUTO"}, {" - Cliente: ", "CD_CLIENTE"}},
    .closing = "Coleta Produto/ Cliente - Processo Finalizado.",
};

// ---- Expected items of the collections

std::string ItemColetaRecicladoSelect(const lists::ListCall&) {
  // The view supplies the expected recyclable items of every collection at once; no collection
  // code narrows it.
  return "SELECT * FROM VITEM_COLETA_RECICLADO ORDER BY 1";
}

// Keyed on CD_COLETA, which every item of one collection shares; eight columns are filed, PESO and
// STATUS_MOBILE among them.
const lists::List<TListaItemColetaReciclado, TItemColetaReciclado> kItemColetaReciclado{
    .items = &TListaItemColetaReciclado::FListaItemColetaReciclado,
    .select = ItemColetaRecicladoSelect,
    .key = "CD_COLETA",
    .fields =
        {
            {"CD_ITEM_COLETA_RECICLADO", &TItemColetaReciclado::FCd_Item_Coleta_Reciclado},
            {"CD_COLETA", &TItemColetaReciclado::FCd_Coleta},
            {"CD_PRODUTO", &TItemColetaReciclado::FCd_Produto},
            {"NO_PRODUTO", &TItemColetaReciclado::FNo_Produto},
            {"PESO", &TItemColetaReciclado::FPeso},
            {"DS_UNIDADE", &TItemColetaReciclado::FDs_Unidade},
            {"STATUS_MOBILE", &TItemColetaReciclado::FStatus_Mobile},
            {"AO_DESTRUICAO", &TItemColetaReciclado::FAo_Destruicao},
        },
    .count_field = &TItemColetaReciclado::FQtd_Registro,
    .count_prefix = "Preparando para receber produtos. Total: ",
    .row_line = {{"Obtendo Reciclado: ", "CD_PRODUTO"}, {" - Coleta: ", "CD_COLETA"}},
    .closing = "ItemColetaReciclado - Processo Finalizado.",
};

// VITEM_COLETA_RESIDUO likewise returns every collection's expected residues, ordered by its first
// column.
std::string ItemColetaResiduoSelect(const lists::ListCall&) {
  return "SELECT * FROM VITEM_COLETA_RESIDUO ORDER BY 1";
}

// The residue items mirror the recyclables, with CD_RESIDUO and DESCRICAO in place of the product
// columns and no destruction flag.
const lists::List<TListaItemColetaResiduo, TItemColetaResiduo> kItemColetaResiduo{
    .items = &TListaItemColetaResiduo::FListaItemColetaResiduo,
    .select = ItemColetaResiduoSelect,
    .key = "CD_COLETA",
    .fields =
        {
            {"CD_ITEM_COLETA_RESIDUO", &TItemColetaResiduo::FCd_Item_Coleta_Residuo},
            {"CD_COLETA", &TItemColetaResiduo::FCd_Coleta},
            {"CD_RESIDUO", &TItemColetaResiduo::FCd_Residuo},
            {"PESO", &TItemColetaResiduo::FPeso},
            {"DESCRICAO", &TItemColetaResiduo::FDescricao},
            {"STATUS_MOBILE", &TItemColetaResiduo::FStatus_Mobile},
        },
    .count_field = &TItemColetaResiduo::FQtd_Registro,
    .count_prefix = "Preparando para receber residuo. Total: ",
    .row_line = {{"Obtendo Residuo: ", "DESCRICAO"}, {" - Coleta: ", "CD_COLETA"}},
    .closing = "ItemColetaResiduo - Processo Finalizado.",
};

}  // namespace

namespace lists {

Entries ColetaLists() {
  Entries entries;
  // Coleta declares its six arguments explicitly, in this order, instead of kWindowed; of them
  // only vTipoColeta is read, by the prelude.
  lists::AddList(entries, "Coleta",
                 lists::Arguments<&lists::ListCall::vData, &lists::ListCall::vCd_Operador,
                                  &lists::ListCall::vTipoColeta, &lists::ListCall::vTipo,
                                  &lists::ListCall::vInicio, &lists::ListCall::vFim>{},
                 kColeta);
  // The remaining lists take the kWindowed argument set and read none of the call's fields.
  lists::AddList(entries, "ColetaNota", lists::kWindowed, kColetaNota);
  lists::AddList(entries, "ColetaTipo", lists::kWindowed, kColetaTipo);
  lists::AddList(entries, "ColetaProduto", lists::kWindowed, kColetaProduto);
  lists::AddList(entries, "ColetaProdutoCliente", lists::kWindowed, kColetaProdutoCliente);
  lists::AddList(entries, "ItemColetaReciclado", lists::kWindowed, kItemColetaReciclado);
  lists::AddList(entries, "ItemColetaResiduo", lists::kWindowed, kItemColetaResiduo);
  return entries;
}

}  // namespace lists

}  // namespace server
