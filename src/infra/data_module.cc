#include "infra/data_module.h"

namespace infra {

TDmDados::TDmDados(std::filesystem::path base_folder, Log::Clock clock)
    : FdOracle(db::NewConnection()),
      base_folder_(std::move(base_folder)),
      log_(base_folder_, std::move(clock)) {}

TDmDados::~TDmDados() {
  if (FdOracle) FdOracle->Close();
}

std::string TDmDados::RetornaCaminhoEXE() const {
  std::string folder = base_folder_.string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace infra
