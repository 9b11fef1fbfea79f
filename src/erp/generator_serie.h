// The stock-check part of a benchmark-size ERP: service-control quotes whose serial numbers wait
// for their exit check, goods receipts waiting for their mirror, an open inventory of every
// generated product and the lot masks.
#pragma once

#include <cstdint>

#include "db/connection.h"

namespace erp {

// Adds `checks` service-control quotes (one line of a serial-numbered product, four units in
// stock each, the first of them with a known coil weight), `checks` receipts of three lines
// awaiting their mirror, inventory 900 over the products from `first_product` on (`products`
// of them, every 50th made serial-numbered), and the lot masks. Answers the rows inserted.
// REQUIRES: the demo company's master and catalogue data and the generated products exist.
int64_t GenerateSerieData(db::Connection& connection, int64_t checks, int64_t first_product,
                          int64_t products);

}  // namespace erp
