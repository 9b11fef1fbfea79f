#include "erp/demo_database.h"

#include <fstream>

namespace erp {

void EnsureDemoDatabase(const std::filesystem::path& path) {
  if (std::filesystem::exists(path)) return;
  std::ofstream create(path, std::ios::binary);  // an empty SQLite file until the ERP lands
}

}  // namespace erp
