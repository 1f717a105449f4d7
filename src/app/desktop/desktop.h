// The modes that draw: playing in a window, and rendering a frame headless to a PNG.
#pragma once

#include "app/options.h"

namespace lipchain {
int RunWindow(const Options& options);
int RunScreenshot(const Options& options);
}  // namespace lipchain
