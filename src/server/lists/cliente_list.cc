// The customer list: the customers of the operator's categories and the final consumer, each
// with its addresses and contacts.
#include "entities/ut_cliente.h"
#include "server/lists/cliente_statements.h"
#include "server/lists/list_catalogue.h"

namespace server {
namespace {

using entities::TCliente;
using entities::TContatoCliente;
using entities::TEnderecoCliente;
using entities::TListaCliente;

// The customer columns both branches select, from "C.CD_CLIENTE, " to "C.EMAIL, ".
constexpr std::string_view kCustomerColumns =
    "C.CD_CLIENTE, "
    "C.NO_CLIENTE||' '||C.SOBRENOME NOME_CLIENTE, "
    "C.APELIDO, "
    "C.CPF, "
    "C.TELEFONE, "
    "C.CELULAR, "
    "C.EMAIL, ";

// The operator code is quoted in the first branch and stands bare in the second, so it must be
// a plain number: BareInteger refuses anything else before a statement is sent.
std::string ClienteSelect(const lists::ListCall& call) {
  // Computed before the statement is built, so a non-numeric operator code throws before any SQL
  // is assembled; the result is used in the second branch.
  const std::string bare_operador = BareInteger(call.vCd_Operador, "Código do operador");
  // The first branch selects the customers of the operator's categories, with the category and the
  // operator code as its leading columns.
  std::string sql =
      "SELECT CC.CD_CATEGORIA, "
      "CC.DS_CATEGORIA, "
      "CO.CD_OPERADOR, ";
  sql += kCustomerColumns;
  sql +=
      "'N' CONSUMIDOR_FINAL, "
      "C.TAB_PRECO_UTIL, "
      "NVL(TC.LIMITE_DESCONTO_PECAS,0) LIMITE_DESCONTO ";
  // OperatorCustomersFrom writes the first branch's FROM and WHERE from the raw operator code, the
  // extra table and its join; the alias must stay TC, since the select list reads
  // TC.LIMITE_DESCONTO_PECAS.
  sql += OperatorCustomersFrom(call.vCd_Operador, "TIPO_DE_CLIENTE TC",
                               "C.TP_CLIENTE = TC.TP_CLIENTE");
  // UNION needs both branches to yield the same 13 columns in the same order: 3 leading, the 7 of
  // kCustomerColumns, 3 trailing; the second branch adds the final consumer under category -1,
  // marked 'S'.
  sql +=
      "UNION "
      "SELECT -1 CD_CATEGORIA, "
      "'CONSUMIDOR FINAL' DS_CATEGORIA , ";
  sql += bare_operador;
  sql += " CD_OPERADOR, ";
  sql += kCustomerColumns;
  // ORDER BY 4 sorts the union by its fourth column, C.CD_CLIENTE.
  sql +=
      "'S' CONSUMIDOR_FINAL, "
      "C.TAB_PRECO_UTIL, "
      "NVL(TC.LIMITE_DESCONTO_PECAS,0) LIMITE_DESCONTO "
      "FROM CLIENTE C, "
      "TIPO_DE_CLIENTE TC "
      "WHERE C.CD_CLIENTE = F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR') "
      "AND C.TP_CLIENTE = TC.TP_CLIENTE "
      " ORDER BY 4 ";
  return sql;
}

// Ends at "WHERE CD_CLIENTE = " so that Keyed completes it with each customer's FCd_Cliente, as it
// does kEnderecosCliente.
constexpr std::string_view kContatos =
    " SELECT NREG CD_CONTATO,         CD_CLIENTE,         NO_CONTATO,         "
    "TELEFONE,         RAMAL,         EMAIL    FROM CONTATO   WHERE CD_CLIENTE = ";

}  // namespace

namespace lists {

// Each pair files a column of kEnderecosCliente into an address record by name, so the names must
// match the statement's aliases, such as DS_TIPO_ENDERECO for T.DS_ENDERECO.
Child<TCliente> EnderecosCliente() {
  return {&TCliente::FEnderecoCliente,
          Keyed<kEnderecosCliente, &TCliente::FCd_Cliente>,
          {
              {"NREG", &TEnderecoCliente::FCd_Endereco},
              {"CD_CLIENTE", &TEnderecoCliente::FCd_Cliente},
              {"DS_ENDERECO", &TEnderecoCliente::FDs_Endereco},
              {"BAIRRO", &TEnderecoCliente::FBairro},
              {"CEP", &TEnderecoCliente::FCEP},
              {"CIDADE", &TEnderecoCliente::FCidade},
              {"ESTADO", &TEnderecoCliente::FEstado},
              {"PONTO_REF", &TEnderecoCliente::FPonto_Ref},
              {"TP_ENDERECO", &TEnderecoCliente::FTp_Endereco},
              {"DS_TIPO_ENDERECO", &TEnderecoCliente::FDs_Tipo_Endereco},
          }};
}

}  // namespace lists

namespace {

// Fields are filed by column name from the union's rows; the children add, per customer, its
// addresses and its contacts, each read by a statement keyed on FCd_Cliente.
const lists::List<TListaCliente, TCliente> kCliente{
    .items = &TListaCliente::FListaCliente,
    .select = ClienteSelect,
    .key = "CD_CLIENTE",
    .fields =
        {
            {"CD_CLIENTE", &TCliente::FCd_Cliente},
            {"DS_CATEGORIA", &TCliente::FDs_Categoria},
            {"CD_CATEGORIA", &TCliente::FCd_Categoria},
            {"NOME_CLIENTE", &TCliente::FNome_Cliente},
            {"APELIDO", &TCliente::FApelido},
            {"CPF", &TCliente::FCPF},
            {"TELEFONE", &TCliente::FTelefone},
            {"CELULAR", &TCliente::FCelular},
            {"EMAIL", &TCliente::FEmail},
            {"CONSUMIDOR_FINAL", &TCliente::FConsumidorFinal},
            {"TAB_PRECO_UTIL", &TCliente::FTabela_Preco},
            {"LIMITE_DESCONTO", &TCliente::FLimite_Desconto},
        },
    .children =
        {
            lists::EnderecosCliente(),
            {&TCliente::FContatoCliente,
             lists::Keyed<kContatos, &TCliente::FCd_Cliente>,
             {
                 {"CD_CONTATO", &TContatoCliente::FCd_Contato},
                 {"CD_CLIENTE", &TContatoCliente::FCd_Cliente},
                 {"NO_CONTATO", &TContatoCliente::FNo_Contato},
                 {"TELEFONE", &TContatoCliente::FTelefone},
                 {"RAMAL", &TContatoCliente::FRamal},
                 {"EMAIL", &TContatoCliente::FEmail},
             }},
        },
    .count_field = &TCliente::FQtd_Registro,
    .count_prefix = "Preparando para receber clientes. Total: ",
    .row_line = {{"Obtendo Cliente: ", "NOME_CLIENTE"}},
    .closing = "Cliente - Processo Finalizado.",
};

}  // namespace

namespace lists {

Entries ClienteLists() {
  Entries entries;
  // Registered as Cliente with the kWindowed argument set; its select reads only vCd_Operador from
  // the call.
  lists::AddList(entries, "Cliente", lists::kWindowed, kCliente);
  return entries;
}

}  // namespace lists

}  // namespace server
