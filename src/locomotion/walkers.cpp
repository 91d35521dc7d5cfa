/*
 * Moves the character controller along the camera's axes. start() finds both, update() decides
 * whether to walk, and walkAlong() turns a local direction into the velocity for simpleMove().
 */
#include "locomotion/walkers.h"

#include "platform/physics/components/character_controller.h"
#include "platform/render/camera.h"

namespace somnia {

void Walker::start() {
  myCC = gameObject().getComponent<CharacterController>();
  Camera* camera = Camera::main(engine());
  vrCamera = camera ? &camera->gameObject() : nullptr;
}

void Walker::walkAlong(const Vec3& localDirection) {
  Vec3 velocity = vrCamera->transform().transformDirection(localDirection) * speed;
  myCC->simpleMove(velocity);
}

void Walker::update() {
  const Input& input = engine().input();
  switch (trigger_) {
    case WalkTrigger::Toggle:
      if (input.getButtonDown("Fire1")) moveForward_ = !moveForward_;
      break;
    case WalkTrigger::Held:
      moveForward_ = input.getButton("Fire1");
      break;
    case WalkTrigger::LookDown: {
      float pitch = vrCamera->transform().eulerAngles().x;
      // Looking up by 10 degrees reads as 350, which the upper bound rejects.
      moveForward_ = pitch >= toggleAngle && pitch < 90;
      break;
    }
  }
  if (moveForward_) walkAlong(axis::forward);
}

void GamepadWalker::update() {
  const Input& input = engine().input();
  // A centred stick still calls simpleMove(), with a zero velocity, so gravity keeps acting.
  walkAlong({input.getAxis("Horizontal"), 0, input.getAxis("Vertical")});
}

}  // namespace somnia
