// The frame every upload method runs in. An upload declares its log texts, its list class and
// (optionally) the working objects it prepares once per call; its body writes one rebuilt list.
// The frame does the rest:
//
//   opening line
//   prepare   -- the working objects (the upload's procedures), before the list is read
//   rebuild   -- the TLista<X> through the envelope reader; a list that does not rebuild (or a
//                failing preparation) logs "<method> - Erro:<message>" and ends the call with
//                the transport's error reply (a malformed envelope as base::InputError)
//             -- no list (JSON null): the missing-list line, false
//   Begin     -- one transaction over the whole list
//   body      -- returns whether to commit and the commit line
//   Commit + commit line, true, "Processo Finalizado.", 28 hyphens
//
//   the body asks for a rollback (nothing it wrote may stay): rollback, recorded files deleted,
//   "Erro: <its reason>", 28 hyphens, false -- a call never answers true for writes it undid
//   any exception from Begin on: every recorded file is deleted (one "Deletando arquivo : "
//   line per name), "Erro: <message>", 28 hyphens, rollback, false.
//
// Files are staged (staged_files.h): written under a staging name, moved onto their final names
// only after the commit, so a failed call never touches a file that was there before, and a
// crash is finished or undone at the next start-up. The transaction and the recorded files are
// RAII-guarded: no path out of the frame leaves a transaction open or a staged file behind. Out
// arguments of the method (document numbers) are the caller's to set after a true answer only.
//
// Adding an upload is a declaration, a body and its catalogue line (docs/uploads.md), e.g.:
//
//   const uploads::Upload<entities::TListaCompra> kCompra{
//       .method = "SincronizarCompra",
//       .opening = "Criando variáveis para receber solicitações de compra",
//       .missing = "Lista compra não associada!"};
//
//   bool SincronizarCompra(TServerMethods1& module, const boost::json::value& JSONCompra) {
//     return uploads::RunUpload(module, kCompra, JSONCompra,
//                               [&](const entities::TListaCompra& lista, RecordedFiles&) {
//                                 ...;
//                                 return UploadEnd::Commit("Commit - ...");
//                               });
//   }
//
//   entries.emplace_back("SincronizarCompra", &SincronizarCompra);
#pragma once

#include <boost/json/value.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/input_error.h"
#include "entities/envelope_reader.h"
#include "server/server_methods.h"
#include "server/uploads/staged_files.h"

namespace db {
class Connection;
}

namespace server::uploads {

// Gathers the log's lines until the token it answers is released (or answers null).
using GatherLog = std::function<std::shared_ptr<void>()>;

// What a body hands back: commit (and log the commit line, if any), or undo everything and
// answer false, logging "Erro: <reason>".
struct UploadEnd {
  bool commit = true;
  std::string line;  // the commit line, or the reason for the rollback

  static UploadEnd Commit(std::string commit_line = "") { return {true, std::move(commit_line)}; }
  static UploadEnd Rollback(std::string reason) { return {false, std::move(reason)}; }
};

// No working objects: the body takes only the list and the files.
struct NoWork {
  explicit NoWork(db::Connection&) {}
};

// The declaration of one upload: its log texts, its list class and the working objects it
// prepares once per call (constructed from the connection before the list is read).
template <class List, class Work = NoWork>
struct Upload {
  std::string_view method;   // "SincronizarPedido"
  std::string_view opening;  // "Criando variáveis para receber pedido do mobile..."
  std::string_view missing;  // "Lista Pedido não associada!"
};

namespace detail {

struct Texts {
  std::string_view method, opening, missing;
};

// The untyped half of the frame: from the opening line to the last line. `rebuild` prepares
// and reads (false: no list); `write` runs inside the transaction.
bool RunFrame(db::Connection& connection, const LogLine& log, const GatherLog& gather_log,
              const std::filesystem::path& journal_folder, const Texts& texts,
              const std::function<bool()>& rebuild,
              const std::function<UploadEnd(RecordedFiles&)>& write);

}  // namespace detail

// Runs `body` for the list `json` rebuilds into, on `connection`, logging through `log`.
// `body` is called as body(list, files), or body(work, list, files) for an upload with
// working objects.
template <class List, class Work, class Body>
bool RunUpload(db::Connection& connection, const LogLine& log, const Upload<List, Work>& upload,
               const boost::json::value& json, Body&& body, const GatherLog& gather_log = {},
               const std::filesystem::path& journal_folder = {}) {
  std::optional<Work> work;
  std::optional<List> list;
  auto rebuild = [&] {
    work.emplace(connection);
    entities::ReadResult<List> read = entities::ReadEnvelope<List>(json);
    if (!read.ok()) throw base::InputError("Envelope inválido: " + read.error);
    list = std::move(read.list);
    return list.has_value();
  };
  auto write = [&](RecordedFiles& files) -> UploadEnd {
    if constexpr (std::is_same_v<Work, NoWork>) {
      return body(std::as_const(*list), files);
    } else {
      return body(*work, std::as_const(*list), files);
    }
  };
  return detail::RunFrame(connection, log, gather_log, journal_folder,
                          {upload.method, upload.opening, upload.missing}, rebuild, write);
}

// The same on a module: its connection and its log.
template <class List, class Work, class Body>
bool RunUpload(TServerMethods1& module, const Upload<List, Work>& upload,
               const boost::json::value& json, Body&& body) {
  return RunUpload(
      *module.FDConnection, [&module](const std::string& line) { module.P_Gera_Log(line); }, upload,
      json, std::forward<Body>(body), [&module] { return module.GatherLog(); },
      module.DmDados.base_folder() / kStagingFolder);
}

}  // namespace server::uploads
