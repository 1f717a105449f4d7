// A small play scene built in code for chain, hazard and runner tests: a flow controller that
// never runs its own scene start (so no level loads), a chain object, a heart counter with a
// label, a runner, the "Red" parent for knocked-off lips, recorded haptics and the game's real
// assets (floating hearts and food templates).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/haptics.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"
#include "runner/Player.h"
#include "support/engine_fixture.h"

class ChainFixture : public lp::test::EngineFixture {
 protected:
  ChainFixture() {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    lp::ClearTemplateCache();
    lp::Haptics::SetBackend(&haptics);
    BuildScene();
  }
  ~ChainFixture() override { lp::Haptics::SetBackend(nullptr); }

  // A fresh engine and scene, for tables of cases that each need an untouched chain.
  void Reset() {
    RestartEngine();
    haptics.events.clear();
    BuildScene();
  }

  void BuildScene() {
    lp::SceneObject* gmObject = engine().CreateObject("GameManager");
    gm = gmObject->AddComponent<GameManager>();
    gm->SetEnabled(false);  // keeps its scene start (save data, track) out of these tests
    gm->SetPhase(GamePhase::Play);
    for (int i = 0; i < 8; ++i) gm->foodObjs.push_back({"food/Bacon"});
    chainObject = engine().CreateObject("Chain");
    model = chainObject->AddComponent<ModelList>();
    gm->model = model;
    lp::SceneObject* signObject = engine().CreateObject("HeartCounter");
    sign = signObject->AddComponent<Sign>();
    label =
        engine().CreateObject("Label", &signObject->GetTransform())->AddComponent<lp::TextMesh>();
    sign->hearttext = label;
    gm->sign = sign;
    lp::SceneObject* runnerObject = engine().CreateObject("Runner");
    runner = runnerObject->AddComponent<Player>();
    runnerTarget = engine().CreateObject("Target", &runnerObject->GetTransform());
    runner->target = runnerTarget;
    gm->player = runner;
    red = engine().CreateObject("Red");
  }

  // A lip with the parts the game's lips have: first child the body, a hidden infection
  // marker, a food stack with its base, a trigger sphere and a rigid body that never falls.
  Lip* MakeLip(const std::string& name, const char* tag, glm::vec3 position,
               lp::Transform* parent = nullptr) {
    lp::SceneObject* o = engine().CreateObject(name, parent);
    o->SetTag(tag);
    o->GetTransform().SetPosition(position);
    auto* body = engine().CreateObject("Body", &o->GetTransform());
    auto* renderer = body->AddComponent<lp::MeshRenderer>();
    renderer->material = std::make_shared<lp::Material>("lip");
    lp::SceneObject* bug = engine().CreateObject("Bug", &o->GetTransform());
    bug->SetActive(false);
    lp::SceneObject* food = engine().CreateObject("Food", &o->GetTransform());
    engine().CreateObject("Base", &food->GetTransform());
    o->AddComponent<lp::SphereCollider>()->isTrigger = true;
    auto* rb = o->AddComponent<lp::Rigidbody>();
    rb->useGravity = false;
    rb->isKinematic = std::string(tag) != G::Tag::LIP;
    Lip* lip = o->AddComponent<Lip>();
    lip->bug = bug;
    lip->foodBody = food;
    lip->mainRender = renderer;
    lip->badRender = renderer;
    return lip;
  }

  // A chain of `count` members "M0".."M<count-1>", spaced 2 units apart along +z (beyond
  // trigger reach of each other), each following the one before; built like a level start.
  std::vector<Lip*> MakeChain(int count) {
    std::vector<Lip*> members;
    for (int i = 0; i < count; ++i) {
      Lip* lip = MakeLip("M" + std::to_string(i), G::Tag::LIP,
                         {0, 0, 2.0f * static_cast<float>(i) + 2}, &chainObject->GetTransform());
      lip->startmove = true;
      lip->target = i == 0 ? runnerTarget : &members.back()->Owner();
      members.push_back(lip);
    }
    model->InitLipList();
    Step();  // lips start (hearts back to 1) before any test acts on them
    return members;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& l : model->liplist) names.push_back(l ? l->Owner().Name() : "<gone>");
    return names;
  }

  // Labels of the floating hearts alive now, oldest first.
  std::vector<std::string> FloatLabels() {
    std::vector<std::string> labels;
    for (lp::SceneObject* root : engine().Roots())
      if (root->Name() == "FloatHeart" && !root->IsDestroyQueued())
        if (auto* text = root->GetComponentInChildren<lp::TextMesh>(true))
          labels.push_back(text->text);
    return labels;
  }

  size_t CountHaptic(lp::HapticEvent e) const {
    return static_cast<size_t>(std::count(haptics.events.begin(), haptics.events.end(), e));
  }

  lp::RecordingHaptics haptics;
  GameManager* gm = nullptr;
  lp::SceneObject* chainObject = nullptr;
  ModelList* model = nullptr;
  Sign* sign = nullptr;
  lp::TextMesh* label = nullptr;
  Player* runner = nullptr;
  lp::SceneObject* runnerTarget = nullptr;
  lp::SceneObject* red = nullptr;
};
