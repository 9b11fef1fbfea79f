// The photo uploads' tests: the demo ERP copy of ErpModuleTest with its folder parameters
// pointing into the test's own folder (written as the ERP keeps them, "\" separators, with and
// without the trailing "\"), and helpers to read back what landed on disk.
#pragma once

#include <algorithm>
#include <boost/json/parse.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "entities/envelope_writer.h"
#include "erp_module_fixture.h"

namespace server::testing {

class PhotoUploadTest : public ErpModuleTest {
 protected:
  void SetUp() override {
    ErpModuleTest::SetUp();
    SetFolder("CAMINHO_IMAGEM_PRODUTO", "Imagens\\Produtos\\");
    SetFolder("CAMINHO_FOTO_OPERADOR", "Imagens\\Operadores");
    SetFolder("CAMINHO_DADOS_CLIENTE", "Documentos\\");
  }

  // The ERP form of `relative` below the test's folder.
  std::string ErpPath(const std::string& relative) const {
    return folder_.string() + "\\" + relative;
  }
  void SetFolder(const std::string& chave, const std::string& relative) {
    module_->FDConnection->Execute("UPDATE PARAMETRO SET VALOR = '" + ErpPath(relative) +
                                   "' WHERE CHAVE = '" + chave + "'");
  }
  // The local file of an ERP path.
  std::filesystem::path Local(std::string path) const {
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return std::filesystem::path(path).lexically_normal();
  }
  // Every regular file below the test's folder but the ERP's own and the log.
  std::vector<std::string> FilesWritten() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || name.rfind("erp.db", 0) == 0) continue;
      if (entry.path().parent_path().filename() == "LOG") continue;
      files.push_back(std::filesystem::relative(entry.path(), folder_).string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }
  std::string Read(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  template <class List>
  static boost::json::value Envelope(const List& list) {
    std::string text;
    entities::WriteEnvelope(text, list);
    return boost::json::parse(text);
  }
};

}  // namespace server::testing
