/*
 * Shakes an object by adding a sine wave to its resting local position and rotation. Each way of
 * starting fills a Settings and goes through begin, which stops the old routine, restores the rest
 * pose and starts Shake as a coroutine that moves the object once per frame.
 */
#include "effects/camera_shake.h"

#include <cmath>

namespace somnia {

namespace {
constexpr float kFullTurn = 6.2831855f;
}

void Vibration::awake() {
  // Must come before any start, because begin writes the rest pose back to the transform.
  recordRest();
  if (vibrateOnAwake) StartShaking();
}

void Vibration::recordRest() {
  restPosition_ = transform().localPosition();
  restRotation_ = transform().localRotation();
}

void Vibration::StartShaking() {
  begin({startingShakeDistance, startingRotationAmount, shakeSpeed, decreaseMultiplier, numberOfShakes});
}

void Vibration::StartShaking(Vec3 shakeDistance, Vec4 rotationAmount, float speed, float diminish, int numOfShakes) {
  begin({shakeDistance, rotationAmount, speed, diminish, numOfShakes});
}

void Vibration::StartShakingRandom(float minDistance, float maxDistance, float minRotationAmount, float maxRotationAmount) {
  Random& rnd = engine().random();
  Settings s;
  s.distance.x = rnd.range(minDistance, maxDistance);
  s.distance.y = rnd.range(minDistance, maxDistance);
  s.distance.z = rnd.range(minDistance, maxDistance);
  s.rotationAmount.x = rnd.range(minRotationAmount, maxRotationAmount);
  s.rotationAmount.y = rnd.range(minRotationAmount, maxRotationAmount);
  s.rotationAmount.z = rnd.range(minRotationAmount, maxRotationAmount);
  s.rotationAmount.w = 1;
  s.speed = shakeSpeed * rnd.range(0.8f, 1.2f);
  s.multiplier = decreaseMultiplier * rnd.range(0.8f, 1.2f);
  // The upper bound of the integer range is exclusive, so 8 shakes become 6 to 9.
  s.count = numberOfShakes + rnd.range(-2, 2);
  begin(s);
}

void Vibration::begin(const Settings& settings) {
  current_ = settings;
  StopShaking();
  routine_ = startRoutine(Shake(), "Shake");
}

void Vibration::StopShaking() {
  stopRoutine("Shake");
  transform().setLocalPosition(restPosition_);
  transform().setLocalRotation(restRotation_);
}

Routine Vibration::Shake() {
  recordRest();
  double hitTime = engine().time().time;
  float remaining = static_cast<float>(current_.count);
  Vec3 move = current_.distance;
  Vec3 turn{current_.rotationAmount.x, current_.rotationAmount.y, current_.rotationAmount.z};
  for (;;) {
    // A count of zero or less ends at once. shakeContinuous is read every frame, so clearing it
    // later ends the shake once the count is used up.
    if (!(remaining > 0) && !shakeContinuous) {
      transform().setLocalPosition(restPosition_);
      transform().setLocalRotation(restRotation_);
      co_return;
    }
    float s = static_cast<float>(engine().time().time - hitTime) * current_.speed;
    float wave = std::sin(s);
    transform().setLocalPosition(restPosition_ + wave * move);
    Quat now = transform().localRotation();
    transform().setLocalRotation(Quat(now.w, restRotation_.x + wave * turn.x, restRotation_.y + wave * turn.y,
                                      restRotation_.z + wave * turn.z));
    // One shake is a full sine turn: at speed 60 about 0.105 seconds. With a multiplier of 0.5 the
    // amplitudes then go 1, 0.5, 0.25.
    if (s > kFullTurn) {
      hitTime = engine().time().time;
      move *= current_.multiplier;
      turn *= current_.multiplier;
      remaining -= 1;
    }
    co_await nextFrame();
  }
}

void shake::shacker() {
  Vibration* vibration = Obj->getComponent<Vibration>();
  // The object must carry a Vibration itself; a missing one is reported by exception, not skipped.
  if (!vibration) throw MissingReference("Vibration on " + Obj->path());
  vibration->StartShaking();
}

}  // namespace somnia
