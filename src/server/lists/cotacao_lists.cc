// The checking lists: the open service-control quotations, their products and
// the serial numbers available for them, and the stock receipts waiting for
// their first conference. These lists are the same for every operator.
#include "entities/ut_cotacao_new.h"
#include "entities/ut_espelho_entrada.h"
#include "entities/ut_nr_serie_cotacao_new.h"
#include "entities/ut_produtos_cotacao_new.h"
#include "server/lists/list_catalogue.h"

namespace server {
namespace {

using entities::TCotacao_new;
using entities::TEspelho_Entrada;
using entities::TItensEspelho_Entrada;
using entities::TListaCotacao_new;
using entities::TListaEspelho_Entrada;
using entities::TListaNrSerie_Cotacao_new;
using entities::TListaProdutos_Cotacao_new;
using entities::TNrSerie_Cotacao_new;
using entities::TProdutos_Cotacao_new;

// The open quotations' accepted items of active, serial-controlled products
// that have active serial numbers.
constexpr std::string_view kOpenQuoteItems =
    " FROM COTACAO_NEW C INNER JOIN PECAS_COTACAO_NEW P ON C.CD_COTACAO = "
    "P.CD_COTACAO "
    "INNER JOIN PRODUTO PR ON P.CD_PRODUTO = PR.CD_PRODUTO ";
// Shared by the quotation and product statements so both keep the same items: the quotation is
// open and not cancelled, the item is not rejected, and the product is active and
// serial-controlled. A null flag reads 'N' and so excludes. The product must also have at least
// one active serial number. It opens the WHERE clause, so every join has to be appended before it.
constexpr std::string_view kOpenQuoteConditions =
    " WHERE C.AOENCERRAMENTO = 'N'  AND C.AO_CANCELADO = 'N'  AND "
    "P.ITEM_REJEITADO = 'N' "
    " AND NVL(PR.ATIVO,'N') = 'S'  AND NVL(PR.AO_CONTROLA_NUMERO_DE_SERIE,'N') "
    "= 'S' "
    " AND (SELECT COUNT(*) FROM NUMERO_DE_SERIE NS WHERE NS.CD_PRODUTO = "
    "PR.CD_PRODUTO AND "
    "ATIVO = 'S') > 0 ";

// One row per quotation: the joins yield a row per qualifying item and the GROUP BY folds them. A
// quotation with three qualifying items lists once, and one with none does not list. The call is
// not read, so every operator gets the same statement.
std::string CotacaoSelect(const lists::ListCall&) {
  std::string sql =
      "SELECT C.CD_COTACAO, C.DT_COTACAO, C.CD_CLIENTE, "
      "CLI.NO_CLIENTE||' '||CLI.SOBRENOME "
      "RAZAO_SOCIAL, CLI.APELIDO, C.OBSERVACAO ";
  sql += kOpenQuoteItems;
  // Placed between the item joins and the conditions because the conditions open the WHERE clause.
  sql += "INNER JOIN CLIENTE CLI ON C.CD_CLIENTE = CLI.CD_CLIENTE ";
  sql += kOpenQuoteConditions;
  // Repeats every selected column, the concatenated name included; a column added to the SELECT
  // has to be added here as well.
  sql +=
      " GROUP BY C.CD_COTACAO, C.DT_COTACAO, C.CD_CLIENTE, "
      "CLI.NO_CLIENTE||' '||CLI.SOBRENOME, "
      "CLI.APELIDO, C.OBSERVACAO ";
  return sql;
}

// One row per qualifying item, not grouped, so a quotation's code repeats once per item; a null
// total weight reads 0 as PESO.
std::string ProdutosCotacaoSelect(const lists::ListCall&) {
  std::string sql =
      "SELECT C.CD_COTACAO, PR.CD_PRODUTO, PR.NO_PRODUTO, "
      "P.QUANTIDADE, NVL(P.PESO_TOTAL,0) "
      "PESO, P.NREG, P.CD_SEQUENCIA ";
  sql += kOpenQuoteItems;
  sql += kOpenQuoteConditions;
  return sql;
}

// Active serial numbers not flagged as rental items (null reads as not rental), of any product on
// a non-rejected item of an open quotation with serial control. Unlike kOpenQuoteConditions it
// does not check the product's ATIVO flag. The GROUP BY only makes each product appear once in the
// IN list.
std::string NrSerieCotacaoSelect(const lists::ListCall&) {
  return "SELECT N.CD_NUMERO_SERIE, N.CD_NUMERO_SERIE_FOR, N.CD_PRODUTO, "
         "N.PESO "
         "FROM NUMERO_DE_SERIE N WHERE N.ATIVO = 'S' AND "
         "NVL(N.ITEM_LOCACAO,'N') = 'N' "
         "AND N.CD_PRODUTO IN (SELECT P.CD_PRODUTO FROM COTACAO_NEW C INNER "
         "JOIN "
         "PECAS_COTACAO_NEW P ON C.CD_COTACAO = P.CD_COTACAO INNER JOIN "
         "PRODUTO PR ON "
         "P.CD_PRODUTO = PR.CD_PRODUTO WHERE C.AOENCERRAMENTO = 'N' AND "
         "C.AO_CANCELADO = 'N' "
         "AND P.ITEM_REJEITADO = 'N' AND "
         "NVL(PR.AO_CONTROLA_NUMERO_DE_SERIE,'N') = 'S' "
         "GROUP BY P.CD_PRODUTO) ";
}

// At most nine receipts: the row limit comes before the ordering.
std::string EspelhoEntradaSelect(const lists::ListCall&) {
  // A receipt passes when none of its items has a QTD_ESPELHO other than -1 (a null one does not
  // count). This includes a receipt with no items at all, since the count is then 0.
  return "SELECT E.NR_ENTRADA, E.DT_ENTRADA, E.CD_FORNECEDOR, F.DS_FORNECEDOR, "
         "E.NR_DOCUMENTO "
         "FROM ENTRADA_ESTOQUE E, FORNECEDOR F WHERE E.CD_FORNECEDOR   = "
         "F.CD_FORNECEDOR "
         "AND E.AOENCERRAMENTO  = 'N' AND E.AO_CANCELADO    = 'N' "
         "AND 0 = (SELECT COUNT(*) FROM ITENS_ENTRADA_ESTOQUE I WHERE "
         "I.NR_ENTRADA = "
         "E.NR_ENTRADA AND QTD_ESPELHO <> -1 )  and rownum < 10   ORDER BY "
         "E.NR_ENTRADA ";
}

// Ends right after "NR_ENTRADA = " so ItensEspelho can append the quoted receipt number and then
// kItensEspelhoTail.
constexpr std::string_view kItensEspelho =
    "SELECT I.CD_PRODUTO, P.CODIGO_BARRA, P.CD_PRODUTO_ORIGINAL, P.NO_PRODUTO, "
    "I.UNIDADE_ENTRADA CD_UNIDADE, U.DS_UNIDADE, P.AO_UTILIZA_LOTE, I.NREG, "
    "I.QTD_ENTRADA, "
    "NVL(P.AO_CONTROLA_LOTE_AUTOMATICO,'N') AO_CONTROLA_LOTE_AUTOMATICO, "
    "NVL(P.AO_OBRIGA_DATA_VALIDADE,'N') AO_OBRIGA_DATA_VALIDADE "
    "FROM ITENS_ENTRADA_ESTOQUE I, PRODUTO P, UNIDADES U WHERE I.CD_PRODUTO = "
    "P.CD_PRODUTO "
    "AND I.UNIDADE_ENTRADA = U.CD_UNIDADE AND I.NR_ENTRADA = ";
constexpr std::string_view kItensEspelhoTail =
    "    AND I.QTD_ESPELHO = -1   ORDER BY P.NO_PRODUTO ";

// Replaces whatever sql held with the item statement for this receipt: the head, the receipt
// number quoted by AppendQuoted, then the tail. The tail keeps only items whose QTD_ESPELHO is -1,
// in product-name order. It is the child statement builder given to kEspelhoEntrada.
void ItensEspelho(std::string& sql, const TEspelho_Entrada& receipt) {
  sql.assign(kItensEspelho);
  AppendQuoted(sql, receipt.FNr_Entrada);
  sql += kItensEspelhoTail;
}

// Each field pair names a column or alias of CotacaoSelect and the member it fills, so the names
// must match the SELECT exactly. RAZAO_SOCIAL is the alias of the concatenated customer name, and
// APELIDO fills FNome_Fantasia.
const lists::List<TListaCotacao_new, TCotacao_new> kCotacao{
    .items = &TListaCotacao_new::FListaCotacao_new,
    .select = CotacaoSelect,
    .key = "CD_COTACAO",
    .fields =
        {
            {"CD_COTACAO", &TCotacao_new::FCd_Cotacao},
            {"CD_CLIENTE", &TCotacao_new::FCd_Cliente},
            {"DT_COTACAO", &TCotacao_new::FData},
            {"RAZAO_SOCIAL", &TCotacao_new::FRazao_Social},
            {"APELIDO", &TCotacao_new::FNome_Fantasia},
            {"OBSERVACAO", &TCotacao_new::FObservacao},
        },
    .count_field = &TCotacao_new::FQtd_Registro,
    .count_prefix = "Preparando para receber controle de serviço. Total: ",
    .row_line = {{"Obtendo Controle de serviço ", "CD_COTACAO"}, {" para conferências"}},
    .closing = "Controle de serviço - Processo Finalizado.",
};

// Keyed on CD_COTACAO, which repeats across a quotation's items; the PESO alias carries
// NVL(P.PESO_TOTAL,0).
const lists::List<TListaProdutos_Cotacao_new, TProdutos_Cotacao_new> kProdutosCotacao{
    .items = &TListaProdutos_Cotacao_new::FListaProdutos_Cotacao_new,
    .select = ProdutosCotacaoSelect,
    .key = "CD_COTACAO",
    .fields =
        {
            {"CD_COTACAO", &TProdutos_Cotacao_new::FCd_Cotacao},
            {"CD_PRODUTO", &TProdutos_Cotacao_new::FCd_Produto},
            {"NO_PRODUTO", &TProdutos_Cotacao_new::FNo_Produto},
            {"PESO", &TProdutos_Cotacao_new::FPeso},
            {"QUANTIDADE", &TProdutos_Cotacao_new::FQuantidade},
            {"NREG", &TProdutos_Cotacao_new::FNreg},
            {"CD_SEQUENCIA", &TProdutos_Cotacao_new::FSequencia},
        },
    .count_field = &TProdutos_Cotacao_new::FQtd_Registro,
    .count_prefix = "Preparando para receber produtos. Total: ",
    .row_line = {{"Obtendo Produto ", "NO_PRODUTO"}, {" do Controle de serviço para conferências"}},
    .closing = "Produtos do Controle de serviço - Processo Finalizado.",
};

// Keyed on the serial number; unlike the other three lists it sets no count_prefix.
const lists::List<TListaNrSerie_Cotacao_new, TNrSerie_Cotacao_new> kNrSerieCotacao{
    .items = &TListaNrSerie_Cotacao_new::FListaNrSerie_Cotacao_new,
    .select = NrSerieCotacaoSelect,
    .key = "CD_NUMERO_SERIE",
    .fields =
        {
            {"CD_PRODUTO", &TNrSerie_Cotacao_new::FCd_Produto},
            {"CD_NUMERO_SERIE", &TNrSerie_Cotacao_new::FNr_Serie},
            {"CD_NUMERO_SERIE_FOR", &TNrSerie_Cotacao_new::FNr_Serie_For},
            {"PESO", &TNrSerie_Cotacao_new::FPeso},
        },
    .count_field = &TNrSerie_Cotacao_new::FQtd_Registro,
    .row_line = {{"Obtendo Número de série ", "CD_NUMERO_SERIE"}, {" para conferência"}},
    .closing = "Conferência de número de série - Processo Finalizado.",
};

// Besides the receipt columns, its child entry fills FItensEspelho_Entrada from the statement
// ItensEspelho builds for the receipt. CD_UNIDADE there is the alias of I.UNIDADE_ENTRADA, not a
// column of UNIDADES.
const lists::List<TListaEspelho_Entrada, TEspelho_Entrada> kEspelhoEntrada{
    .items = &TListaEspelho_Entrada::FListaEspelho_Entrada,
    .select = EspelhoEntradaSelect,
    .key = "NR_ENTRADA",
    .fields =
        {
            {"NR_ENTRADA", &TEspelho_Entrada::FNr_Entrada},
            {"DT_ENTRADA", &TEspelho_Entrada::FDt_Entrada},
            {"CD_FORNECEDOR", &TEspelho_Entrada::FCd_Fornecedor},
            {"DS_FORNECEDOR", &TEspelho_Entrada::FNo_Fornecedor},
            {"NR_DOCUMENTO", &TEspelho_Entrada::FNr_Documento},
        },
    .children =
        {
            {&TEspelho_Entrada::FItensEspelho_Entrada,
             ItensEspelho,
             {
                 {"CD_PRODUTO", &TItensEspelho_Entrada::FCd_Produto},
                 {"CODIGO_BARRA", &TItensEspelho_Entrada::FCd_Codigo_Barra},
                 {"CD_PRODUTO_ORIGINAL", &TItensEspelho_Entrada::FCd_Codigo_Original},
                 {"NO_PRODUTO", &TItensEspelho_Entrada::FNo_Produto},
                 {"CD_UNIDADE", &TItensEspelho_Entrada::FCd_Unidade},
                 {"DS_UNIDADE", &TItensEspelho_Entrada::FDs_Unidade},
                 {"AO_UTILIZA_LOTE", &TItensEspelho_Entrada::FUtiliza_Lote},
                 {"QTD_ENTRADA", &TItensEspelho_Entrada::FQuantidade},
                 {"NREG", &TItensEspelho_Entrada::FNreg},
                 {"AO_CONTROLA_LOTE_AUTOMATICO", &TItensEspelho_Entrada::FLote_Automatico},
                 {"AO_OBRIGA_DATA_VALIDADE", &TItensEspelho_Entrada::FObriga_Vencimento},
             }},
        },
    .count_field = &TEspelho_Entrada::FQtd_Registro,
    .count_prefix = "Preparando para receber entrada. Total: ",
    .row_line = {{"Obtendo itens da entrada: ", "NR_ENTRADA"}},
    .closing = "Espelho de Entrada - Processo Finalizado.",
};

}  // namespace

namespace lists {

// Registers the four lists under their names, all with lists::kWindowed.
Entries CotacaoLists() {
  Entries entries;
  lists::AddList(entries, "Cotacao_new", lists::kWindowed, kCotacao);
  lists::AddList(entries, "Produtos_Cotacao_new", lists::kWindowed, kProdutosCotacao);
  lists::AddList(entries, "NrSerie_Cotacao_new", lists::kWindowed, kNrSerieCotacao);
  lists::AddList(entries, "Espelho_Entrada", lists::kWindowed, kEspelhoEntrada);
  return entries;
}

}  // namespace lists

}  // namespace server
