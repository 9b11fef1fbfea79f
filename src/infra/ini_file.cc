/*
 * Parses INI text into a vector of lines, each kept as its raw text plus a kind, name and value. A
 * write can then change or insert single lines, and the file is rebuilt from the raw texts with
 * everything else untouched. A look-up finds the first header with a matching name and takes the
 * lines up to the next header as its span; entries are searched inside that span. Save writes the
 * whole content to a temporary file, syncs it and renames it over the original, keeping the
 * existing permission bits or using the create mode.
 */
#include "infra/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace infra {
namespace {

// Only spaces and tabs are trimmed; an all-blank text gives the empty view.
std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  // Folds only ASCII A to Z; every other byte must match exactly.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string Unquote(std::string_view value) {
  // "'abc'" gives abc. Mismatched quotes such as "\"abc'" stay as they are, and a lone quote
  // character stays because the size must be at least 2.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

[[noreturn]] void ThrowErrno(const std::string& what, const std::filesystem::path& path) {
  // Reads errno at the moment of the call. Callers that make other system calls first save errno
  // and restore it before calling.
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
  std::error_code ec;
  // A missing file leaves no lines and keeps CR LF as the line end.
  if (!std::filesystem::exists(path_, ec)) return;
  std::ifstream in(path_, std::ios::binary);
  if (!in) ThrowErrno("cannot read", path_);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string content = buffer.str();
  // LF is chosen only when the file has no CR LF at all and at least one LF. A mixed file, or one
  // with no line break, keeps CR LF.
  if (content.find("\r\n") == std::string::npos && content.find('\n') != std::string::npos) {
    line_end_ = "\n";
  }
  bool in_section = false;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t nl = content.find('\n', pos);
    std::string_view raw(content.data() + pos,
                         (nl == std::string::npos ? content.size() : nl) - pos);
    // A last line without a line end is still read. Content ending in a line end adds no empty
    // line after it, and Save then writes a line end after every line.
    pos = nl == std::string::npos ? content.size() : nl + 1;
    // Line.text never holds the line end; Save appends line_end_ instead.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line line;
    line.text = std::string(raw);
    std::string_view t = Trim(raw);
    // A header needs '[' first and some ']' later; text after the ']' is ignored, so "[ A ] x"
    // names section "A".
    if (t.starts_with('[') && t.find(']') != std::string_view::npos) {
      line.kind = Line::Kind::kSection;
      line.name = std::string(Trim(t.substr(1, t.find(']') - 1)));
      in_section = true;
    } else if (in_section && !t.empty() && t.front() != ';' && t.front() != '#' &&
               t.find('=') != std::string_view::npos) {
      // The split is at the first '=', so "K = a=b" gives name K and value a=b.
      size_t eq = t.find('=');
      line.kind = Line::Kind::kEntry;
      line.name = std::string(Trim(t.substr(0, eq)));
      line.value = Unquote(Trim(t.substr(eq + 1)));
    }
    lines_.push_back(std::move(line));
  }
}

std::optional<IniFile::SectionSpan> IniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Line::Kind::kSection || !SameName(lines_[i].name, section)) continue;
    size_t end = i + 1;
    while (end < lines_.size() && lines_[end].kind != Line::Kind::kSection) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> IniFile::FindEntry(const SectionSpan& span, std::string_view key) const {
  for (size_t i = span.header + 1; i < span.end; ++i) {
    // Only the first matching key in the span is returned, so later duplicates are never read or
    // changed.
    if (lines_[i].kind == Line::Kind::kEntry && SameName(lines_[i].name, key)) return i;
  }
  return std::nullopt;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.kind == Line::Kind::kSection) names.push_back(line.name);
  }
  return names;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (auto span = FindSection(section)) {
    for (size_t i = span->header + 1; i < span->end; ++i) {
      if (lines_[i].kind == Line::Kind::kEntry) keys.push_back(lines_[i].name);
    }
  }
  return keys;
}

bool IniFile::SectionExists(std::string_view section) const {
  return FindSection(section).has_value();
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  auto span = FindSection(section);
  return span && FindEntry(*span, key).has_value();
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  if (auto span = FindSection(section)) {
    if (auto entry = FindEntry(*span, key)) return lines_[*entry].value;
  }
  return std::string(fallback);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // A new entry is written as "key=value", with no spaces and no quotes added.
  Line entry{std::string(key) + "=" + std::string(value), Line::Kind::kEntry, std::string(key),
             std::string(value)};
  if (auto span = FindSection(section)) {
    if (auto at = FindEntry(*span, key)) {
      entry.name = lines_[*at].name;  // the name keeps its spelling in the file
      entry.text = entry.name + "=" + std::string(value);
      lines_[*at] = std::move(entry);
    } else {
      // After the section's last entry, before any blank lines that separate it from the next.
      size_t at_end = span->end;
      while (at_end > span->header + 1 && Trim(lines_[at_end - 1].text).empty()) --at_end;
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at_end), std::move(entry));
    }
  } else {
    std::string name(section);
    // The new section goes at the very end, with no blank line before it.
    lines_.push_back(Line{"[" + name + "]", Line::Kind::kSection, name, {}});
    lines_.push_back(std::move(entry));
  }
  Save();
}

void IniFile::EraseSection(std::string_view section) {
  auto span = FindSection(section);
  if (!span) return;
  // Removes the header and every following line up to the next header, comments and blank lines
  // included.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(span->header),
               lines_.begin() + static_cast<std::ptrdiff_t>(span->end));
  Save();
}

void IniFile::UpdateFile() { Save(); }

void IniFile::Save() const {
  std::string content;
  for (const Line& line : lines_) {
    content += line.text;
    content += line_end_;
  }
  std::error_code ec;
  // An existing file keeps its permission bits; only a new file gets create_mode_.
  bool existed = std::filesystem::exists(path_, ec);
  std::filesystem::perms mode =
      existed ? std::filesystem::status(path_, ec).permissions() : create_mode_;
  std::filesystem::path temp = path_;
  temp += ".tmp";
  ::unlink(temp.c_str());  // a leftover of an interrupted write
  // O_EXCL makes open fail if the temporary file exists, which is why it is unlinked first.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  static_cast<mode_t>(mode & std::filesystem::perms::mask));
  if (fd < 0) ThrowErrno("cannot write", temp);
  ::fchmod(fd, static_cast<mode_t>(mode & std::filesystem::perms::mask));
  size_t done = 0;
  while (done < content.size()) {
    // write may write fewer bytes than asked; the loop continues from where it stopped and retries
    // on EINTR.
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      errno = saved;
      ThrowErrno("cannot write", temp);
    }
    done += static_cast<size_t>(n);
  }
  // The data is synced before the rename, so the name never points at a file whose content has not
  // reached the disk.
  int synced = ::fsync(fd);
  int closed = ::close(fd);
  if (synced != 0 || closed != 0) {
    ::unlink(temp.c_str());
    ThrowErrno("cannot write", temp);
  }
  // rename replaces the file in one step on the same file system, so a reader sees either the old
  // content or the new, whole.
  if (::rename(temp.c_str(), path_.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    ThrowErrno("cannot replace", path_);
  }
}

}  // namespace infra
