// Loads the level's track template under the play scene's plane, collects its spline paths
// (the runner follows the first), rebuilds their road meshes and marks the finish for the
// progress bar.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/scene_object.h"
#include "platform/spline.h"

class GameSceneManager : public lp::Component {
 public:
  lp::Weak<lp::SceneObject> plane;                   // parent of the track instance
  std::vector<lp::Weak<lp::BezierPath>> trackPaths;  // active paths, depth-first from the root
  float pathTotalLength = 0;                         // sum of their lengths, world units
  lp::Weak<lp::SceneObject> finish;                  // the track's finish trigger, if it has one
  lp::Weak<lp::SceneObject> endPos;  // the play scene's "EndPos", never a stage point of the track

  // Places the track named `pathName` and moves the play scene's "EndPos" (not an object of that
  // name inside the track) to where the chain enters its finish; a missing track is logged and
  // leaves no paths.
  void InitSceneModel(std::string_view pathName);
  // Same for a level made from its number (see LevelGenerator).
  void InitGeneratedLevel(int32_t level);

 private:
  void TakeTrack(lp::SceneObject* track, std::string_view name);
};
