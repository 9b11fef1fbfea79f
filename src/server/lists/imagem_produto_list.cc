// The product picture list: one record per catalogue product with a current
// mobile picture, carrying a quality-30 copy of the picture as MIME Base64.
// Departs from the usual list in its head (LINHA, CD_PRODUTO, IMAGEM), its
// count field (FQtd_Imagem), the operator's copy folder (emptied whenever the
// statement gave rows, count call included) and a per-row guard: a picture that
// fails leaves FImagem empty and an "Erro na imagem: " line, and the list goes
// on.
#include <filesystem>
#include <system_error>

#include "media/base64.h"
#include "media/image_codec.h"
#include "server/lists/list_query.h"
#include "server/lists/picture_files.h"
#include "server/lists/produto_statements.h"
#include "server/server_methods.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using entities::TImagem_Produto;
using entities::TListaImagem_Produto;

constexpr int kQualidadeImagem = 30;

// The copy of one picture, loaded back as the format its name says, as Base64
// (MIME lines).
media::ImageStatus CopiaImagem(const fs::path &origem, const fs::path &pasta, std::string &base64) {
  const std::string nome = origem.filename().string();
  if (nome.empty() || nome == "." || nome == "..") {
    return media::ImageStatus::Failure("Nome de arquivo inválido: " + origem.string());
  }
  const fs::path destino = pasta / nome;
  if (auto status = media::ComprimirImagem(kQualidadeImagem, origem, destino); !status.ok()) {
    return status;
  }
  std::string bytes;
  if (auto status = media::ReadFileBytes(destino, bytes); !status.ok()) return status;
  // ComprimirImagem decoded the picture a moment ago; the copy read back needs only to be whole.
  auto loaded = media::IsPngName(nome) ? media::CheckPngFrame(bytes) : media::CheckJpeg(bytes);
  if (!loaded.ok()) return loaded;
  base64 = media::EncodeBase64Mime(bytes);
  return media::ImageStatus::Ok();
}

}  // namespace

std::unique_ptr<TListaImagem_Produto> TServerMethods1::GetListaImagem_Produto(
    const std::string &vCd_Operador, const std::string &vTipo, int32_t vInicio, int32_t vFim) {
  const std::string exe_folder = DmDados.RetornaCaminhoEXE();
  const fs::path pasta = lists::PastaImagemOperador(exe_folder, vCd_Operador);
  const lists::Paging paging{vTipo, vInicio, vFim};
  bool pasta_pronta = false;

  lists::ListSpec<TImagem_Produto> spec;
  spec.key = "IMAGEM";
  spec.fields = {{"CD_PRODUTO", &TImagem_Produto::FCd_Produto},
                 {"LINHA", &TImagem_Produto::FLinha}};
  spec.count_prefix = "Preparando para receber imagens. Total: ";
  spec.closing = "Atualização de imagens de produto - Processo Finalizado.";
  spec.count_field = &TImagem_Produto::FQtd_Imagem;
  spec.row_line = [](const lists::RowView &row) {
    return row.Text("LINHA") + " - Obtendo imagem: " + row.Text("IMAGEM") +
           " do produto: " + row.Text("CD_PRODUTO");
  };
  spec.fill = [&](TImagem_Produto &record, const lists::RowView &row) {
    if (!pasta_pronta) {  // the statement gave rows: before the first picture
      lists::EsvaziaPastaImagem(pasta);
      pasta_pronta = true;
    }
    const std::string imagem = row.Text("IMAGEM");
    const fs::path origem = lists::CaminhoLocal(imagem, exe_folder);
    std::error_code error;
    if (!fs::exists(origem, error)) return;  // no file: an empty picture, silently
    media::ImageStatus status = CopiaImagem(origem, pasta, record.FImagem);
    if (!status.ok()) {
      record.FImagem.clear();
      P_Gera_Log("Erro na imagem: " + imagem + " - " + status.message());
    }
  };
  auto list =
      lists::RunList(lists::ContextOf(*this), spec, &TListaImagem_Produto::FListaImagem_Produto,
                     lists::ModeOf(vTipo), lists::ImagemProdutoStatement(paging, vCd_Operador));
  // The count call empties the folder too, when there were rows (it always has
  // one: QTD).
  if (list && !pasta_pronta) lists::EsvaziaPastaImagem(pasta);
  return list;
}

remote::RawJson TServerMethods1::GetJSONListaImagem_Produto(const std::string &vCd_Operador,
                                                            const std::string &vTipo,
                                                            int32_t vInicio, int32_t vFim) {
  return lists::Envelope(GetListaImagem_Produto(vCd_Operador, vTipo, vInicio, vFim),
                         &entities::Imagem_ProdutoToJSON);
}

}  // namespace server
