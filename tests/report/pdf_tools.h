// Checks a PDF with the Debian tools the tests rely on: qpdf for structure, pdftotext
// (poppler) for the text a reader sees. Header-only; also used by the server tests.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testpdf {

// Output and exit status of a shell command.
struct CommandResult {
  int status = -1;
  std::string output;
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A PDF written to a temporary file, removed with the object.
class PdfFile {
 public:
  explicit PdfFile(const std::string& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pdf_test_XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~PdfFile() { std::filesystem::remove(path_); }
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  // qpdf --check: 0 for a sound file (2 errors, 3 warnings).
  CommandResult Check() const { return RunCommand("qpdf --check '" + path_ + "'"); }

  // The text of page `page` (1-based), or of every page for 0, in reading layout.
  std::string Text(int page = 0) const {
    std::string range =
        page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : std::string();
    return RunCommand("pdftotext -layout -enc UTF-8" + range + " '" + path_ + "' -").output;
  }

  int PageCount() const {
    std::string info = RunCommand("pdfinfo '" + path_ + "'").output;
    size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
  }

  int ImageCount() const {
    std::string list = RunCommand("pdfimages -list '" + path_ + "'").output;
    int lines = 0;
    for (char c : list) lines += c == '\n';
    return lines - 2;  // two heading lines
  }

 private:
  std::string path_;
};

}  // namespace testpdf
