// The catalogue as the transports, the status page and in-process callers see it.
#include "server/catalogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <string_view>

namespace server {
namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// Devices may send a method name in any letter case, so two names that differ only in case
// would make one of them unreachable; and each list answers under both of its wire names with
// the same arguments.
TEST(CatalogueTest, NamesAreUniqueAndEveryListHasItsJsonTwin) {
  std::map<std::string, std::string> by_folded;
  for (const auto& entry : Catalogue()) {
    auto [it, inserted] = by_folded.emplace(Folded(entry.name()), std::string(entry.name()));
    EXPECT_TRUE(inserted) << entry.name() << " collides with " << it->second;
  }
  for (const auto& entry : Catalogue()) {
    const std::string_view name = entry.name();
    if (!name.starts_with("GetLista")) continue;
    const std::string twin = "GetJSONLista" + std::string(name.substr(8));
    const auto* json = FindEntry(twin);
    ASSERT_NE(json, nullptr) << name;
    EXPECT_EQ(json->parameter_kinds(), entry.parameter_kinds()) << name;
  }
}

}  // namespace
}  // namespace server
