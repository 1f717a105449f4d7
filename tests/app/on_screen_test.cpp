// The in-view check: the same projection as the renderer's, its 9:16 framing opened up for a
// narrower screen, points behind the camera never in view.
#include "app/on_screen.h"

#include <gtest/gtest.h>

namespace {

using lipchain::AllInView;
using lipchain::ViewCamera;

TEST(OnScreen, PointsAreInViewAsTheRendererWouldDrawThem) {
  ViewCamera camera;  // at the origin, looking along +z, 60 degrees framed for 9:16
  camera.fovYDegrees = 60;
  // At depth 10 a 9:16 screen shows x within 3.25 and y within 5.77; a 9:19.5 one the same x
  // (the road keeps its width) and y within 7.04.
  const struct {
    const char* name;
    glm::vec3 point;
    bool at916, at195;
  } cases[] = {
      {"ahead", {0, 0, 10}, true, true},
      {"near the side", {3.0f, 0, 10}, true, true},
      {"past the side", {3.6f, 0, 10}, false, false},
      {"past the other side", {-3.6f, 0, 10}, false, false},
      {"high", {0, 5.5f, 10}, true, true},
      {"higher than 9:16 shows", {0, 6.3f, 10}, false, true},
      {"too high for both", {0, 7.5f, 10}, false, false},
      {"behind", {0, 0, -10}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AllInView(camera, 9.0f / 16.0f, {c.point}), c.at916);
    EXPECT_EQ(AllInView(camera, 9.0f / 19.5f, {c.point}), c.at195);
  }
  // All points or nothing.
  EXPECT_FALSE(AllInView(camera, 9.0f / 16.0f, {{0, 0, 10}, {3.6f, 0, 10}}));
}

TEST(OnScreen, TheCameraTurnsWithItsRotation) {
  ViewCamera camera;
  camera.fovYDegrees = 60;
  camera.position = {0, 10, 0};
  camera.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));  // looking down
  EXPECT_TRUE(AllInView(camera, 9.0f / 16.0f, {{0, 0, 0}}));
  EXPECT_FALSE(AllInView(camera, 9.0f / 16.0f, {{0, 0, 10}}));
}

}  // namespace
