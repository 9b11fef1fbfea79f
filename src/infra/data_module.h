// TDmDados: the global data module. Start-up (ControlaCreate) reads the configuration file,
// starts the server on the derived ports and proves the database account; afterwards the
// fields below are only read, from any thread.
#pragma once

#include <filesystem>
#include <string>

#include "infra/log.h"

namespace infra {

class TDmDados {
 public:
  std::string vUsuario;
  std::string vSenha;
  std::string vDataBase;
  std::string vPortaSync;

  // The executable's folder with a trailing separator.
  std::string RetornaCaminhoEXE() const;

  // The log beside the executable folder.
  Log& log() const;

  // ... (start-up members are declared by the spine)
};

}  // namespace infra
