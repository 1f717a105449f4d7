// The window's pointer events between the game and the test ad service's screens. While a screen
// is up the game sees no input, and only a press that went down on the screen may act on it: a
// steering finger still down when an ad appears must not count as a click on the ad when it
// lifts (a real network treats such clicks as invalid traffic).
#pragma once

#include <set>

#include <glm/vec2.hpp>

namespace lp {
class Engine;
}

namespace lipchain {

class TestAdService;

class AdInputRouter {
 public:
  // `ads` may be null (no ad service): every event goes to the game.
  AdInputRouter(lp::Engine& engine, TestAdService* ads) : engine_(engine), ads_(ads) {}

  // Finger ids as the window gives them; the mouse is finger -1.
  void Down(int finger, glm::vec2 p);
  void Move(int finger, glm::vec2 p);
  void Up(int finger, glm::vec2 p);
  void Cancel(int finger);

 private:
  bool ScreenUp() const;
  void EndGamePress(int finger);

  lp::Engine& engine_;
  TestAdService* ads_;
  std::set<int> screenPresses_;  // presses that went down on a screen, until they lift
};

}  // namespace lipchain
