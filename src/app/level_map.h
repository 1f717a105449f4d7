// A top-down plan of a level for designers: the road in strips of 100 m (start at the top
// left, running right), every track object as a box of its kind's colour and size with its
// kind's letter, the finish line and its finale, and the way the front of the good bot's chain
// took over it in red (crosses: where the front was when a member caught bad water),
// with a legend. Drawn in software, so it needs no window.
//   std::optional<MapImage> map = DrawLevelMap(50, "");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lipchain {

struct MapImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
};

// Plays level `level` with the good bot to find its way; nothing when the level has no road.
std::optional<MapImage> DrawLevelMap(int32_t level, const std::string& assetDir);

}  // namespace lipchain
