// Scene fields of the brand gate.
#include "chain/BrandDoor.h"

#include "platform/scene_loader.h"

// Registers BrandDoor as a component with all eight of its public fields; a new field needs its
// own LP_FIELD entry here to be included.
LP_REGISTER_COMPONENT(BrandDoor, LP_FIELD(BrandDoor, brandMaterialBody),
                      LP_FIELD(BrandDoor, brandMaterialCover), LP_FIELD(BrandDoor, RedMaterial),
                      LP_FIELD(BrandDoor, brandmeshBody), LP_FIELD(BrandDoor, brandmeshCover),
                      LP_FIELD(BrandDoor, brandmeshRed), LP_FIELD(BrandDoor, isend),
                      LP_FIELD(BrandDoor, foodType));
