// Reading back what the server wrote to its log folder, for tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace server::testing_log {

// Every CR LF-terminated line of every file in `folder`/LOG, file by file.
inline std::vector<std::string> ReadLogLines(const std::filesystem::path& folder) {
  std::vector<std::string> lines;
  if (!std::filesystem::exists(folder / "LOG")) return lines;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "LOG")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
  }
  return lines;
}

}  // namespace server::testing_log
