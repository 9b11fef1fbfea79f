// The frame every upload method runs in. An upload supplies the texts of its log lines, a
// rebuild step (prepare its working objects, read the device's list) and a write step; the
// frame does the rest:
//
//   opening line
//   rebuild   -- throws: "<method> - Erro:<message>", and the call ends with the transport's
//                error reply (the exception is rethrown as a plain runtime error)
//             -- no list: the missing-list line, false
//   Begin     -- one transaction over the whole list
//   write     -- returns whether to commit and the commit line
//   Commit + commit line (or a silent rollback when the write step asked for one)
//   true, "Processo Finalizado.", 28 hyphens
//
//   on any exception from Begin on: every recorded file is deleted (one "Deletando arquivo : "
//   line per name), "Erro: <message>", 28 hyphens, rollback, false.
//
// The transaction and the recorded files are RAII-guarded: no path out of the frame leaves a
// transaction open or a recorded file behind on a failed call.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace db {
class Connection;
}

namespace server::uploads {

inline constexpr std::string_view kSeparator = "----------------------------";

// Writes one module log line (TServerMethods1::P_Gera_Log).
using LogLine = std::function<void(const std::string&)>;

// The paths of the files one call wrote, deleted again unless the call commits.
// Used by one call on one thread.
class RecordedFiles {
 public:
  explicit RecordedFiles(LogLine log) : log_(std::move(log)) {}
  ~RecordedFiles() { DeleteAll(); }
  RecordedFiles(const RecordedFiles&) = delete;
  RecordedFiles& operator=(const RecordedFiles&) = delete;

  // Records `path` before the file is written, so a half-written file is cleaned up too.
  void Add(std::string path) { paths_.push_back(std::move(path)); }
  // The call committed: the files stay.
  void Keep() noexcept { paths_.clear(); }
  // Deletes every recorded file in recording order, logging "Deletando arquivo : <path>" for
  // each (also when the file was not there). A failure ends the clean-up silently.
  void DeleteAll() noexcept;
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  LogLine log_;
  std::vector<std::string> paths_;
};

// What the write step hands back.
struct UploadEnd {
  bool commit = true;       // false: roll back quietly, the call still answers true
  std::string commit_line;  // logged after the commit; nothing when empty
};

struct UploadTexts {
  std::string_view method;   // "SincronizarPedido"
  std::string_view opening;  // "Criando variáveis para receber pedido do mobile..."
  std::string_view missing;  // "Lista Pedido não associada!"
};

// The untyped frame. `rebuild` answers false for no list (JSON null) and throws on a list it
// cannot read; `write` runs inside the transaction.
bool RunUpload(db::Connection& connection, const LogLine& log, const UploadTexts& texts,
               const std::function<bool()>& rebuild,
               const std::function<UploadEnd(RecordedFiles&)>& write);

}  // namespace server::uploads
