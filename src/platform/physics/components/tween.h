#pragma once
// Straight-line moves of an object's world position over a time, advanced every frame in scaled time.
//
//   Tween::moveTo(player, waypoint + offset, distance / speed);
#include "platform/core/object.h"

namespace somnia {

class Tween {
 public:
  // Moves `object` from where it is now to `target` over `seconds` of scaled time, starting with the
  // next frame; it arrives once that much time has passed. Replaces an earlier move of the object. Zero
  // seconds or less arrive in the next frame. Paused while the object is inactive.
  static void moveTo(GameObject& object, Vec3 target, float seconds);
  static void stop(GameObject& object);  // stays where it is
  static bool isMoving(const GameObject& object);
};

}  // namespace somnia
