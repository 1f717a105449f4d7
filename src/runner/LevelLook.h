// What a level looks like: its sky, ground, road and the props standing beside the road, made
// from the level's number alone, so that every level has its own look, levels written later
// included, without a line of content for it.
//   const LevelLook look = LookOfLevel(7);
//   DressLevel(7, *loader, lp::Camera::Main());
#pragma once

#include <cstdint>

#include "platform/color.h"
#include "platform/rendering.h"

class GameSceneManager;

enum class PropKind { Trees, Pines, Rocks, Cacti, Lollipops };

struct LevelLook {
  lp::Color sky;     // the camera's background: the sky gradient starts from it
  lp::Color ground;  // the ground to the horizon
  lp::Color road;    // the road's surface and its kerb
  lp::Color roadEdge;
  PropKind props = PropKind::Trees;
  lp::Color propTop;       // foliage, a rock's face, a sweet
  lp::Color propStem;      // trunk or stick; unused by rocks and cacti
  float propSpacing = 11;  // world units along the road between props on one side
};

// A palette for each of the first levels (level 1 keeps the game's first look), and past them
// the palettes again with other props and a turned hue, so two levels in a row never match.
LevelLook LookOfLevel(int32_t level);

// Paints the sky, the ground and the road of the loaded track and stands the props beside it,
// merged into one mesh per material so that they cost two draws. Without a camera the sky and
// ground stay; without a track path there are no props.
void DressLevel(int32_t level, GameSceneManager& track, lp::Camera* camera);
