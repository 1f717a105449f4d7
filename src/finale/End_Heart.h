// The heart finale: rises up the cube tower to the cube matching the run's heart total (5 hearts
// a cube), marks the previous level's height and, when this climb went higher, the new one,
// plays its effects and hands the total to the win panel. Its first child receives the camera
// view; the companion rides on it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

class End_Cube;

class End_Heart : public lp::Component {
 public:
  lp::Weak<lp::SceneObject> cubeparent;       // parent of the tower's cubes
  std::vector<lp::Weak<lp::SceneObject>> fx;  // [0] at the start of the climb, [1] after it
  std::vector<lp::Weak<lp::Collider>> cube;   // the cubes, bottom first; set by go
  lp::Weak<End_Cube> cubenum;                 // the tower builder, for totleNum
  lp::Weak<lp::SceneObject> labelpre;         // marker of the previous level's height
  lp::Weak<lp::SceneObject> label;            // marker of a new height
  int32_t total = 0;                          // the run's heart total
  int32_t preCubenum = 0;                     // cube index reached in the previous level
  int32_t number = 0;                         // cubes climbed this time

  void go();
  lp::Routine wait();
  void Update() override;  // a click for every cube the climb passes

  // The cube this climb ends on: number − 1, or the bottom cube when the total reached none.
  int32_t TargetCube() const;

 private:
  void CollectCubes();
  float CubeHeight(int32_t index) const;
  int32_t StoredResult() const;
  void Arrive();
  void Show(const lp::Weak<lp::SceneObject>& object, bool shown);

  bool climbing_ = false;
  int32_t passedCube_ = -1;  // the highest cube the climb has reached
};
