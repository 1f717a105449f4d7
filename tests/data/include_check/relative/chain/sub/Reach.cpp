#include "../../game/GameManager.h"
