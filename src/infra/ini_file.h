// IniFile: INI text read and written with the semantics of the Windows profile services the
// configuration file was made with.
//
// Format: "[section]" lines open a section; "key=value" lines inside a section are entries;
// spaces around names and values are dropped, and a value wrapped in one pair of matching
// quotes loses them. Lines starting with ';' or '#', blank lines and anything before the first
// section are kept as they stand. Section and key names compare case-insensitively (ASCII);
// with duplicates the first in file order wins. Every write rewrites the file at once (through a
// temporary file renamed over it), keeping the order of everything else; line ends follow the
// file (CR LF for a new file).
//
// Not thread-safe: start-up uses it on one thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace infra {

class IniFile {
 public:
  // Loads `path` when it exists; a missing file reads as empty and is created by the first
  // write. Throws std::system_error when an existing file cannot be read.
  explicit IniFile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }

  // Section names in file order (duplicates included), and a section's key names in file order.
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback = {}) const;

  // Replaces the value of the first matching entry, else appends the entry to the first
  // matching section, else appends a new section at the end. Throws std::system_error when the
  // file cannot be written (the content in memory keeps the change).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Removes the first matching section with its entries; no effect when there is none.
  void EraseSection(std::string_view section);

  // Writes the content to disk; writes already do, so this only repeats the last one.
  void UpdateFile();

  // Permission bits for a file this object creates (default 0600: it holds the account).
  void set_create_mode(std::filesystem::perms mode) { create_mode_ = mode; }

 private:
  struct Line {
    std::string text;  // the raw line, without its end
    enum class Kind { kOther, kSection, kEntry } kind = Kind::kOther;
    std::string name;  // section name or key name
    std::string value;
  };
  struct SectionSpan {
    size_t header;  // index of the "[name]" line
    size_t end;     // one past its last line
  };

  std::optional<SectionSpan> FindSection(std::string_view section) const;
  std::optional<size_t> FindEntry(const SectionSpan& span, std::string_view key) const;
  void Save() const;

  std::filesystem::path path_;
  std::vector<Line> lines_;
  std::string line_end_ = "\r\n";
  std::filesystem::perms create_mode_ =
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
};

}  // namespace infra
