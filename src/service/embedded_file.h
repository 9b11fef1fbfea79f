// Files compiled into the binary at build time (cmake/embed_files.cmake): the status page's
// HTML, CSS and JavaScript, served without any file beside the executable.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace service {

struct EmbeddedFile {
  std::string_view name;  // the file's name, without folders
  const unsigned char* data;
  size_t size;

  std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

// The status page's files: index.html, status.css, status.js and the dataset reader dataset.js.
std::span<const EmbeddedFile> StatusAssets();

}  // namespace service
