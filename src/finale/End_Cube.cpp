// Building the cube tower.
#include "finale/End_Cube.h"

#include <string>

#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene_loader.h"

void End_Cube::Start() {
  // Integer division drops the remainder, so a capacity of 104 still gives 20. showCube uses the
  // result as the index of the top cube and may lower it.
  totleNum = End_CubeNum / 5;
  showCube();
}

void End_Cube::showCube() {
  lp::SceneObject* parent = CubeParent.Get();
  if (!parent) {
    lp::Debug::LogError("cube tower '" + Owner().Name() + "' has no CubeParent; no tower is built");
    return;
  }
  // A capacity in the millions would build cubes for minutes; the tower stops at its cap.
  if (totleNum >= kMaxCubes) {
    lp::Debug::LogError("cube tower '" + Owner().Name() + "': End_CubeNum " +
                        std::to_string(End_CubeNum) + " asks for more than " +
                        std::to_string(kMaxCubes) + " cubes; building " +
                        std::to_string(kMaxCubes));
    // One less than the cap because the loop below includes totleNum: indices 0 to 199 make 200
    // cubes.
    totleNum = kMaxCubes - 1;
  }
  if (color.empty())
    lp::Debug::LogError("cube tower '" + Owner().Name() + "' has no colours; cubes keep their own");
  size_t c = 0;
  // A capacity of 100 gives indices 0 to 20, so 21 cubes with the top one labelled 105. A negative
  // totleNum builds none.
  for (int32_t j = 0; j <= totleNum; ++j) {
    lp::SceneObject* cube = lp::Instantiate("Cube", &parent->GetTransform());
    if (!cube) return;  // Instantiate has named the missing template
    lp::Transform& t = cube->GetTransform();
    t.SetPosition(t.Position() + glm::vec3(0, kCubeStep * static_cast<float>(j), 0));
    if (auto* label = cube->GetComponentInChildren<lp::TextMesh>(true))
      label->text = std::to_string(5 * (j + 1));
    // Without this skip, an empty list would be read at index 0 below.
    if (color.empty()) continue;
    if (c == color.size()) c = 0;
    if (auto* renderer = cube->GetComponent<lp::MeshRenderer>()) {
      lp::MaterialPtr own = renderer->OwnMaterial();
      own->SetColor("_BaseColor", color[c]);
      own->SetColor("_ShaowColor", color[c]);
    }
    // Counts a cube without a renderer too, so the colour depends on the cube's place in the
    // column: with three colours, cube 3 takes the first again.
    ++c;
  }
}

LP_REGISTER_COMPONENT(End_Cube, LP_FIELD(End_Cube, End_CubeNum), LP_FIELD(End_Cube, CubeParent),
                      LP_FIELD(End_Cube, color));
