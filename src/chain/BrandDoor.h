// A brand gate: which food piece it hands to each member that runs through it, plus the looks
// of the gate. The member side reacts to the gate's "brand" tag.
#pragma once

#include <string>
#include <vector>

#include "core/FoodType.h"
#include "platform/component.h"
#include "platform/material.h"

class BrandDoor : public lp::Component {
 public:
  std::vector<lp::MaterialPtr> brandMaterialBody;
  std::vector<lp::MaterialPtr> brandMaterialCover;
  lp::MaterialPtr RedMaterial;
  std::string brandmeshBody;  // primitive or mesh names of the gate's looks
  std::string brandmeshCover;
  std::string brandmeshRed;
  bool isend = false;
  FoodType foodType = FoodType::BreadBottom;
};
