// The desktop's Application backend: web pages open in the system's browser through SDL, which
// hands the address to the desktop's opener directly (no shell sees it).
#pragma once

#include <string>

#include "platform/application.h"

namespace lp::window {

class SdlApplication final : public ApplicationBackend {
 public:
  bool OpenURL(const std::string& url) override;
  void Quit() override;
};

}  // namespace lp::window
