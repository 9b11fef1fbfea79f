// The embedded ERP's schema as Oracle DDL text, one script per area. A script is a sequence
// of statements, each ended by a line that holds only "/" (the way SQL*Plus runs them).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace erp::schema {

extern const char kSystemDdl[];
extern const char kCatalogDdl[];
extern const char kSalesDdl[];
extern const char kLogisticsDdl[];
extern const char kServiceDdl[];
extern const char kCollectionDdl[];
extern const char kInventoryDdl[];
extern const char kRestaurantDdl[];
extern const char kSequencesDdl[];

struct Script {
  std::string_view area;
  std::string_view text;
};

// The schema scripts in load order (views only name tables of earlier or the same scripts).
std::span<const Script> SchemaScripts();

// The statements of `script`, without their "/" lines, surrounding blank lines or comments
// that stand alone on a line ("-- ...").
std::vector<std::string> SplitStatements(std::string_view script);

}  // namespace erp::schema
