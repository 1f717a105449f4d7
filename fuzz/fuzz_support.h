// What every fuzz target shares: a quiet log and a scratch copy of the shipped assets to write
// the input into, so the input is read by the game's own file paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Once per process: the log off the terminal, a scratch asset folder with the shipped assets
// in it, made the asset root. Returns that folder.
const std::string& ScratchAssets();
// Writes the bytes to <scratch>/<relativePath>.
void WriteAsset(std::string_view relativePath, const uint8_t* data, size_t size);
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
