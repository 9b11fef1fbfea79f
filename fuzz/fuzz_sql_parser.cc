// Feeds arbitrary text to the translator's entry points; neither may crash, hang or leak,
// whatever the input.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "sql/translator.h"

namespace {

// The catalogue gives the translator real names to resolve: three tables, one sequence named "SEQ"
// and one routine with two input parameters. With these, inputs can reach the name-lookup paths as
// well as the parse errors.
class FuzzCatalog : public sql::Catalog {
 public:
  FuzzCatalog() {
    using sql::Type;
    tables_["T"] = {"T", {{"A", Type::kNumber, 10}, {"B", Type::kText, 20}, {"C", Type::kDate, 0}}};
    tables_["U"] = {"U", {{"A", Type::kNumber, 10}, {"D", Type::kText, 5}}};
    tables_["V"] = {"V", {{"A", Type::kNumber, 10}, {"B", Type::kText, 20}}, true};
    routine_ = {
        "PCK_X.F_Y",
        {{"P1", Type::kText, sql::ParamMode::kIn}, {"P2", Type::kNumber, sql::ParamMode::kIn}},
        Type::kNumber,
        "erp_f_y"};
  }
  // The lookup is exact and case-sensitive on the stored keys; an unknown name returns nullptr.
  const sql::TableDef* FindTable(std::string_view name) const override {
    auto it = tables_.find(std::string(name));
    return it == tables_.end() ? nullptr : &it->second;
  }
  bool HasSequence(std::string_view name) const override { return name == "SEQ"; }
  const sql::RoutineDef* FindRoutine(std::string_view name) const override {
    return name == routine_.name ? &routine_ : nullptr;
  }

 private:
  std::map<std::string, sql::TableDef> tables_;
  sql::RoutineDef routine_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The catalogue is built once and shared by every run.
  static const FuzzCatalog catalog;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // One error object serves both calls; each call may overwrite what the other left.
  sql::Error error;
  (void)sql::MakeShape(text, &error);
  (void)sql::Translate(text, catalog, sql::Session{}, &error);
  return 0;
}
