#include "infra/log.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "support/temp_dir.h"

namespace infra {
namespace {

using testing_util::ReadFile;
using testing_util::ReadLines;
using testing_util::TempDir;

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int min,
                                                int sec) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = min;
  tm.tm_sec = sec;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

TEST(LogTest, OneFilePerMonthWithPtBrStampsAndCrLf) {
  TempDir dir;
  std::chrono::system_clock::time_point now;
  Log log(dir.path(), [&] { return now; });
  struct Case {
    std::chrono::system_clock::time_point when;
    bool module;
    std::string text;
    std::string file;
    std::string line;
  };
  const Case cases[] = {
      {LocalTime(2021, 12, 31, 23, 59, 58), false, "ControlaCreate", "Log_12_2021.txt",
       "31/12/2021 23:59:58 - ControlaCreate"},
      {LocalTime(2022, 1, 1, 0, 0, 0), false, "Realizando conexão", "Log_1_2022.txt",
       "01/01/2022 - Realizando conexão"},  // midnight: the date alone
      {LocalTime(2022, 1, 5, 14, 5, 9), true, "ServerMethods - Criando FDPrincipal",
       "Log_1_2022.txt", "05/01/2022 14:05:09 - Erro: ServerMethods - Criando FDPrincipal"},
      {LocalTime(2022, 1, 5, 0, 0, 1), false, "x", "Log_1_2022.txt", "05/01/2022 00:00:01 - x"},
  };
  std::map<std::string, std::string> expected;
  for (const Case& c : cases) {
    now = c.when;
    c.module ? log.Module(c.text) : log.Startup(c.text);
    expected[c.file] += c.line + "\r\n";
  }
  for (const auto& [file, content] : expected) {
    EXPECT_EQ(ReadFile(dir.path() / "LOG" / file), content) << file;
  }
}

TEST(LogTest, CreatesTheMissingFolderChain) {
  TempDir dir;
  Log log(dir.path() / "a" / "b");
  log.Startup("first");
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "a" / "b" / "LOG")) {
    files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadLines(files[0]).size(), 1u);
}

TEST(LogTest, FolderThatCannotBeCreatedReturnsNormally) {
  TempDir dir;
  // "LOG" taken by a file: the folder cannot be created, whatever our privileges.
  testing_util::WriteFile(dir.path() / "LOG", "");
  Log blocked(dir.path());
  blocked.Startup("lost");
  EXPECT_EQ(ReadFile(dir.path() / "LOG"), "");
}

TEST(LogTest, FileThatCannotBeOpenedReturnsNormally) {
  TempDir dir;
  // The month's file name taken by a folder: opening fails, whatever our privileges.
  const auto when = LocalTime(2021, 3, 2, 10, 0, 0);
  Log log(dir.path(), [&] { return when; });
  std::filesystem::create_directories(dir.path() / "LOG" / "Log_3_2021.txt");
  log.Startup("lost");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "LOG" / "Log_3_2021.txt"));
}

// Whatever a caller hands in, it stays one line that shows what it held.
TEST(LogTest, EveryTextIsOneVisibleLineOfBoundedLength) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain ação\ttab", "plain ação\ttab"},
      {"a\r\nb\rc\nd", "a b c d"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"vt\x0B"
       "esc\x1B"
       "del\x7F",
       "vt\\x0Besc\\x1Bdel\\x7F"},
      {"nel\xC2\x85"
       "ls\xE2\x80\xA8"
       "ps\xE2\x80\xA9",
       "nel\\u0085ls\\u2028ps\\u2029"},
      {"nbsp\xC2\xA0"
       "dash\xE2\x80\x94",
       "nbsp\xC2\xA0"
       "dash\xE2\x80\x94"},
      // A truncated sequence is bytes of its own: it neither swallows the line break after it
      // nor turns the letter after it into an escape.
      {"cut\xC3\nend\xC2"
       "A",
       "cut\xC3 end\xC2"
       "A"},
  };
  for (const auto& [text, shown] : cases) {
    std::string line;
    Log::AppendText(line, text);
    EXPECT_EQ(line, shown);
  }
  // A long text is cut at a character boundary and says so.
  std::string long_text =
      std::string(Log::kMaxTextBytes - 20, 'x') + std::string(20, '\x01') + std::string(100, 'y');
  std::string line;
  Log::AppendText(line, long_text);
  EXPECT_LE(line.size(), Log::kMaxTextBytes);
  EXPECT_TRUE(line.ends_with(" [linha cortada: " + std::to_string(long_text.size()) + " bytes]"))
      << line.substr(line.size() - 80);
  std::string accents;
  for (size_t i = 0; i < Log::kMaxTextBytes; ++i) accents += "ç";
  line.clear();
  Log::AppendText(line, accents);
  std::string kept = line.substr(0, line.find(" [linha cortada"));
  EXPECT_EQ(kept.size() % 2, 0u);
  EXPECT_EQ(kept.find_first_not_of("ç"), std::string::npos);

  // Through the writers: one line per call, also for a batch.
  TempDir dir;
  Log log(dir.path());
  log.Module("um\r\ndois");
  {
    Log::Batch batch(log);
    batch.Module(std::string(200'000, 'z'));
  }
  auto lines = ReadLines(log.FileFor(std::chrono::system_clock::now()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with(" - Erro: um dois"));
  EXPECT_TRUE(lines[1].ends_with(" [linha cortada: 200000 bytes]"));
}

TEST(LogTest, RetentionRemovesOlderMonthlyFiles) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "LOG");
  for (const char* name : {"Log_10_2021.txt", "Log_11_2021.txt", "Log_12_2021.txt",
                           "Log_1_2022.txt", "Log_5_2020.txt", "notes.txt", "Log_x_2020.txt"}) {
    testing_util::WriteFile(dir.path() / "LOG" / name, "old\r\n");
  }
  auto when = LocalTime(2022, 2, 3, 10, 0, 0);
  auto remaining = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "LOG")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  };
  {
    Log keep_all(dir.path(), [&] { return when; });
    keep_all.Startup("a");
  }
  EXPECT_EQ(remaining().size(), 8u);
  Log log(dir.path(), [&] { return when; });
  log.SetRetention(3);  // February, January, December
  log.Startup("b");
  EXPECT_EQ(remaining(), (std::set<std::string>{"Log_12_2021.txt", "Log_1_2022.txt",
                                                "Log_2_2022.txt", "notes.txt", "Log_x_2020.txt"}));
}

// Start-up writes the month's first lines before it has read the retention; the retention still
// applies with the next line, and again when the next month begins.
TEST(LogTest, RetentionSetAfterTheFirstLineAppliesWithTheNextAndAtEachNewMonth) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "LOG");
  for (const char* name : {"Log_11_2021.txt", "Log_12_2021.txt", "Log_1_2022.txt"}) {
    testing_util::WriteFile(dir.path() / "LOG" / name, "old\r\n");
  }
  auto when = LocalTime(2022, 2, 1, 0, 5, 0);
  Log log(dir.path(), [&] { return when; });
  log.Startup("ControlaCreate");
  log.SetRetention(2);  // February, January
  log.Startup("Iniciando aplicação");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "LOG" / "Log_12_2021.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "LOG" / "Log_1_2022.txt"));
  when = LocalTime(2022, 3, 1, 9, 0, 0);
  log.Module("março");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "LOG" / "Log_1_2022.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "LOG" / "Log_2_2022.txt"));
}

TEST(LogTest, ConcurrentWritersLoseNoLine) {
  TempDir dir;
  constexpr int kThreads = 8;
  constexpr int kLines = 250;
  {
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&, t] {
        Log log(dir.path());  // one object per writer, as every session has
        for (int i = 0; i < kLines; ++i) {
          log.Module("writer " + std::to_string(t) + " line " + std::to_string(i) + " " +
                     std::string(200, 'x'));
        }
      });
    }
  }
  std::set<std::string> seen;
  size_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "LOG")) {
    for (const std::string& line : ReadLines(entry.path())) {
      ++total;
      size_t at = line.find(" - Erro: writer ");
      ASSERT_NE(at, std::string::npos) << line;
      ASSERT_TRUE(line.ends_with(std::string(200, 'x'))) << line;
      seen.insert(line.substr(at));
    }
  }
  EXPECT_EQ(total, size_t{kThreads * kLines});
  EXPECT_EQ(seen.size(), size_t{kThreads * kLines});
}

// A batch writes nothing until it flushes, then the lines in order with the stamps of the moments
// they were added, split by month; it flushes when destroyed (also by an exception) and when it
// holds kBatchBytes, and lines written directly meanwhile are not held back.
TEST(LogTest, BatchKeepsOrderStampsAndMonthsAndFlushesOnEveryPath) {
  TempDir dir;
  std::chrono::system_clock::time_point now;
  Log log(dir.path(), [&] { return now; });
  const auto november = dir.path() / "LOG" / "Log_11_2021.txt";
  const auto december = dir.path() / "LOG" / "Log_12_2021.txt";
  try {
    Log::Batch batch(log);
    now = LocalTime(2021, 11, 30, 23, 59, 59);
    batch.Module("Obtendo Cliente: A");
    EXPECT_FALSE(std::filesystem::exists(november));
    log.Startup("direct");
    now = LocalTime(2021, 12, 1, 0, 0, 5);
    batch.Module("Obtendo Cliente: B");  // a new month: November's lines go out first
    EXPECT_EQ(ReadFile(november),
              "30/11/2021 23:59:59 - direct\r\n30/11/2021 23:59:59 - Erro: Obtendo Cliente: A\r\n");
    batch.Write(" - ", "C");
    EXPECT_FALSE(std::filesystem::exists(december));
    throw std::runtime_error("list failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ReadFile(december),
            "01/12/2021 00:00:05 - Erro: Obtendo Cliente: B\r\n01/12/2021 00:00:05 - C\r\n");

  Log::Batch big(log);
  const std::string text(1000, 'y');
  size_t added = 0;
  while (std::filesystem::file_size(december) < Log::kBatchBytes) {
    big.Module(text);
    ASSERT_LT(++added, 2 * Log::kBatchBytes / text.size()) << "the batch never flushed";
  }
  big.Module("last");
  big.Flush();
  EXPECT_EQ(ReadLines(december).back(), "01/12/2021 00:00:05 - Erro: last");
  EXPECT_EQ(ReadLines(december).size(), 2 + added + 1);
}

}  // namespace
}  // namespace infra
