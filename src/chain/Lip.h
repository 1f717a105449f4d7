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
  lp::Weak<lp::SceneObject> bug;  // infection marker
  lp::Weak<lp::SceneObject> cover;
  lp::Weak<lp::SceneObject> foodBody;  // parent of the food stack; its first child is the base
  std::vector<lp::Weak<lp::MeshRenderer>> brand;
  lp::Weak<ModelList> model;
  lp::Weak<lp::SceneObject> target;
  float Trans_Z = 1;
  float moveSpeed = 12;
  float rotateSpeed = 1;
  bool cream = false;
  bool isbrandend = false;
  bool startmove = false;
  bool isfail = false;
  int32_t OneHeartNum = 1;
  lp::Weak<lp::ParticleSystem> fx;
  lp::Weak<lp::MeshFilter> lipbody, lipcover, goodBody, badBody, sugarBody;
  lp::Weak<lp::MeshRenderer> mainRender;
  lp::Weak<lp::MeshRenderer> badRender;
  lp::MaterialPtr tempMaterial;
  lp::MaterialPtr tempBadMaterial;
  int32_t rednum = 5;
  int32_t bugnum = -5;
  int32_t covernum = 2;
  int32_t brandnum = 2;

  void Start() override;
  void LateUpdate() override;
  void OnTriggerEnter(lp::Collider& other) override;

  void movelate();
  void jumpsportClick(lp::SceneObject* start, float height, float time);
  lp::Routine InitTarget(int32_t i);
  lp::Routine Change_Information();
  void True_Change(lp::Collider& other);
  void True_Red();
  void True_Bug();
  void True_Cover();
  void True_Brand(const std::vector<lp::MaterialPtr>& BrandB,
                  const std::vector<lp::MaterialPtr>& BrandC);
  void GenerateFoodType(lp::Collider& other);
  lp::SceneObject* SwitchFoodType(FoodType foodType);
  void HeartNumMath(int32_t num);
  void showFloatheart(lp::SceneObject* pos, const std::string& num);
  void ShangeSugerMesh();
  static glm::vec3 Parabola(const glm::vec3& start, const glm::vec3& end, float height, float t);

 private:
  void MemberReaction(lp::Collider& other);
  void Join();
  void ShowBug(bool shown);
};
