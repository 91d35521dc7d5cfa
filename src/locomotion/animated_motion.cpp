/*
 * Turns the object first and then moves it along its new forward axis, so each step already
 * follows the same frame's turn.
 */
#include "locomotion/animated_motion.h"

#include "platform/physics/components/character_controller.h"
#include "platform/physics/components/rigidbody.h"

namespace somnia {

void AnimatedMotion::update() {
  const float dt = engine().time().deltaTime;
  Transform& body = transform();
  if (turnSpeed != 0) body.setRotation(body.rotation() * angleAxis(turnSpeed * dt, axis::up));
  if (forwardSpeed == 0) return;
  const Vec3 velocity = body.forward() * forwardSpeed;
  if (auto* controller = gameObject().getComponent<CharacterController>(); controller && controller->enabled()) {
    // Takes the velocity itself, without dt; the branches below multiply by dt because they set a
    // position.
    controller->simpleMove(velocity);
  } else if (auto* rigidbody = gameObject().getComponent<Rigidbody>()) {
    rigidbody->movePosition(body.position() + velocity * dt);
  } else {
    body.setPosition(body.position() + velocity * dt);
  }
}

}  // namespace somnia
