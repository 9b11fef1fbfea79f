// The restaurant of a generated ERP (erp generate): tables, a menu with pictures on disk,
// complements, products of the week, tabs with postings and the closings of the closed ones.
#pragma once

#include <cstdint>
#include <filesystem>

#include "db/connection.h"
#include "erp/demo_database.h"

namespace erp {

// Adds the restaurant of `sizes` to the generated ERP open on `connection` (no transaction
// open), writing the menu pictures below `folder` (the database's folder, "Imagens/Cardapio").
// Runs on the demo company's master and catalogue data: operator 4's main warehouse (4) stocks
// the menu, groups 5 and 6 hold it. The same sizes give the same rows. Answers the rows it
// inserted; throws db::Error or std::runtime_error on a failure.
int64_t GenerateRestaurant(db::Connection& connection, const GeneratorSizes& sizes,
                           const std::filesystem::path& folder);

}  // namespace erp
