// Statement pieces of the delivery lists. A delivery (LOGISTICA L) belongs to a sales document
// named by L.TIPO_VENDA and L.NR_VENDA (plus L.CD_SEQ for budgets): 'O' budget, 'V' counter sale,
// 'S' service quote, 'C' quote, 'T' stock transfer, 'SE' stock issue.
#pragma once

#include <string>
#include <string_view>

namespace server::lists {

// "DECODE(L.TIPO_VENDA, ...) CD_FORNECEDOR": the supplier code of the delivery's document; for a
// transfer the supplier of the company owning the destination stock, for a stock issue
// `stock_issue_supplier`.
std::string DeliverySupplier(std::string_view stock_issue_supplier);

// "SUBSTR(...) OBS_DESIG, ": the document's observation, CHR(13) and the designation note, cut to
// 250 characters.
std::string DeliveryObservation();

// "DECODE(L.TIPO_VENDA, ...)": the delivery address (ENDERECO.NREG) of the delivery; the
// document's delivery (else tax) address, or for transfers and stock issues the customer's
// address of the delivery type, else any of its addresses. Reads the customer as C.
std::string DeliveryAddress();

// The item source of document kind `vTipoVenda` (CODIGO, PRODUTO, CD_PRODUTO, NREG, NO_PRODUTO,
// QUANTIDADE): the ERP's view of the kind, or for quotes ('C') and service quotes ('S'), which
// have none, a parenthesised select of their lines.
std::string ItemViewOf(std::string_view vTipoVenda);

// The items of delivery `vCdLogistica` of document `vTipoVenda`/`vNrVenda`: the document's lines
// that have a line on this delivery, with the quantity to deliver (QTD), the device's quantity
// (QTD_VOLUME, 0 when the system works with volumes) and the delivery line's keys. The three
// values enter as quoted literals.
std::string ItensLogisticaSql(std::string_view vCdLogistica, std::string_view vTipoVenda,
                              std::string_view vNrVenda);

}  // namespace server::lists
