// The web's Application backend: pages open in a new tab of the player's browser; a web page
// cannot quit, so Quit() only logs.
#pragma once

#include <string>

#include "platform/application.h"

class WebApplication final : public lp::ApplicationBackend {
 public:
  // False when the browser's pop-up blocker kept the tab from opening.
  bool OpenURL(const std::string& url) override;
  void Quit() override;
};
