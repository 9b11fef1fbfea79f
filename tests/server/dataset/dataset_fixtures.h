// Result sets shared by the dataset tests and the fixture files the JavaScript reader reads.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "db/result_set.h"

namespace server::dataset::testing {

// (fixture name, result set): "empty" (columns, no row), "mixed" (every cell kind), "long"
// (enough rows for many Base64 lines).
std::vector<std::pair<std::string, db::ResultSet>> FixtureSets();

// The rows as the JavaScript reader's test compares them: {"columns":[{"name","type","size"}],
// "rows":[[cell,...]]} where a cell is null or a text (integers and numbers in their shortest
// decimal form, dates "YYYY-MM-DDTHH:MM:SS").
std::string ExpectedJson(const db::ResultSet& rows);

}  // namespace server::dataset::testing
