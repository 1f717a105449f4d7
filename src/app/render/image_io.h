// PNG in and out: sprites decoded from asset bytes, frames written by tests and --screenshot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lp::render {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
};

// Decodes PNG (or any format stb_image knows) bytes into RGBA; nothing when the bytes are bad.
std::optional<Image> LoadPng(std::string_view bytes);

// Writes RGBA pixels, top row first; false (and one log line) when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace lp::render
