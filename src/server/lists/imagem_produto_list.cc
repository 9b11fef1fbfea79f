// The product picture list: one record per catalogue product with a current
// mobile picture, carrying a quality-30 copy of the picture as MIME Base64.
// Departs from the usual list in its columns (LINHA, CD_PRODUTO, IMAGEM), its
// count field (FQtd_Imagem), the operator's copy folder (emptied whenever the
// statement gave rows, count call included) and a per-row guard: a picture that
// fails, whatever the reason, leaves FImagem empty and an "Erro na imagem: "
// line, and the list goes on.
#include <exception>
#include <filesystem>
#include <system_error>

#include "base/event_counts.h"
#include "infra/data_module.h"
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
media::ImageStatus CopiaImagem(const fs::path &origem, const fs::path &pasta, uint64_t max_pixels,
                               std::string &base64) {
  const std::string nome = origem.filename().string();
  if (nome.empty() || nome == "." || nome == "..") {
    return media::ImageStatus::Failure("Nome de arquivo inválido: " + origem.string());
  }
  const fs::path destino = pasta / nome;
  if (auto status = media::ComprimirImagem(kQualidadeImagem, origem, destino, max_pixels);
      !status.ok()) {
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

// The call's folders and pixel limit; `pasta_pronta` once the copy folder was emptied.
struct PicturePrelude {
  std::string exe_folder;
  fs::path pasta;
  uint64_t max_pixels = media::kDefaultMaxPixels;
  bool pasta_pronta = false;
  std::function<void(const std::string &)> log;
};

void PicturePreludeOf(const lists::ListContext &context, const lists::ListCall &call,
                      PicturePrelude &prelude) {
  prelude.exe_folder = context.dados->RetornaCaminhoEXE();
  prelude.pasta = lists::PastaImagemOperador(prelude.exe_folder, std::string(call.vCd_Operador));
  prelude.max_pixels = context.dados->settings.max_picture_pixels;
  prelude.log = context.log;
}

void FillPicture(TImagem_Produto &record, const lists::Row &row, PicturePrelude &prelude) {
  if (!prelude.pasta_pronta) {  // the statement gave rows: before the first picture
    lists::EsvaziaPastaImagem(prelude.pasta);
    prelude.pasta_pronta = true;
  }
  const std::string imagem = row.Text("IMAGEM");
  const fs::path origem = lists::CaminhoLocal(imagem, prelude.exe_folder);
  std::error_code error;
  if (!fs::exists(origem, error)) return;  // no file: an empty picture, silently
  media::ImageStatus status = media::ImageStatus::Ok();
  try {
    status = CopiaImagem(origem, prelude.pasta, prelude.max_pixels, record.FImagem);
  } catch (const std::exception &failure) {  // out of memory, a file system error
    status = media::ImageStatus::Failure(failure.what());
  }
  if (!status.ok()) {
    base::Count(base::Events().picture_failures);
    record.FImagem.clear();
    prelude.log("Erro na imagem: " + imagem + " - " + status.message());
  }
}

const std::string_view kImagemColumns[] = {"CD_PRODUTO", "IMAGEM"};

const lists::List<TListaImagem_Produto, TImagem_Produto, PicturePrelude> kImagemProduto{
    .items = &TListaImagem_Produto::FListaImagem_Produto,
    .select = [](const lists::ListCall &call,
                 const PicturePrelude &) { return lists::ImagemProdutoSelect(call); },
    .key = "IMAGEM",
    .columns = {std::begin(kImagemColumns), std::end(kImagemColumns)},
    .fields = {{"CD_PRODUTO", &TImagem_Produto::FCd_Produto}, {"LINHA", &TImagem_Produto::FLinha}},
    .count_field = &TImagem_Produto::FQtd_Imagem,
    .count_prefix = "Preparando para receber imagens. Total: ",
    .row_line = {{"", "LINHA"}, {" - Obtendo imagem: ", "IMAGEM"}, {" do produto: ", "CD_PRODUTO"}},
    .closing = "Atualização de imagens de produto - Processo Finalizado.",
    .prelude = PicturePreludeOf,
    .fill = FillPicture,
};

}  // namespace

std::unique_ptr<TListaImagem_Produto> TServerMethods1::GetListaImagem_Produto(
    const std::string &vCd_Operador, const std::string &vTipo, int32_t vInicio, int32_t vFim) {
  PicturePrelude prelude;
  auto list = lists::Run(
      lists::ContextOf(*this), kImagemProduto,
      {.vCd_Operador = vCd_Operador, .vTipo = vTipo, .vInicio = vInicio, .vFim = vFim}, prelude);
  // The count call empties the folder too, when there were rows (it always has one: QTD).
  if (list && !prelude.pasta_pronta) lists::EsvaziaPastaImagem(prelude.pasta);
  return list;
}

}  // namespace server
