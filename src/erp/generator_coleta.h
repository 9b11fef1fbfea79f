// Generated collections for benchmark-size ERPs (GenerateDatabase): open collections of both
// kinds with their items, the residues, classifications and suppliers they refer to.
#pragma once

#include <cstdint>

namespace db {
class Connection;
}

namespace erp {

// Inserts `collections` open collections (codes from 100000, all of operator 5) for the
// generated customers from `first_customer` (`customers` of them), and what they refer to:
// residues 1-3, note and type classifications 1-3, suppliers 801-803 reached by a collection, a
// stock entry, a payable and an outsourced service. Even collections hold two residue items,
// odd ones two recyclable items (products 4001-4003); every third has one item checked in.
// Runs in its own transaction; answers the rows inserted.
int64_t GenerateColetas(db::Connection& connection, int64_t collections, int64_t first_customer,
                        int64_t customers);

}  // namespace erp
