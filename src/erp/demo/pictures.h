// Small product and group pictures for the demo company, drawn at creation and written as
// JPEG or PNG files (the picture lists read both), so that no binary file lives in the repo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace erp::demo {

// An RGB picture, rows top to bottom, three bytes per pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// A picture of `kind` (a product code or a name), different for every kind, the same on
// every run.
Picture DrawPicture(const std::string& kind, int width = 160, int height = 160);

// Encodes and writes `picture`; false with `error` set when the encoder or the file fails.
[[nodiscard]] bool WriteJpeg(const Picture& picture, const std::filesystem::path& file,
                             std::string* error);
[[nodiscard]] bool WritePng(const Picture& picture, const std::filesystem::path& file,
                            std::string* error);

// Writes every picture the demo data names below `folder` (the database's folder), creating
// the picture folders and the empty upload folders the parameters name. Throws
// std::runtime_error when a file cannot be written.
void WriteDemoPictures(const std::filesystem::path& folder);

}  // namespace erp::demo
