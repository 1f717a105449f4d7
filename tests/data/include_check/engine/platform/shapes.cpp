#include "chain/Lip.h"
