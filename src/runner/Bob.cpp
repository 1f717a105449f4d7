/*
 * Start stores the resting local height; Update recomputes y from it each frame, leaving x and z
 * alone, so hops never accumulate.
 */
#include "runner/Bob.h"

#include <cmath>
#include <numbers>

#include "core/GameFlow.h"
#include "platform/game_time.h"
#include "platform/scene_loader.h"

void Bob::Start() { baseY_ = GetTransform().LocalPosition().y; }

void Bob::Update() {
  const bool running = GameFlow::InPhase(GamePhase::Play);
  glm::vec3 p = GetTransform().LocalPosition();
  const auto t = static_cast<float>(lp::Time::Now()) + phase;
  // One hop lasts 1 / rate seconds, about 0.38 at 2.6.
  p.y =
      baseY_ + (running ? height * std::abs(std::sin(std::numbers::pi_v<float> * rate * t)) : 0.0f);
  GetTransform().SetLocalPosition(p);
}

LP_REGISTER_COMPONENT(Bob, LP_FIELD(Bob, height), LP_FIELD(Bob, rate), LP_FIELD(Bob, phase));
