// The generator's share of technical service and inventory counting: open service quotes whose
// service lines are appropriated to technician 3, with worked hours, and open inventories of
// stock 2 with their lines.
#pragma once

#include <cstdint>

#include "db/connection.h"
#include "erp/demo_database.h"

namespace erp {

// The codes the rest of the generator made: customers and products are numbered from
// `first_customer` and `first_product`.
struct GeneratedCodes {
  int64_t first_customer = 0;
  int64_t customers = 0;
  int64_t first_product = 0;
  int64_t products = 0;
};

// Inserts `sizes.service_orders` service quotes (one service line and one appropriation with
// two worked intervals each) and `sizes.inventories` open inventories of
// `sizes.inventory_items` lines, in one transaction on `connection`. Answers the rows inserted.
int64_t GenerateServiceWork(db::Connection& connection, const GeneratorSizes& sizes,
                            const GeneratedCodes& codes);

}  // namespace erp
