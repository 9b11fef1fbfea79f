// Statements of the order history, shared by the history lists and the history
// keys of RetornaSelect: the ranked documents of the operator's customers, the
// item lines of one document, and the items of a document still to deliver.
//
// Mends over the statements as the devices first knew them (docs/history.md):
// - a quantity used as a divisor goes through DECODE (0 reads as null), so a line with quantity 0
// or none shows
//   its value without its per-unit taxes instead of failing the whole
//   statement;
// - a line's total with taxes is the unit value times the quantity plus the
// line's taxes (the
//   taxes are line totals: the unit value divides them by the quantity);
// - the returned items that went through no delivery are found by the
// delivery's sale number
//   (the document), not by the delivery's own number;
// - a type letter without an item statement is refused with a clear error
// (HTTP 400) before anything runs; an invoiced document of another kind lists
// its invoice's items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace server::lists {

// The three ranked document groups (counter sales, budgets, quotes: at most
// five of each per customer, highest codes first), each beginning "SELECT * ",
// joined by " UNION ". `vCd_Cliente` empty: every customer of operator
// `vCd_Operador`.
std::string RankedDocuments(std::string_view vCd_Operador, std::string_view vCd_Cliente);

// The item lines of one history document: CD_PRODUTO, NO_PRODUTO, VL_UNITARIO,
// VL_TOTAL, QUANTIDADE, QTD_DEVOLUCAO. `letter` is the first letter of the type
// ('V', 'O', 'C'; another letter has only its invoice's items); `nota` the
// invoice number (> 0: the invoiced items); `dudir` the parameter
// AO_UTILIZA_INTEGRACAO_DUDIR is "S". Throws base::InputError for a letter
// without a statement (another letter and no invoice).
std::string DocumentItems(char letter, std::string_view codigo, int64_t nota, bool dudir);

// The items of a document still to deliver or returned: CD_SEQUENCIA,
// CD_PRODUTO, CD_PRODUTO_ORIGINAL, NO_PRODUTO, QUANTIDADE, QTD_ENTREGAR,
// QTD_DEVOLUCAO, VL_UNITARIO. `budget`: the budget form (code and sequence),
// else the counter-sale form (code).
std::string ItemsToDeliver(bool budget, std::string_view codigo, std::string_view sequencia);

// "NVL((SELECT OBS ...), 'Sem histórico') HISTORICO, ": the newest observation
// in `table` (key column `key`, document column `doc`) of the document `code`.
std::string LatestObservation(std::string_view table, std::string_view key, std::string_view doc,
                              std::string_view code);

// `value / quantity` that is null, not an error, when the quantity is 0 or
// null.
std::string PerUnit(std::string_view value, std::string_view quantity);

}  // namespace server::lists
