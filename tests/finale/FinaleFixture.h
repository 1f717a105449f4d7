// The chain fixture with what the finales reach through the flow controller: the result screen
// (its win and fail hand-overs record what they were given), the companion with its animator,
// a camera rig three levels deep, and helpers to run game seconds and to catch the moment of
// the win hand-over.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../chain/ChainFixture.h"
#include "chain/FinaleReport.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "runner/CameraManager.h"
#include "runner/SmallPlayer.h"
#include "ui/PlayUI.h"

class FinaleFixture : public ChainFixture {
 protected:
  FinaleFixture() {
    FinaleReport::Reset();
    G::LevelNum = 1;
    BuildFinaleScene();
  }
  ~FinaleFixture() override { G::LevelNum = 0; }

  void ResetFinale() {
    Reset();
    FinaleReport::Reset();
    BuildFinaleScene();
  }

  void BuildFinaleScene() {
    ui = engine().CreateObject("HUD")->AddComponent<PlayUI>();
    gm->playUI = ui;
    lp::SceneObject* companionObject = engine().CreateObject("Companion");
    companion = companionObject->AddComponent<SmallPlayer>();
    companionAni = companionObject->AddComponent<lp::Animator>();
    companion->InitSmallPlayer();
    gm->smallplayer = companion;
    elastic = engine().CreateObject("CameraElastic");
    cameraRoot = engine().CreateObject("CameraSpace", &elastic->GetTransform());
    cameraRoot->GetTransform().SetLocalPosition({0, 9, -11});
    lp::SceneObject* parent = engine().CreateObject("CameraParent", &cameraRoot->GetTransform());
    rig = engine().CreateObject("Camera", &parent->GetTransform())->AddComponent<CameraManager>();
    rig->taget = &runner->Owner();
    gm->cameramanager = rig;
  }

  lp::SceneObject* Point(const std::string& name, glm::vec3 at) {
    lp::SceneObject* o = engine().CreateObject(name);
    o->GetTransform().SetPosition(at);
    return o;
  }

  // Runs frames until `seconds` of game time have passed since `from`.
  void RunUntil(double from, double seconds) {
    while (engine().Now() - from < seconds - 1e-6) Step();
  }
  // Runs until the win hand-over (at most `limit` seconds); its game time, or -1.
  double RunToHandOver(double limit) {
    const double start = engine().Now();
    while (!FinaleReport::Current().handedOver && engine().Now() - start < limit) Step();
    return FinaleReport::Current().handedOver ? FinaleReport::Current().at - start : -1;
  }

  PlayUI* ui = nullptr;
  SmallPlayer* companion = nullptr;
  lp::Animator* companionAni = nullptr;
  lp::SceneObject* elastic = nullptr;
  lp::SceneObject* cameraRoot = nullptr;
  CameraManager* rig = nullptr;
};
