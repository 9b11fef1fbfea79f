// The logistics lists a carrier's device downloads: the carriers, the carrier's vehicles, the
// customers and suppliers its pending deliveries go to, and the pending deliveries with their
// items and volumes. The call's carrier code (vCd_Transportadora) takes the place of the
// operator code; every list but the carriers' reads only the carrier's deliveries pending
// delivery (STATUS 'D'). Assembling a delivery marks it as sent to the device.
#include "entities/ut_cliente.h"
#include "entities/ut_fornecedor.h"
#include "entities/ut_logistica.h"
#include "entities/ut_transportadora.h"
#include "entities/ut_veiculo_transportadora.h"
#include "server/lists/cliente_statements.h"
#include "server/lists/list_catalogue.h"
#include "server/lists/logistica_statements.h"
#include "server/server_methods.h"

namespace server {
namespace {

using entities::TCliente;
using entities::TFornecedor;
using entities::TItensLogistica;
using entities::TListaCliente;
using entities::TListaFornecedor;
using entities::TListaLogistica;
using entities::TListaTransportadora;
using entities::TListaVeiculoTransportadora;
using entities::TLogistica;
using entities::TTransportadora;
using entities::TVeiculoTransportadora;
using entities::TVolumeItensLogistica;
using entities::TVolumeLogistica;

// Every active carrier with a mobile password, whoever asks.
std::string TransportadoraSelect(const lists::ListCall&) {
  // The statement reads nothing from the call. The five columns map one to one onto
  // kTransportadora's fields, with ABREVIADO_MOBILE going to FNo_Abreviado and SENHA_MOBILE to
  // FSenha.
  return "SELECT T.CD_TRANSPORTADORA, "
         "T.NO_TRANSPORTADORA, "
         "T.ABREVIADO_MOBILE, "
         "T.SENHA_MOBILE, "
         "T.AO_PERMITE_DESIGNAR "
         "FROM TRANSPORTADORA T "
         "WHERE T.ATIVO = 'S' "
         "AND SENHA_MOBILE IS NOT NULL ";
}

// A vehicle reaches the carrier through MOTORISTA, so a row comes for each driver row of the
// carrier that has a vehicle. DESCRICAO joins plate, brand and model: plate "ABC1234", brand "X"
// and model "Y" give "ABC1234 - X Y".
std::string VeiculoTransportadoraSelect(const lists::ListCall& call) {
  std::string sql =
      "SELECT M.CD_TRANSPORTADORA, "
      "V.NREG NREG_VEICULO, "
      "V.PLACA||' - '||A.DS_MARCA||' '||O.DS_MODELO DESCRICAO "
      "FROM MOTORISTA M, "
      "VEICULO V, "
      "MARCAS A, "
      "MODELOS O "
      "WHERE M.NREG_VEICULO = V.NREG "
      "AND V.CD_MARCA = A.CD_MARCA "
      "AND V.CD_MODELO = O.CD_MODELO "
      "AND M.CD_TRANSPORTADORA = ";
  // vCd_Operador holds the carrier code here and goes in as a quoted literal.
  AppendQuoted(sql, call.vCd_Operador);
  sql += " ORDER BY M.CD_TRANSPORTADORA";
  return sql;
}

// These are the customers of the carrier's pending deliveries. DISTINCT keeps one row per
// customer, so a customer with three pending deliveries comes once.
std::string ClienteLogisticaSelect(const lists::ListCall& call) {
  std::string sql =
      "SELECT DISTINCT C.CD_CLIENTE, "
      "C.NO_CLIENTE || ' ' || C.SOBRENOME NO_CLIENTE, "
      "C.APELIDO, "
      "C.TELEFONE, "
      "C.CELULAR, "
      "C.EMAIL "
      "FROM LOGISTICA      L, "
      "TRANSPORTADORA T, "
      "CLIENTE        C "
      "WHERE L.CD_CLIENTE = C.CD_CLIENTE "
      "AND L.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) "
      "AND T.CD_TRANSPORTADORA = ";
  // The carrier code is compared as a quoted literal, and the STATUS 'D' filter follows it.
  AppendQuoted(sql, call.vCd_Operador);
  sql +=
      " AND L.STATUS = 'D' "
      "ORDER BY C.CD_CLIENTE";
  return sql;
}

// The derived table Y holds one supplier code per pending delivery of the carrier, worked out by
// DeliverySupplier. DISTINCT then folds suppliers shared by several deliveries. A delivery whose
// supplier comes out NULL matches no FORNECEDOR row and adds nothing.
std::string FornecedorLogisticaSelect(const lists::ListCall& call) {
  std::string sql =
      "SELECT DISTINCT F.CD_FORNECEDOR, "
      "F.DS_FORNECEDOR, "
      "F.TELEFONE, "
      "F.CELULAR, "
      "F.ENDERECO, "
      "F.BAIRRO, "
      "F.CEP, "
      "F.CIDADE, "
      "F.ESTADO "
      "FROM FORNECEDOR F, "
      "(SELECT ";
  // This is the stock-issue ('SE') branch: the supplier tied to the delivery's customer. It is a
  // subquery correlated on L because it sits in Y's select list.
  sql += lists::DeliverySupplier(
      "(SELECT X.CD_FORNECEDOR FROM CLIENTE X WHERE X.CD_CLIENTE = L.CD_CLIENTE)");
  sql += " FROM LOGISTICA L WHERE L.CD_TRANSPORTADORA = ";
  AppendQuoted(sql, call.vCd_Operador);
  // ") Y" closes the derived table. ORDER BY 1 sorts on CD_FORNECEDOR.
  sql +=
      " AND L.STATUS = 'D')Y WHERE F.CD_FORNECEDOR = Y.CD_FORNECEDOR "
      "ORDER BY 1";
  return sql;
}

// The column aliases must match kLogistica's field names. OBS_DESIG comes from
// DeliveryObservation, CD_FORNECEDOR from DeliverySupplier and NREG_ENDERECO from the ENDERECO
// row.
std::string LogisticaSelect(const lists::ListCall& call) {
  std::string sql =
      "SELECT L.CD_LOGISTICA, "
      "L.TIPO_VENDA, "
      "L.NR_VENDA, "
      "L.STATUS, "
      "L.TIPO, "
      "L.CD_CLIENTE, "
      "EN.NREG NREG_ENDERECO, "
      "L.CD_TRANSPORTADORA, "
      "L.CD_ROMANEIO, "
      "L.DT_DESIGNACAO, "
      "L.ASSINATURA_ROMANEIO, ";
  // DeliveryObservation already ends in ", ", so the next column follows it directly.
  sql += lists::DeliveryObservation();
  sql += "L.NR_NOTA, L.CD_RETIRADA, ";
  // For stock issues the supplier is the one of the delivery's customer C, which this statement
  // already joins.
  sql += lists::DeliverySupplier("(C.CD_FORNECEDOR)");
  sql +=
      " FROM LOGISTICA      L, "
      "CLIENTE        C, "
      "ENDERECO       EN "
      "WHERE L.CD_CLIENTE = C.CD_CLIENTE "
      "AND EN.CD_CLIENTE = L.CD_CLIENTE(+) "
      "AND EN.NREG = ";
  // DeliveryAddress yields a single NREG, so each delivery keeps one ENDERECO row. Its subqueries
  // read C. When the expression comes out NULL, no address matches and the delivery is not listed.
  sql += lists::DeliveryAddress();
  sql += " AND L.CD_TRANSPORTADORA = ";
  AppendQuoted(sql, call.vCd_Operador);
  sql +=
      " AND L.STATUS = 'D' "
      "ORDER BY 1";
  return sql;
}

// Both prefixes end in "= ", so the parent's code is written straight after them.
constexpr std::string_view kVolumes = "SELECT * FROM VOLUME_LOGISTICA WHERE CD_LOGISTICA = ";
constexpr std::string_view kVolumeItens =
    "SELECT * FROM VOLUME_ITENS_LOGISTICA WHERE CD_VOLUME_LOGISTICA = ";

// The statement is built from the record's code, document kind and document number. These come
// from the CD_LOGISTICA, TIPO_VENDA and NR_VENDA fields of kLogistica. The whole of sql is
// replaced, not appended to.
void ItensLogistica(std::string& sql, const TLogistica& delivery) {
  sql = lists::ItensLogisticaSql(delivery.FCd_Logistica, delivery.FTipo_Venda, delivery.FNr_Venda);
}

// Volume items belong to volumes, not to deliveries. So this child sits outside kLogistica's
// children and CompleteDelivery fills it once per volume.
const lists::Child<TVolumeLogistica> kItensDoVolume{
    &TVolumeLogistica::FVolumeItensLogistica,
    lists::Keyed<kVolumeItens, &TVolumeLogistica::FCd_Volume_Logistica>,
    {
        {"CD_VOLUME_ITENS_LOGISTICA", &TVolumeItensLogistica::FCd_Volume_Itens_Logistica},
        {"CD_ITEM_LOGISTICA", &TVolumeItensLogistica::FCd_Item_Logistica},
        {"QUANTIDADE", &TVolumeItensLogistica::FQuantidade},
    }};

// What assembling the deliveries of one call keeps: the connection the volume items and the
// marking run on, and the volume items' statement state.
struct Montagem {
  // This pointer is null until PreparaMontagem sets it, and it is valid only while the call's
  // ListContext lives.
  db::Connection* connection = nullptr;
  // One state serves every volume of every delivery in the call; each Fill gets it.
  lists::Child<TVolumeLogistica>::State volume_itens;
};

// The Montagem borrows the context's connection and does not own it.
void PreparaMontagem(const lists::ListContext& context, const lists::ListCall&, Montagem& m) {
  m.connection = &context.connection;
}

// After the items and volumes: each volume's items, then the delivery is marked as downloaded.
// The marking commits as it runs (no transaction is open), and only the first download dates it.
void CompleteDelivery(TLogistica& delivery, const lists::Row&, Montagem& m) {
  for (TVolumeLogistica& volume : delivery.FVolumeLogistica) {
    // The volume items run on the same connection as the list itself.
    kItensDoVolume.Fill(*m.connection, volume, m.volume_itens);
  }
  std::string update = "UPDATE LOGISTICA SET AO_MOBILE = 'S',  DT_SINCRONISMO_MOBILE = SYSDATE  ";
  update += "WHERE CD_LOGISTICA = ";
  AppendQuoted(update, delivery.FCd_Logistica);
  // A delivery that already has a date is left alone, AO_MOBILE included, so its date stays that
  // of the first download.
  update += " AND DT_SINCRONISMO_MOBILE IS NULL ";
  // The update runs once for each assembled delivery, right after that delivery's volumes are
  // filled.
  m.connection->Execute(update);
}

// The key and every field name must be columns of TransportadoraSelect. count_prefix, row_line and
// closing are the progress messages of the download.
const lists::List<TListaTransportadora, TTransportadora> kTransportadora{
    .items = &TListaTransportadora::FListaTransportadora,
    .select = TransportadoraSelect,
    .key = "CD_TRANSPORTADORA",
    .fields =
        {
            {"CD_TRANSPORTADORA", &TTransportadora::FCd_Transportadora},
            {"NO_TRANSPORTADORA", &TTransportadora::FNo_Transportadora},
            {"ABREVIADO_MOBILE", &TTransportadora::FNo_Abreviado},
            {"SENHA_MOBILE", &TTransportadora::FSenha},
            {"AO_PERMITE_DESIGNAR", &TTransportadora::FPermite_Designar},
        },
    .count_field = &TTransportadora::FQtd_Registro,
    .count_prefix = "Preparando para receber transportadora. Total: ",
    .row_line = {{"Obtendo Transportadora: ", "NO_TRANSPORTADORA"}},
    .closing = "Transportadora - Processo Finalizado.",
};

// Every vehicle row carries the carrier code as CD_TRANSPORTADORA, which is the list's key.
const lists::List<TListaVeiculoTransportadora, TVeiculoTransportadora> kVeiculoTransportadora{
    .items = &TListaVeiculoTransportadora::FListaVeiculoTransportadora,
    .select = VeiculoTransportadoraSelect,
    .key = "CD_TRANSPORTADORA",
    .fields =
        {
            {"CD_TRANSPORTADORA", &TVeiculoTransportadora::FCd_Transportadora},
            {"NREG_VEICULO", &TVeiculoTransportadora::FNreg_Veiculo},
            {"DESCRICAO", &TVeiculoTransportadora::FDescricao},
        },
    .count_field = &TVeiculoTransportadora::FQtd_Registro,
    .count_prefix = "Preparando para receber Veículos da transportadora. Total: ",
    .row_line = {{"Obtendo Veículos da transportadora: ", "DESCRICAO"}},
    .closing = "Veículos da transportadora - Processo Finalizado.",
};

// Each customer also gets its addresses through the EnderecosCliente child.
const lists::List<TListaCliente, TCliente> kClienteLogistica{
    .items = &TListaCliente::FListaCliente,
    .select = ClienteLogisticaSelect,
    .key = "CD_CLIENTE",
    .fields =
        {
            {"CD_CLIENTE", &TCliente::FCd_Cliente},
            {"NO_CLIENTE", &TCliente::FNome_Cliente},
            {"APELIDO", &TCliente::FApelido},
            {"TELEFONE", &TCliente::FTelefone},
            {"CELULAR", &TCliente::FCelular},
            {"EMAIL", &TCliente::FEmail},
        },
    .children =
        {
            lists::EnderecosCliente(),
        },
    .count_field = &TCliente::FQtd_Registro,
    .count_prefix = "Preparando para receber clientes. Total: ",
    .row_line = {{"Obtendo Cliente logística: ", "NO_CLIENTE"}},
    .closing = "Cliente logística - Processo Finalizado.",
};

// The field order differs from the select's column order. Fields are matched by column name.
const lists::List<TListaFornecedor, TFornecedor> kFornecedorLogistica{
    .items = &TListaFornecedor::FListaFornecedor,
    .select = FornecedorLogisticaSelect,
    .key = "CD_FORNECEDOR",
    .fields =
        {
            {"CD_FORNECEDOR", &TFornecedor::FCd_Fornecedor},
            {"DS_FORNECEDOR", &TFornecedor::FDs_Fornecedor},
            {"ENDERECO", &TFornecedor::FEndereco},
            {"BAIRRO", &TFornecedor::FBairro},
            {"CEP", &TFornecedor::FCEP},
            {"CIDADE", &TFornecedor::FCidade},
            {"ESTADO", &TFornecedor::FEstado},
            {"TELEFONE", &TFornecedor::FTelefone},
            {"CELULAR", &TFornecedor::FCelular},
        },
    .count_field = &TFornecedor::FQtd_Registro,
    .count_prefix = "Preparando para receber fornecedor. Total: ",
    .row_line = {{"Obtendo fornecedor logística: ", "DS_FORNECEDOR"}},
    .closing = "Fornecedor logística - Processo Finalizado.",
};

// Montagem carries the call's connection from prelude to fill. The select lambda ignores it.
// QTD_VOLUME fills FQuantidade and QTD fills FQuantidade_Original. A row line reads, for example,
// "Obtendo logística: 10 - Tipo: V - Código: 55".
const lists::List<TListaLogistica, TLogistica, Montagem> kLogistica{
    .items = &TListaLogistica::FListaLogistica,
    .select = [](const lists::ListCall& call, const Montagem&) { return LogisticaSelect(call); },
    .key = "CD_LOGISTICA",
    .fields =
        {
            {"CD_LOGISTICA", &TLogistica::FCd_Logistica},
            {"TIPO_VENDA", &TLogistica::FTipo_Venda},
            {"NR_VENDA", &TLogistica::FNr_Venda},
            {"STATUS", &TLogistica::FStatus},
            {"TIPO", &TLogistica::FTipo},
            {"CD_CLIENTE", &TLogistica::FCd_Cliente},
            {"NREG_ENDERECO", &TLogistica::FNreg_Endereco},
            {"CD_TRANSPORTADORA", &TLogistica::FCd_Transportadora},
            {"CD_ROMANEIO", &TLogistica::FCd_Romaneio},
            {"DT_DESIGNACAO", &TLogistica::FDt_Designacao},
            {"OBS_DESIG", &TLogistica::FObs_Designacao},
            {"NR_NOTA", &TLogistica::FNr_Nota},
            {"CD_RETIRADA", &TLogistica::FCd_Retirada},
            {"CD_FORNECEDOR", &TLogistica::FCd_Fornecedor},
        },
    .children =
        {
            {&TLogistica::FItensLogistica,
             ItensLogistica,
             {
                 {"NREG_ITENS", &TItensLogistica::FNreg_Itens},
                 {"NREG_CONFERENCIA", &TItensLogistica::FNreg_Conferencia},
                 {"CD_PRODUTO", &TItensLogistica::FCd_Produto},
                 {"NO_PRODUTO", &TItensLogistica::FNo_Produto},
                 {"QTD_VOLUME", &TItensLogistica::FQuantidade},
                 {"QTD", &TItensLogistica::FQuantidade_Original},
                 {"CD_ITEM_LOGISTICA", &TItensLogistica::FCd_Item_Logistica},
             }},
            {&TLogistica::FVolumeLogistica,
             lists::Keyed<kVolumes, &TLogistica::FCd_Logistica>,
             {
                 {"CD_VOLUME_LOGISTICA", &TVolumeLogistica::FCd_Volume_Logistica},
                 {"NR_VOLUME", &TVolumeLogistica::FNr_Volume},
                 {"CODIGO_BARRA", &TVolumeLogistica::FCodigo_Barra},
             }},
        },
    .count_field = &TLogistica::FQtd_Registro,
    .count_prefix = "Preparando para receber logísticas. Total: ",
    .row_line = {{"Obtendo logística: ", "CD_LOGISTICA"},
                 {" - Tipo: ", "TIPO_VENDA"},
                 {" - Código: ", "NR_VENDA"}},
    .closing = "Logística - Processo Finalizado.",
    .prelude = PreparaMontagem,
    .fill = CompleteDelivery,
};

}  // namespace

namespace lists {

// Five lists are registered under the names the device asks for, all in windowed mode.
Entries LogisticaLists() {
  Entries entries;
  lists::AddList(entries, "Transportadora", lists::kWindowed, kTransportadora);
  lists::AddList(entries, "VeiculoTransportadora", lists::kWindowed, kVeiculoTransportadora);
  lists::AddList(entries, "ClienteLogistica", lists::kWindowed, kClienteLogistica);
  lists::AddList(entries, "FornecedorLogistica", lists::kWindowed, kFornecedorLogistica);
  lists::AddList(entries, "Logistica", lists::kWindowed, kLogistica);
  return entries;
}

}  // namespace lists

// This returns the same items statement the Logistica list uses for its children, as text.
std::string TServerMethods1::RetornaSQLItensLogistica(const std::string& vCdLogistica,
                                                      const std::string& vTipoVenda,
                                                      const std::string& vNrVenda) {
  return lists::ItensLogisticaSql(vCdLogistica, vTipoVenda, vNrVenda);
}

}  // namespace server
