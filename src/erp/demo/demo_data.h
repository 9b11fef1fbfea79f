// The demo company's data as Oracle statements (INSERT, and UPDATE for derived totals), in
// load order. "{DIR}" in the text stands for the folder beside the database, where pictures
// and uploaded files live; the loader puts the folder there (quoted) before running them.
#pragma once

namespace erp::demo {

extern const char kMasterData[];
extern const char kCatalogData[];
extern const char kOperationsData[];
extern const char kHistoryData[];
extern const char kServicoData[];
extern const char kLogisticaData[];
extern const char kColetaData[];
extern const char kRestData[];  // restaurant
// Runs last: line taxes and document totals derived from the lines of every script above.
extern const char kDerivedTotals[];

}  // namespace erp::demo
