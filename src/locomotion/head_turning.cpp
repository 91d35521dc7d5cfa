/*
 * Measures where the head points relative to a body or vehicle and turns that into animator flags,
 * a rotation or a sideways shift. The two player classes pass the head rotation through turnFor()
 * in each physics step, act on the result and then place the rig. The vehicle class works from the
 * head's roll in lateUpdate() instead.
 */
#include "locomotion/head_turning.h"

#include <cmath>

#include "platform/animation/components/animator_component.h"

namespace somnia {

// Yaw is compared on a 0 to 360 scale, so left turns lie near the top: with `angleTHmin` 30, 320
// is below 330 and gives Left, while 340 gives None.
RotatingPlayer::Turn RotatingPlayer::turnFor(const Quat& h) {
  const float y = eulerFromQuat(h * glm::inverse(player->transform().rotation())).y;
  relYangle = y;
  if (y < 180 && y > angleTHmax) return Turn::Right;
  if (y > 180 && y < 360 - angleTHmin) return Turn::Left;
  return Turn::None;
}

void RotatingPlayer::signal(Turn turn) {
  Animator& animator = *animPlayer;
  if (turn == Turn::Left) {
    animator.setBool("turnLeft", true);
    animator.setBool("turnRight", false);
  } else {
    // None also lands here and clears both flags.
    animator.setBool("turnRight", turn == Turn::Right);
    animator.setBool("turnLeft", false);
  }
}

void RotatingPlayer::fixedUpdate() {
  const Transform& headTransform = head->transform();
  signal(turnFor(headTransform.rotation()));
  cardB->transform().setPosition(glm::mix(headTransform.position(), referenceFollower->transform().position(), 0.8f));
}

void RotatingPlayerV2::fixedUpdate() {
  Quat h = head->transform().rotation();
  if (invertDirectionAxis) h = h * angleAxis(180, axis::up);
  const Turn turn = turnFor(h);
  if (hasAnimWithMovement) {
    signal(turn);
  } else if (turn != Turn::None) {
    const float degrees = turn == Turn::Right ? rotSpeed : -rotSpeed;
    transform().setRotation(transform().rotation() * angleAxis(degrees, axis::up));
  }
  cardB->transform().setPosition(referenceFollower->transform().position());
}

void LeftRigthHeadMovement::lateUpdate() {
  const Quat headRotation = cardboardHead->transform().rotation();
  Transform& ship = vehicle->transform();
  rotationAngles = eulerFromQuat(glm::inverse(ship.rotation()) * headRotation);
  const float r = rotationAngles.z;
  const bool inLeft = leftAnglesHead[0] < r && r < leftAnglesHead[1];
  if (inLeft || (rightAnglesHead[0] < r && r < rightAnglesHead[1])) {
    const Transform& rail = railReferencePos->transform();
    // Offset from the rail, not from the ship, so shifts do not add up: roll 30 with `dispFactor`
    // 2 gives one unit against `right()`.
    ship.setPosition(rail.position() - rail.right() * (std::sin(r * 3.1415927f / 180.0f) * dispFactor));
  }
  ship.setLocalRotation(rotateShip ? quatFromEuler({0, 0, r}) : Quat(1, 0, 0, 0));
}

}  // namespace somnia
