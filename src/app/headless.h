// Headless play: load the play scene, press start, run frames at a fixed 1/60 s and report.
#pragma once

#include <iosfwd>

#include "app/options.h"

namespace lipchain {
int RunHeadless(const Options& options, std::ostream& out);
}
