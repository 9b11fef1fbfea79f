/*
 * Stages upload files beside their final paths and keeps a journal so that a crash cannot leave
 * them half-done. Stage names a unique staged path and journals it together with a probe of the
 * database row that confirms it. Commit writes a commit mark, then renames every staged file to
 * its final path. DeleteAll, which the destructor also runs, removes them instead.
 * RecoverStagedFiles later reads journals left behind by dead calls and settles each file by the
 * mark or by the probe.
 */
#include "server/uploads/staged_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "db/connection.h"

namespace server::uploads {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kCommitted = "C";

// "<pid>-<n>": unique among the calls of every process that shares the folders.
std::string UniqueTag() {
  // The counter is shared by the threads of the process, and the pid keeps separate processes
  // apart.
  static std::atomic<uint64_t> next{0};
  return std::to_string(::getpid()) + "-" + std::to_string(++next);
}

// Splits on every tab, so "F\ta\t" gives {"F", "a", ""} and a line with no tab gives one field.
std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
    fields.emplace_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.emplace_back(line.substr(start));
  return fields;
}

// Table and column are spliced into the statement text while the value is bound, so only A-Z, 0-9
// and '_' are accepted.
bool PlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// Whether the row of `probe` exists; a probe the journal holds in a damaged form answers false.
bool RowExists(db::Connection& connection, const RowProbe& probe) {
  if (!PlainIdentifier(probe.table) || !PlainIdentifier(probe.column)) return false;
  const db::ResultSet rows = connection.Query(
      "SELECT COUNT(*) QTD FROM " + probe.table + " WHERE " + probe.column + " = :VALOR",
      {{"VALOR", db::Value(probe.value)}});
  return !rows.Empty() && rows.Text(0, 0) != "0";
}

// A tab or line break inside a field would split the journal line into the wrong fields.
void CheckField(const std::string& value) {
  if (value.find_first_of("\t\n\r") != std::string::npos) {
    throw std::runtime_error("Nome de arquivo inválido para o diário de envio: " + value);
  }
}

}  // namespace

RecordedFiles::RecordedFiles(LogLine log, fs::path journal_folder)
    : log_(std::move(log)), journal_folder_(std::move(journal_folder)) {}

RecordedFiles::~RecordedFiles() { DeleteAll(); }

void RecordedFiles::Append(const std::string& line) {
  // With no folder no journal is kept: staging still works, but a crash leaves nothing for
  // recovery to read.
  if (journal_folder_.empty()) return;
  if (journal_fd_ < 0) {
    std::error_code error;
    // The error is ignored here; a missing folder makes the open below fail and throw.
    fs::create_directories(journal_folder_, error);
    journal_ = journal_folder_ / (UniqueTag() + std::string(kJournalSuffix));
    journal_fd_ = ::open(journal_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (journal_fd_ < 0) {
      throw std::runtime_error("Não foi possível criar o diário de envio " + journal_.string());
    }
    // Held while the call runs (and released by the system when the process dies), so that a
    // recovery run by another process sharing the folder leaves a live call's journal alone.
    ::flock(journal_fd_, LOCK_EX);
  }
  const std::string text = line + "\n";
  // A short write throws, because recovery would not read a partial line as six fields.
  if (::write(journal_fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("Não foi possível gravar o diário de envio " + journal_.string());
  }
}

// Closing the descriptor also releases the lock.
void RecordedFiles::CloseJournal(bool remove) noexcept {
  if (journal_fd_ >= 0) {
    ::close(journal_fd_);
    journal_fd_ = -1;
    if (remove) {
      std::error_code ignored;
      fs::remove(journal_, ignored);
    }
  }
}

// The journal line is written before the entry is recorded and the path handed out, so the caller
// writes the file only after recovery can find it. If CheckField or Append throws, nothing is
// recorded.
fs::path RecordedFiles::Stage(const fs::path& final_path, const RowProbe& probe) {
  fs::path staged = final_path;
  staged += ".staged-" + UniqueTag();
  for (const std::string& field :
       {staged.string(), final_path.string(), probe.table, probe.column, probe.value}) {
    CheckField(field);
  }
  Append("F\t" + staged.string() + "\t" + final_path.string() + "\t" + probe.table + "\t" +
         probe.column + "\t" + probe.value);
  entries_.push_back({std::move(staged), final_path});
  return entries_.back().staged;
}

// Only the in-memory entry goes; its journal line stays, and recovery skips it because the staged
// file no longer exists.
void RecordedFiles::Discard(const fs::path& staged) noexcept {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->staged == staged) {
      std::error_code ignored;
      fs::remove(it->staged, ignored);
      entries_.erase(it);
      return;
    }
  }
}

void RecordedFiles::Commit() noexcept {
  bool all_moved = true;
  try {
    // The mark precedes the renames, so a crash midway is recovered as committed.
    if (journal_fd_ >= 0) Append(std::string(kCommitted));
  } catch (const std::exception&) {
    // Without the mark a restart still finds every row of this call and moves its files.
  }
  for (const Entry& entry : entries_) {
    std::error_code error;
    fs::rename(entry.staged, entry.final_path, error);
    if (error) {
      all_moved = false;
      try {
        log_("Erro: não foi possível mover " + entry.staged.string() + " para " +
             entry.final_path.string() + ": " + error.message());
      } catch (...) {
      }
    }
  }
  entries_.clear();
  // When a rename failed the journal is kept, and a later recovery retries the move under the
  // mark.
  CloseJournal(all_moved);
}

// Also runs from the destructor; after Commit the list is empty and the journal already closed, so
// it does nothing then.
void RecordedFiles::DeleteAll() noexcept {
  try {
    for (const Entry& entry : entries_) {
      std::error_code ignored;
      fs::remove(entry.staged, ignored);
      log_("Deletando arquivo : " + entry.final_path.string());
    }
  } catch (...) {
    // The clean-up ends silently; the call's own error is what gets reported.
  }
  entries_.clear();
  CloseJournal(true);
}

// Answers the number of staged files found still on disk.
size_t RecoverStagedFiles(db::Connection& connection, const fs::path& journal_folder,
                          const LogLine& log) {
  size_t handled = 0;
  std::error_code error;
  if (!fs::is_directory(journal_folder, error)) return 0;
  for (const fs::directory_entry& item : fs::directory_iterator(journal_folder, error)) {
    if (item.path().extension() != kJournalSuffix) continue;
    // Opened only to try the lock.
    const int lock = ::open(item.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (lock < 0) continue;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {  // a call under way
      ::close(lock);
      continue;
    }
    std::ifstream in(item.path());
    std::vector<std::vector<std::string>> files;
    bool committed = false;
    for (std::string line; std::getline(in, line);) {
      // A "C" line anywhere in the journal marks every file in it as committed.
      if (line == kCommitted) committed = true;
      std::vector<std::string> fields = Fields(line);
      // A line cut by the crash was written before its file: nothing to do for it.
      if (fields.size() == 6 && fields[0] == "F") files.push_back(std::move(fields));
    }
    in.close();
    bool finished = true;
    for (const std::vector<std::string>& f : files) {
      const fs::path staged = f[1];
      const fs::path final_path = f[2];
      // A missing staged file was already moved, removed, or never written.
      if (!fs::exists(staged, error)) continue;
      ++handled;
      try {
        // Without the mark, an existing row shows that the call's transaction committed before the
        // crash.
        if (committed || RowExists(connection, {f[3], f[4], f[5]})) {
          // These calls throw on failure, and the handler below then logs the file.
          fs::rename(staged, final_path);
          log("Arquivo de envio concluído após queda do servidor: " + final_path.string());
        } else {
          fs::remove(staged);
          log("Arquivo de envio não confirmado removido após queda do servidor: " +
              final_path.string());
        }
      } catch (const std::exception& e) {
        finished = false;
        log("Erro: arquivo de envio não recuperado: " + staged.string() + ": " + e.what());
      }
    }
    // A journal with a failure is kept, so the next recovery retries its files.
    if (finished) fs::remove(item.path(), error);
    ::close(lock);
  }
  return handled;
}

}  // namespace server::uploads
