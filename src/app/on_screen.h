// Whether the runner and its heart counter are fully in view, checked on the frame as phones of
// two shapes would draw it (9:16 and the narrow 9:19.5): the headless run counts the frames of
// each level's run in which both are, so a camera or steering change that loses them shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

class GameManager;

namespace lipchain {

struct ViewCamera {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  float fovYDegrees = 60;  // as framed for 9:16; opened up for narrower screens
  float nearPlane = 0.3f;
  float farPlane = 1000;
};

// Every point inside the screen of `aspect` (width / height), `margin` of the half-size in from
// each edge, and in front of the camera.
bool AllInView(const ViewCamera& camera, float aspect, const std::vector<glm::vec3>& points,
               float margin = 0.02f);

// The corners of the box each of them fills: the runner's body, the counter's heart and label.
std::vector<glm::vec3> RunnerCorners(const glm::vec3& feet);
std::vector<glm::vec3> CounterCorners(const glm::vec3& origin, size_t labelChars);

// Whether the runner and its counter are fully in view on a screen of `aspect` this frame;
// nothing while no run is on.
std::optional<bool> RunInView(const GameManager& game, float aspect);

class OnScreenTally {
 public:
  static constexpr std::array<float, 2> kAspects{9.0f / 16.0f, 9.0f / 19.5f};

  // One frame of the run: counted only while the run is on (before the finish).
  void Frame(const GameManager& game);
  // "on screen 9:16 100.0% 9:19.5 100.0%"; 100% when no frame of the run was seen.
  std::string Line() const;
  int Frames() const { return frames_; }

 private:
  int frames_ = 0;
  std::array<int, 2> inView_{0, 0};
};

}  // namespace lipchain
