// The cube tower of the heart finale: a column of copies of the "Cube" template, 0.7 units
// apart, labelled 5, 10, 15, ... and coloured from a repeating list. Built once when the scene
// starts; the heart finale reads totleNum and the cubes under CubeParent, bottom cube first.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/color.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/scene_object.h"

class End_Cube : public lp::Component {
 public:
  static constexpr float kCubeStep = 0.7f;   // world height between two cubes
  static constexpr int32_t kMaxCubes = 200;  // a taller tower is a data error

  int32_t End_CubeNum = 100;             // heart capacity of the tower
  lp::Weak<lp::SceneObject> CubeParent;  // parent of the cubes
  int32_t totleNum = 0;                  // End_CubeNum / 5: the most cubes a climb may reach
  std::vector<lp::Color> color;          // colour cycle of the cubes

  void Start() override;
  void showCube();
};
