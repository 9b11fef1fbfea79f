// The upload frame's files: staged until the commit, a file that was there before untouched by a
// failed call, and what a start-up makes of the journals a crash left.
#include "server/uploads/staged_files.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "entities/envelope_writer.h"
#include "entities/ut_compra.h"
#include "erp_module_fixture.h"
#include "server/uploads/upload_frame.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;
using uploads::RecordedFiles;
using uploads::UploadEnd;

// Fixed descriptor that every Run passes to RunUpload, typed on the purchase list so it matches
// the envelope Run builds.
const uploads::Upload<entities::TListaCompra> kTeste{
    .method = "SincronizarTeste", .opening = "Abrindo...", .missing = "Lista Teste não associada!"};

class StagedFilesTest : public ErpModuleTest {
 protected:
  void SetUp() override {
    ErpModuleTest::SetUp();
    // Only pasta_ is created here, so tests can plant an older file before the first upload;
    // diario_ may not exist yet, which Names tolerates.
    fs::create_directories(pasta_);
  }
  std::string Read(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    // Reads every byte of the file; a file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    // A folder that was never made counts as empty, so directory_iterator never throws here.
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  // An upload whose body stages "a.jpg" with `bytes` and then ends with `end`.
  bool Run(const std::string& bytes, UploadEnd end) {
    // A list with one default entry, written as an envelope and parsed back as the upload's JSON
    // body.
    entities::TListaCompra lista;
    lista.FListaCompra.resize(1);
    std::string text;
    entities::WriteEnvelope(text, lista);
    return uploads::RunUpload(
        *module_->FDConnection, [this](const std::string& line) { lines_.push_back(line); }, kTeste,
        boost::json::parse(text),
        [&](const entities::TListaCompra&, RecordedFiles& files) {
          // Stage registers the final name pasta_/a.jpg with its table, key column and key, and
          // returns the path to write; the temporary stream closes at the end of the statement, so
          // the bytes are on disk before `end` is returned.
          std::ofstream(files.Stage(pasta_ / "a.jpg", {"PARAMETRO", "CHAVE", "a.jpg"})) << bytes;
          return end;
        },
        {}, diario_);
  }

  // Both paths are derived from the base fixture's folder_ when the fixture is built: pasta_ holds
  // final files and diario_ holds journals.
  fs::path pasta_ = folder_ / "Imagens";
  fs::path diario_ = folder_ / "staging";
  std::vector<std::string> lines_;
};

TEST_F(StagedFilesTest, AFailedCallNeverTouchesTheFileThereBefore) {
  std::ofstream(pasta_ / "a.jpg") << "velho";
  // A rollback makes the call answer false, leaves "velho" in place, leaves no staged sibling in
  // pasta_ and removes the journal.
  EXPECT_FALSE(Run("novo", UploadEnd::Rollback("recusado")));
  EXPECT_EQ(Read(pasta_ / "a.jpg"), "velho");
  EXPECT_EQ(Names(pasta_), std::vector<std::string>{"a.jpg"});
  EXPECT_TRUE(Names(diario_).empty());

  // The same upload committed overwrites the bytes in place, and the folder still holds just one
  // file.
  EXPECT_TRUE(Run("novo", UploadEnd::Commit()));
  EXPECT_EQ(Read(pasta_ / "a.jpg"), "novo");
  EXPECT_EQ(Names(pasta_), std::vector<std::string>{"a.jpg"});
  EXPECT_TRUE(Names(diario_).empty());
}

// A journal as a crash leaves it: one staged file, with or without the commit mark, whose row
// does or does not exist; the final name holds an older file or nothing.
TEST_F(StagedFilesTest, StartUpFinishesCommittedCallsAndUndoesTheOthers) {
  // `marked` adds the "C" line, `row` inserts the PARAMETRO row the journal names, and `old_file`
  // puts "velho" at the final name.
  struct Case {
    std::string name;
    bool marked;
    bool row;
    bool old_file;
    std::string expected;  // the final file's bytes afterwards, "" for no file
  };
  // For example, the second case has no mark but has a row, so the staged "novo" is still expected
  // to replace "velho".
  const Case cases[] = {
      {"committed and marked", true, true, false, "novo"},
      {"committed, crash before the mark", false, true, true, "novo"},
      {"not committed, a file there before", false, false, true, "velho"},
      {"not committed", false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty folder and no b.jpg row, so nothing carries over from the
    // case before.
    fs::remove_all(pasta_);
    fs::create_directories(pasta_);
    fs::create_directories(diario_);
    module_->FDConnection->Execute("DELETE FROM PARAMETRO WHERE CHAVE = 'b.jpg'");
    if (c.row) {
      module_->FDConnection->Execute("INSERT INTO PARAMETRO (CHAVE, VALOR) VALUES ('b.jpg', 'x')");
    }
    if (c.old_file) std::ofstream(pasta_ / "b.jpg") << "velho";
    const fs::path staged = pasta_ / "b.jpg.staged-1-2";
    std::ofstream(staged) << "novo";
    {
      // Journal fields are tab-separated: F, staged path, final path, table, key column, key
      // value. The block closes the stream before recovery reads it.
      std::ofstream journal(diario_ / "1-1.journal");
      journal << "F\t" << staged.string() << "\t" << (pasta_ / "b.jpg").string()
              << "\tPARAMETRO\tCHAVE\tb.jpg\n";
      if (c.marked) journal << "C\n";
    }
    std::vector<std::string> log;
    // Exactly one journal is expected to be handled; afterwards the staged file and the journal
    // are gone, and one log line names the final path.
    EXPECT_EQ(uploads::RecoverStagedFiles(*module_->FDConnection, diario_,
                                          [&](const std::string& line) { log.push_back(line); }),
              1u);
    EXPECT_EQ(fs::exists(pasta_ / "b.jpg") ? Read(pasta_ / "b.jpg") : "", c.expected);
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_TRUE(Names(diario_).empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find((pasta_ / "b.jpg").string()), std::string::npos) << log[0];
  }
}

TEST_F(StagedFilesTest, StartUpLeavesTheJournalOfACallUnderWay) {
  RecordedFiles files([](const std::string&) {}, diario_);
  const fs::path staged = files.Stage(pasta_ / "c.jpg", {"PARAMETRO", "CHAVE", "c.jpg"});
  std::ofstream(staged) << "em curso";
  // Recovery returns 0 for the journal of this RecordedFiles, which is still alive, and leaves its
  // staged file alone.
  EXPECT_EQ(uploads::RecoverStagedFiles(*module_->FDConnection, diario_, [](const std::string&) {}),
            0u);
  EXPECT_TRUE(fs::exists(staged));
  // DeleteAll on the owning object removes both the staged file and its journal.
  files.DeleteAll();
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_TRUE(Names(diario_).empty());
}

}  // namespace
}  // namespace server::testing
