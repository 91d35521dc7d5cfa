/*
 * Forwards each tween request to the physics module of the object's engine, which holds the
 * running tweens.
 */
#include "platform/physics/components/tween.h"

#include "platform/physics/components/physics_module.h"

namespace somnia {

void Tween::moveTo(GameObject& object, Vec3 target, float seconds) {
  PhysicsModule::of(object.engine()).moveTo(object, target, seconds);
}

void Tween::stop(GameObject& object) { PhysicsModule::of(object.engine()).stopTween(object); }

bool Tween::isMoving(const GameObject& object) {
  // A scene without an engine has no tweens to ask about, so the answer is false.
  return object.scene().engine() && PhysicsModule::of(*object.scene().engine()).tweening(object);
}

}  // namespace somnia
