#include "server/uploads/upload_frame.h"

#include <exception>

#include "base/call_outcome.h"
#include "base/event_counts.h"
#include "db/connection.h"
#include "infra/log.h"

namespace server::uploads {

namespace detail {

bool RunFrame(db::Connection& connection, const LogLine& log, const GatherLog& gather_log,
              const std::filesystem::path& journal_folder, const Texts& texts,
              const std::function<bool()>& rebuild,
              const std::function<UploadEnd(RecordedFiles&)>& write) {
  log(std::string(texts.opening));
  bool has_list = false;
  try {
    has_list = rebuild();
  } catch (const std::exception& e) {
    log(std::string(texts.method) + " - Erro:" + e.what());
    throw;
  }
  if (!has_list) {
    base::MarkCallFailed();
    log(std::string(texts.missing));
    return false;
  }

  RecordedFiles files(log, journal_folder);
  std::string error;
  bool failed = false;
  try {
    db::Transaction transaction(connection);
    UploadEnd end = write(files);
    if (end.commit) {
      transaction.Commit();
      files.Commit();
      if (!end.line.empty()) log(end.line);
    } else {
      // The transaction rolls back as it leaves scope; the files go below.
      failed = true;
      error = std::move(end.line);
    }
  } catch (const std::exception& e) {
    failed = true;
    error = e.what();
  } catch (...) {
    failed = true;
    error = "Erro desconhecido";
  }
  // The lines from here on are written together, once the transaction has ended (the opening
  // line was written at once, so a call that never ends still shows in the log).
  const std::shared_ptr<void> batch = gather_log ? gather_log() : nullptr;
  files.DeleteAll();  // nothing left to delete after a commit
  base::Count(failed ? base::Events().uploads_rolled_back : base::Events().uploads_committed);
  if (failed) {
    base::MarkCallFailed();
    log("Erro: " + error);
    log(std::string(infra::kLogSeparator));
    return false;
  }
  log("Processo Finalizado.");
  log(std::string(infra::kLogSeparator));
  return true;
}

}  // namespace detail
}  // namespace server::uploads
