// SDL_OpenURL needs SDL 2.0.14; the address was checked by the platform facade already.
#include "app/window/sdl_application.h"

#include <SDL.h>

#include "platform/log.h"

namespace lp::window {

bool SdlApplication::OpenURL(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) {
    Debug::LogError(std::string("SDL_OpenURL failed: ") + SDL_GetError());
    return false;
  }
  return true;
}

void SdlApplication::Quit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace lp::window
