#include "core/G.h"
