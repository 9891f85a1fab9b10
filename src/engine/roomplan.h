#pragma once
// The room a player update needs, as the player's file system allocates it.
#include "engine/updateplan.h"

namespace engine {

// Fills in the plan's room fields and each copy's `fits`.
void planRoom(UpdatePlan &plan);

} // namespace engine
