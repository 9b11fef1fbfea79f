/*
 * Exercises small server utilities on the fixture's ERP copy and its folder. Checa_Parametro reads
 * the current PARAMETRO table by key or the old PARAMETROS table by column, ProximoCodigo takes
 * numbers from a named sequence, DecodeFile turns MIME base64 back into bytes, and RemoveArquivo
 * clears files. Each test sets up rows or files, calls the operation, then checks its return
 * value, the log through Logged, or what is left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../uploads/erp_module_fixture.h"
#include "base/input_error.h"
#include "media/base64.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;

class UtilitiesTest : public ErpModuleTest {};

TEST_F(UtilitiesTest, ChecaParametroReadsTheCurrentTable) {
  module_->FDConnection->Execute(
      "INSERT INTO PARAMETRO (CHAVE, VALOR, VALOR_LONGO, DS_PARAMETRO) VALUES "
      "('TESTE_CURTO', 'M', NULL, 'Curto')");
  module_->FDConnection->Execute(
      "INSERT INTO PARAMETRO (CHAVE, VALOR, VALOR_LONGO, DS_PARAMETRO) VALUES "
      "('TESTE_LONGO', 'M', 'ABC', 'Longo')");
  // The key is written with a doubled quote, so the stored key is D'AVILA.
  module_->FDConnection->Execute(
      "INSERT INTO PARAMETRO (CHAVE, VALOR, VALOR_LONGO, DS_PARAMETRO) VALUES "
      "('D''AVILA', 'X', NULL, NULL)");
  struct Case {
    std::string chave, valor;
  };
  const Case cases[] = {
      {"TESTE_CURTO", "M"},                      // VALOR when VALOR_LONGO is empty
      {"TESTE_LONGO", "ABC"}, {"D'AVILA", "X"},  // the quote is doubled in the literal
      {"teste_curto", ""},                       // compared exactly
      {"NAO_EXISTE", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(module_->Checa_Parametro(c.chave), c.valor) << c.chave;
  }
  // The notice goes to the log (CR became a blank) instead of waiting for an OK.
  EXPECT_TRUE(Logged("Parâmetro não encontrado : \"NAO_EXISTE\""));

  // With a vector passed in, the lookup also reports one row of what it read: the table marked
  // Novo, the description and the value.
  std::vector<TServerMethods1::TParametroTela> tela;
  EXPECT_EQ(module_->Checa_Parametro("TESTE_LONGO", false, &tela), "ABC");
  ASSERT_EQ(tela.size(), 1u);
  EXPECT_EQ(tela[0].PARAMETRO, "Novo");
  EXPECT_EQ(tela[0].DS_PARAMETRO, "Longo");
  EXPECT_EQ(tela[0].VALOR, "ABC");
}

TEST_F(UtilitiesTest, ChecaParametroReadsTheOldTableByColumn) {
  const std::string expected = Scalar("SELECT NO_EMPRESA_SISTEMA FROM PARAMETROS");
  std::vector<TServerMethods1::TParametroTela> tela;
  EXPECT_EQ(module_->Checa_Parametro("NO_EMPRESA_SISTEMA", true, &tela),
            expected == "<no row>" ? "" : expected);
  ASSERT_EQ(tela.size(), 1u);
  EXPECT_EQ(tela[0].PARAMETRO, "Antigo");
  EXPECT_EQ(module_->Checa_Parametro("COLUNA_QUE_NAO_HA", true), "");
  EXPECT_TRUE(Logged("O parâmetro COLUNA_QUE_NAO_HA não existe!"));
}

TEST_F(UtilitiesTest, ProximoCodigoTakesOnlyPlainSequenceNames) {
  const std::string first = module_->ProximoCodigo("SEQ_COLETA_FOTO");
  // Two calls in a row give consecutive numbers from the same sequence.
  EXPECT_EQ(std::stoll(module_->ProximoCodigo("SEQ_COLETA_FOTO")), std::stoll(first) + 1);
  for (const char* name :
       {"", "1SEQ", "SEQ_COLETA_FOTO FROM DUAL --", "DUAL; DROP", "A.B.C", "SEQ-X", "(SELECT 1)"}) {
    // Malformed names are refused with InputError rather than a database error, unlike the
    // well-formed but unknown sequence below.
    EXPECT_THROW(module_->ProximoCodigo(name), base::InputError) << name;
  }
  EXPECT_THROW(module_->ProximoCodigo("SEQ_QUE_NAO_HA"), db::Error);
}

TEST(DecodeFileTest, StandardBase64WithLineBreaks) {
  // Built with an explicit length so the embedded zero byte stays in the string.
  const std::string bytes("\x00\xff\x10jpeg", 7);
  EXPECT_EQ(DecodeFile(media::EncodeBase64Mime(bytes)), bytes);
  // The same bytes with CRLF breaks inside the text decode alike.
  EXPECT_EQ(DecodeFile("AP8Q\r\nanBl\r\nZw=="), bytes);
  EXPECT_EQ(DecodeFile(""), "");
  EXPECT_THROW(DecodeFile("não é base64"), base::InputError);
}

class RemoveArquivoTest : public ErpModuleTest {
 protected:
  void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
};

TEST_F(RemoveArquivoTest, ClearsFilesOfTheServersOwnFoldersOnly) {
  const fs::path relatorio = folder_ / "Relatorio";
  Touch(relatorio / "a.pdf");
  Touch(relatorio / "b.pdf");
  Touch(relatorio / "sub" / "c.pdf");
  module_->RemoveArquivo((folder_ / "Relatorio").string());
  EXPECT_FALSE(fs::exists(relatorio / "a.pdf"));
  EXPECT_FALSE(fs::exists(relatorio / "b.pdf"));
  // Only files directly in the folder are removed; the subfolder and its file stay.
  EXPECT_TRUE(fs::exists(relatorio / "sub" / "c.pdf"));

  Touch(folder_ / "Imagem_Mobile" / "2" / "p.jpg");
  module_->RemoveArquivo("Imagem_Mobile\\2");  // relative, with the Windows separator
  EXPECT_FALSE(fs::exists(folder_ / "Imagem_Mobile" / "2" / "p.jpg"));
  EXPECT_NO_THROW(module_->RemoveArquivo("Erro_imagem\\Apropriacoes"));  // missing: nothing

  Touch(folder_ / "keep.txt");
  // The refused paths are the folder itself, a folder outside the allowed ones, a path climbing
  // out through "..", a path outside folder_, a sibling whose name only starts with Relatorio, and
  // a file reached through "..". None of them may remove anything.
  const std::string refused[] = {
      folder_.string(),
      "LOG",
      "Relatorio/../LOG",
      "..",
      "/tmp",
      "Relatorio_x",
      (folder_ / "Relatorio" / ".." / "erp.db").string(),
  };
  for (const std::string& path : refused) {
    EXPECT_THROW(module_->RemoveArquivo(path), base::InputError) << path;
  }
  EXPECT_TRUE(fs::exists(folder_ / "keep.txt"));
  EXPECT_TRUE(fs::exists(folder_ / "erp.db"));
}

}  // namespace
}  // namespace server::testing
