// The address has been checked by Application::OpenURL (https only, no blanks or control
// characters). The new tab gets no handle back to the game's page.
#include "app/web/web_application.h"

#include <emscripten.h>

#include "platform/log.h"

namespace {
// clang-format off
EM_JS(bool, lp_open_tab, (const char* url), {
  try {
    // The game handles a tap in the frame after it, still within the browser's grace time for
    // opening a tab from a gesture.
    // (With "noopener" the browser would hide whether a pop-up blocker stopped it.)
    const tab = window.open(UTF8ToString(url), '_blank');
    if (!tab) return false;
    tab.opener = null;
    return true;
  } catch (e) {
    return false;
  }
});
// clang-format on
}  // namespace

bool WebApplication::OpenURL(const std::string& url) {
  if (lp_open_tab(url.c_str())) return true;
  lp::Debug::LogWarning("application: the browser did not open '" + url.substr(0, 200) + "'");
  return false;
}

void WebApplication::Quit() {
  lp::Debug::Log("application: a web page stays open; the player closes the tab");
}
