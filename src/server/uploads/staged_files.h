// The files one upload call writes, and how they reach their place only when the call commits.
//
// A file is written under a staging name beside its final one ("<final>.staged-<pid>-<n>"), so
// a file that was there before (a resent signature, an operator's photo) is never touched by a
// call that fails. Before the file is written, one line goes to the call's journal
// (<base folder>/staging/<pid>-<n>.journal, appended and flushed line by line):
//
//   F <tab> staged path <tab> final path <tab> table <tab> column <tab> value
//
// where table/column/value name the row that refers to the file once the call commits. After
// the database commit a line "C" is appended, every staged file is renamed onto its final name
// and the journal is removed. A failed call removes its staged files and its journal.
//
// A crash leaves a journal behind; at start-up RecoverStagedFiles() reads it. A staged file is
// put in place when the journal says the call committed, or, when the crash fell between the
// database commit and the "C" line, when the row that refers to it exists; otherwise it is
// removed. Either way no staged file and no journal remain, no committed file is lost and no
// file of an uncommitted call stays. A live call holds a lock on its journal, so a recovery never
// takes the journal of a call under way.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace db {
class Connection;
}

namespace server::uploads {

// Writes one module log line (TServerMethods1::P_Gera_Log).
using LogLine = std::function<void(const std::string&)>;

// The folder below the base folder that holds the journals of calls under way.
inline constexpr std::string_view kStagingFolder = "staging";

// The row that refers to a file once its call has committed: `column` of `table` equals
// `value`. Table and column are the upload's own identifiers, never a device value.
struct RowProbe {
  std::string table;
  std::string column;
  std::string value;
};

// The files of one call, staged until it commits. Used by one call on one thread.
class RecordedFiles {
 public:
  // `journal_folder` empty: no journal is kept (the files are still staged and cleaned up, but a
  // crash cannot be recovered from). Nothing is created until the first file is staged.
  RecordedFiles(LogLine log, std::filesystem::path journal_folder = {});
  ~RecordedFiles();
  RecordedFiles(const RecordedFiles&) = delete;
  RecordedFiles& operator=(const RecordedFiles&) = delete;

  // Journals `final_path` with the row that will refer to it and answers the path to write the
  // file to. Throws std::runtime_error when the journal cannot be written.
  std::filesystem::path Stage(const std::filesystem::path& final_path, const RowProbe& probe);
  // Removes the file Stage() answered `staged` for and forgets it: a file whose row failed and
  // that the call goes on without. An empty path does nothing.
  void Discard(const std::filesystem::path& staged) noexcept;
  // The call committed: marks the journal, moves every staged file onto its final name and
  // removes the journal. A file that cannot be moved is logged ("Erro: ...") and left with the
  // journal for the next start-up to finish.
  void Commit() noexcept;
  // Removes every staged file in staging order, logging "Deletando arquivo : <final path>" for
  // each (also when the file was not there), and the journal. The final files are not touched.
  void DeleteAll() noexcept;

 private:
  struct Entry {
    std::filesystem::path staged;
    std::filesystem::path final_path;
  };
  void Append(const std::string& line);
  void CloseJournal(bool remove) noexcept;

  LogLine log_;
  std::filesystem::path journal_folder_;
  std::filesystem::path journal_;
  int journal_fd_ = -1;
  std::vector<Entry> entries_;
};

// Finishes or undoes the calls a crash interrupted: every journal under `journal_folder`, as
// the paragraph at the top says. Logs one line per file it moves or removes. Answers how many
// staged files it handled. Run at start-up, before any call is served.
size_t RecoverStagedFiles(db::Connection& connection, const std::filesystem::path& journal_folder,
                          const LogLine& log);

}  // namespace server::uploads
