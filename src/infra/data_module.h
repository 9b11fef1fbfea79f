// TDmDados: the global data module. Start-up fills the account and port fields; afterwards
// they are only read, from any thread.
#pragma once

#include <filesystem>
#include <string>

#include "infra/log.h"

namespace infra {

class TDmDados {
 public:
  // `base_folder` plays the executable's folder: the log, the configuration file and the files
  // the server writes live beside it.
  explicit TDmDados(std::filesystem::path base_folder);

  std::string vUsuario;
  std::string vSenha;
  std::string vDataBase;
  std::string vPortaSync;

  // The base folder with a trailing separator.
  std::string RetornaCaminhoEXE() const;
  const std::filesystem::path& base_folder() const { return base_folder_; }

  // Start-up lines: "<stamp> - <text>".
  void P_Gera_Log(std::string_view text) const noexcept { log_.Startup(text); }
  Log& log() const { return log_; }

 private:
  std::filesystem::path base_folder_;
  mutable Log log_;
};

}  // namespace infra
