#include "server/lists/picture_copies.h"

#include <exception>
#include <map>
#include <system_error>

#include "base/event_counts.h"
#include "infra/data_module.h"
#include "media/base64.h"
#include "media/image_codec.h"
#include "server/erp_path.h"
#include "server/lists/picture_files.h"

namespace server::lists {
namespace {

namespace fs = std::filesystem;

constexpr int kQualidadeImagem = 30;

// The mutex of one copy folder, shared by the calls that use it at the same moment; entries
// nobody holds any more are dropped.
std::shared_ptr<std::mutex> FolderMutex(const fs::path& folder) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::weak_ptr<std::mutex>> registry;
  std::lock_guard<std::mutex> guard(registry_mutex);
  std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<std::mutex>& slot = registry[folder.lexically_normal().string()];
  std::shared_ptr<std::mutex> mutex = slot.lock();
  if (!mutex) {
    mutex = std::make_shared<std::mutex>();
    slot = mutex;
  }
  return mutex;
}

// The copy of one picture, loaded back as the format its name says, as Base64 (MIME lines).
media::ImageStatus CopiaImagem(const fs::path& origem, const fs::path& pasta, uint64_t max_pixels,
                               std::string& base64) {
  const std::string nome = origem.filename().string();
  if (nome.empty() || nome == "." || nome == "..") {
    return media::ImageStatus::Failure("Nome de arquivo inválido: " + origem.string());
  }
  const fs::path destino = pasta / nome;
  // The copy's bytes as written (WriteFileBytes checked that all of them reached the file), so
  // the file need not be read back.
  std::string bytes;
  if (auto status = media::ComprimirImagem(kQualidadeImagem, origem, destino, max_pixels, &bytes);
      !status.ok()) {
    return status;
  }
  // ComprimirImagem decoded the picture a moment ago; the copy needs only to be whole.
  auto loaded = media::IsPngName(nome) ? media::CheckPngFrame(bytes) : media::CheckJpeg(bytes);
  if (!loaded.ok()) return loaded;
  base64 = media::EncodeBase64Mime(bytes);
  return media::ImageStatus::Ok();
}

}  // namespace

void PictureCall::Begin(const ListContext& context, const ListCall& call) {
  exe_folder_ = context.dados->RetornaCaminhoEXE();
  pasta_ = OperatorPictureFolder(exe_folder_, std::string(call.vCd_Operador));
  max_pixels_ = context.dados->settings.max_picture_pixels;
  log_ = context.log;
  folder_mutex_ = FolderMutex(pasta_);
  folder_lock_ = std::unique_lock<std::mutex>(*folder_mutex_);
}

void PictureCall::PrepareFolder() {
  if (pasta_pronta_) return;
  EmptyPictureFolder(pasta_);
  pasta_pronta_ = true;
}

void PictureCall::Fill(std::string& imagem, const std::string& stored) {
  PrepareFolder();
  if (stored.empty()) return;
  const fs::path origem = LocalPath(stored, exe_folder_);
  std::error_code error;
  if (!fs::exists(origem, error)) return;  // no file: an empty picture, silently
  media::ImageStatus status = media::ImageStatus::Ok();
  try {
    status = CopiaImagem(origem, pasta_, max_pixels_, imagem);
  } catch (const std::exception& failure) {  // out of memory, a file system error
    status = media::ImageStatus::Failure(failure.what());
  }
  if (!status.ok()) {
    base::Count(base::Events().picture_failures);
    imagem.clear();
    log_("Erro na imagem: " + stored + " - " + status.message());
  }
}

}  // namespace server::lists
