#include "../session.h"
#include "ui/Panel.h"
#include <game/GameManager.h>
