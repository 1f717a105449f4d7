// The end girl of the staged finales as a character in the runner's style: a flared dress, legs
// and shoes, arms (the right one held out to the hold point), a round head with eyes, pupils, a
// mouth and rosy cheeks, and hair with a fringe and two bunches. Built in code from the
// primitives, one mesh per material, in the figure's own space (facing +z, feet at y = 0).
#pragma once

#include <glm/vec3.hpp>

#include "platform/mesh.h"
#include "platform/scene_object.h"

struct EndGirlMeshes {
  lp::MeshData dress, skin, hair, eyes, pupils, mouth, shoes, cheeks;
};

// `hand`: where the right hand reaches, in the figure's space.
EndGirlMeshes BuildEndGirl(const glm::vec3& hand);

// Replaces the simple figure under `figure` (its "Body", "Head", "Hair", "EyeL", "EyeR", "Mouth"
// and "ArmR", whose materials it takes over) with the built character; the hold point and
// everything else stay. A figure missing one of those parts is left as it is, with a log line.
void DressEndGirl(lp::SceneObject& figure);
