#pragma once

// Internal to somnia_physics: input checks that throw PhysicsError with a readable message.

#include "platform/physics/physics_types.h"

namespace somnia::physics {

bool finite(glm::vec3 v);
bool finite(glm::quat q);
void checkVector(glm::vec3 v, const char* what);
glm::quat checkedRotation(glm::quat q, const char* what);  // normalised

}  // namespace somnia::physics
