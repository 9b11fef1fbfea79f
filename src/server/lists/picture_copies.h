// The per-call work of the picture lists (the product pictures of the sales and restaurant
// catalogues, the restaurant's menu groups): every picture of the window is recompressed at
// quality 30 into the operator's copy folder and sent as MIME Base64.
//
// All these lists of one operator share one copy folder, and each call empties it before its
// first picture. A `PictureCall` therefore holds the operator's folder lock from Begin() until it
// is destroyed: picture-list calls of the same operator run one after another (a device that
// downloads the groups and the pictures at once, or two tablets logged in as one waiter), calls
// of different operators run in parallel. Nothing else is locked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "server/lists/list_query.h"

namespace server::lists {

class PictureCall {
 public:
  // Names the operator's folder (a code that is not plain throws, see OperatorPictureFolder) and
  // waits until no other picture call of that folder is running. REQUIRES: context.dados.
  void Begin(const ListContext& context, const ListCall& call);

  // Empties and creates the folder, once per call: before the first picture.
  void PrepareFolder();

  // `imagem` gets the Base64 copy of the picture stored at `stored` (an ERP path, see
  // LocalPath). An empty path or a missing file leaves it empty silently; a picture that fails
  // in any way leaves it empty and logs "Erro na imagem: <stored> - <reason>".
  void Fill(std::string& imagem, const std::string& stored);

  // The end of the list: a call that listed something (the count call too) leaves the folder
  // emptied even when it copied no picture.
  void Finish(bool listed) {
    if (listed) PrepareFolder();
  }

 private:
  std::string exe_folder_;
  std::filesystem::path pasta_;
  uint64_t max_pixels_ = 0;
  bool pasta_pronta_ = false;
  std::function<void(const std::string&)> log_;
  std::shared_ptr<std::mutex> folder_mutex_;  // kept alive while locked
  std::unique_lock<std::mutex> folder_lock_;
};

}  // namespace server::lists
