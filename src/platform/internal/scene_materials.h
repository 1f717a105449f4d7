// Named materials read from assets/materials/, shared by every field that names them.
#pragma once

#include <map>
#include <string>

#include "platform/material.h"

namespace lp {

std::map<std::string, MaterialPtr, std::less<>>& SharedMaterials();

}  // namespace lp
