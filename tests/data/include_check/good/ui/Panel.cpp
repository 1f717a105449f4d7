#include <glm/vec3.hpp>
#include <string>
#include "chain/Lip.h"
#include "../chain/Lip.h"
#include "Lip.h"
