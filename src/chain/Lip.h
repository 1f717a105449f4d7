// One lip of the chain. Tagged "lip" it is a member: it trails its target, reacts to waters,
// brand gates and the finish, and carries hearts, a health state and a stack of food pieces.
// Tagged "lipelse" it lies loose on the track and joins the chain when a member touches it.
// Knocked off, it becomes loose again and keeps everything it carries.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "core/FoodType.h"
#include "platform/animation.h"
#include "platform/component.h"
#include "platform/material.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

class ModelList;

class Lip : public lp::Component {
 public:
  // parts of the lip's model
  lp::Weak<lp::SceneObject> bug;  // infection marker, shown while infected
  lp::Weak<lp::SceneObject> cover;
  lp::Weak<lp::SceneObject> foodBody;  // parent of the food stack; its first child is the base
  std::vector<lp::Weak<lp::MeshRenderer>> brand;
  lp::Weak<lp::ParticleSystem> fx;  // played by brand gates and boards
  lp::Weak<lp::MeshFilter> lipbody, lipcover, goodBody, badBody, sugarBody;
  lp::Weak<lp::MeshRenderer> mainRender;  // the body: takes the good water's texture
  lp::Weak<lp::MeshRenderer> badRender;   // the spots: take the infected texture

  // following
  lp::Weak<ModelList> model;         // the chain, set when the lip starts
  lp::Weak<lp::SceneObject> target;  // followed while `startmove`: the member before, or the
                                     // runner's look-at point for the head
  float Trans_Z = 1;                 // held this far further along +z than the target
  float moveSpeed = 12;              // share of the gap closed per second
  float rotateSpeed = 1;
  bool startmove = false;  // follows its target

  // state
  bool cream = false;  // healed by good water; with `isbrandend` a gate adds the cover bonus
  bool isbrandend = false;
  bool isfail = false;      // infected: the finish fails while a member is
  int32_t OneHeartNum = 1;  // this member's hearts, 1 to 10

  // own copies of the materials, swapped in when the look changes
  lp::MaterialPtr tempMaterial;
  lp::MaterialPtr tempBadMaterial;

  // hearts each reaction adds (negative: takes)
  int32_t rednum = 5;    // good water
  int32_t bugnum = -5;   // bad water
  int32_t covernum = 2;  // cover bonus
  int32_t brandnum = 2;  // brand gate

  // engine hooks
  void Start() override;
  void LateUpdate() override;
  void OnTriggerEnter(lp::Collider& other) override;

  // following and joining
  void movelate();
  lp::Routine InitTarget(int32_t i);
  lp::Routine Change_Information();

  // reactions of a member
  void True_Change(lp::Collider& other);
  void True_Red();
  void True_Bug();
  void True_Cover();
  void True_Brand(const std::vector<lp::MaterialPtr>& BrandB,
                  const std::vector<lp::MaterialPtr>& BrandC);
  void GenerateFoodType(lp::Collider& other);
  lp::SceneObject* SwitchFoodType(FoodType foodType);
  void ShangeSugerMesh();

  // hearts
  void HeartNumMath(int32_t num);
  void showFloatheart(lp::SceneObject* pos, const std::string& num);

  // the hop of a knocked-off lip
  void jumpsportClick(lp::SceneObject* start, float height, float time);
  static glm::vec3 Parabola(const glm::vec3& start, const glm::vec3& end, float height, float t);

 private:
  void MemberReaction(lp::Collider& other);
  void DrinkGoodWater(lp::Collider& water);
  void DrinkBadWater();
  void PassGate(lp::Collider& gate);
  void ReachFinish(lp::Collider& finish);
  void Join();
  void ShowBug(bool shown);
};
