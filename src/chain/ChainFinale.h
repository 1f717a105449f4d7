// A staged ending the finish hands the chain to: sits on the fourth ancestor of the finish's
// first child, plays its show on a clean finish and its failure on an infected one. Declared
// with the chain so that the finish reaches its finales without knowing them.
#pragma once

#include <string_view>

#include "platform/component.h"
#include "platform/scene_object.h"

class ChainFinale : public lp::Component {
 public:
  virtual std::string_view FinishTag() const = 0;  // the finish child's tag it stages: "end1"
  virtual void endshow(lp::SceneObject* end) = 0;
  virtual void endF() = 0;
};
