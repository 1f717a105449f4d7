// The bounds every asset is read within, so that no file, however written, can make the game
// allocate without end, loop without end or compute with absurd numbers. A value past its bound
// is refused when it is read, with one line naming the file and the JSON path, and the field
// keeps its default; `lipchain --check-levels` reports the same for the tracks. Beside these:
// JSON nests at most kMaxJsonDepth levels (json_text.h), templates at most kMaxTemplateDepth and
// one load makes at most kMaxObjectsPerLoad objects (scene_loader.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace lp::AssetLimits {

// Files, refused unread when larger: a scene, template, track, material or table; a font, sound
// or sprite. The largest shipped ones are some 60 KB of text and 760 KB of font.
inline constexpr std::uintmax_t kMaxTextBytes = std::uintmax_t{4} << 20;
inline constexpr std::uintmax_t kMaxBinaryBytes = std::uintmax_t{16} << 20;

// Slices around a round mesh (sphere, cylinder, capsule, shapes); the shipped meshes use 8 to 24.
inline constexpr int kMinSegments = 3;
inline constexpr int kMaxSegments = 128;
// Particles one burst throws.
inline constexpr int kMaxBurstCount = 256;
// Points or anchors of one Bezier path.
inline constexpr size_t kMaxPathPoints = 4096;
// Metres: any position, length, width, size or radius. Every shipped level fits in 1 km.
inline constexpr float kMaxExtent = 10000;
// The road's width; wider than this no runner steers across it.
inline constexpr float kMinRoadWidth = 0.1f;
inline constexpr float kMaxRoadWidth = 100;
// Spacings along a path: finer than this would make millions of points or rings.
inline constexpr float kMinSpacing = 0.01f;
// Seconds any timed effect or pose may last.
inline constexpr float kMaxSeconds = 600;
// Hearts, coins or cubes one object may count.
inline constexpr int32_t kMaxCount = 100000;

}  // namespace lp::AssetLimits
