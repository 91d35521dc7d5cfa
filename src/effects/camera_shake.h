#pragma once
// Camera shake: a decaying sine on an object's local position and rotation, and the two trigger
// components that start it on another object.
#include "platform/core/registry.h"

namespace somnia {

// Put on the object to shake (the camera or one of its parents). Every start first puts the object back
// where it rests, so starts never stack; a shake that ends by itself snaps back to the rest pose too.
class Vibration : public Component {
 public:
  bool vibrateOnAwake = true;
  Vec3 startingShakeDistance{0, 0, 0};        // amplitude of the local position offset per axis
  // Amplitude added to x, y, z of the local rotation quaternion, written as four numbers [x, y, z, w] (w unused):
  // an amplitude, not a rotation, so not Euler angles.
  Vec4 startingRotationAmount{0, 0, 0, 0};
  float shakeSpeed = 60;                      // radians per second
  float decreaseMultiplier = 0.5f;            // applied to every amplitude after each shake
  int numberOfShakes = 8;
  bool shakeContinuous = false;               // never ends by itself; only StopShaking restores the pose

  void StartShaking();
  void StartShaking(Vec3 shakeDistance, Vec4 rotationAmount, float speed, float diminish, int numOfShakes);
  void StartShakingRandom(float minDistance, float maxDistance, float minRotationAmount, float maxRotationAmount);
  void StopShaking();
  bool shaking() const { return routine_.running(); }

  void awake() override;

  static void describe(TypeBuilder<Vibration>& t) {
    t.field("vibrateOnAwake", &Vibration::vibrateOnAwake)
        .field("startingShakeDistance", &Vibration::startingShakeDistance)
        .field("startingRotationAmount", &Vibration::startingRotationAmount)
        .field("shakeSpeed", &Vibration::shakeSpeed)
        .field("decreaseMultiplier", &Vibration::decreaseMultiplier)
        .field("numberOfShakes", &Vibration::numberOfShakes)
        .field("shakeContinuous", &Vibration::shakeContinuous)
        .message("StartShaking", [](Vibration& v) { v.StartShaking(); })
        .message("StopShaking", &Vibration::StopShaking);
  }

 private:
  struct Settings {
    Vec3 distance{0, 0, 0};
    Vec4 rotationAmount{0, 0, 0, 0};
    float speed = 60, multiplier = 0.5f;
    int count = 8;
  };
  void begin(const Settings& settings);
  void recordRest();
  Routine Shake();

  Settings current_;
  Vec3 restPosition_{0, 0, 0};
  Quat restRotation_{1, 0, 0, 0};
  RoutineHandle routine_;
};

// Starts the Vibration of `Obj` when it starts (once in its life) and when `shacker` is called.
// Two types so that trigger volumes can address them separately.
class shake : public Component {
 public:
  ObjectRef Obj;
  void shacker();
  void start() override { shacker(); }
  static void describe(TypeBuilder<shake>& t) { t.field("Obj", &shake::Obj).message("shacker", &shake::shacker); }
};

class shake2 : public shake {
 public:
  static void describe(TypeBuilder<shake2>& t) { t.field("Obj", &shake2::Obj).message("shacker", &shake2::shacker); }
};

}  // namespace somnia
