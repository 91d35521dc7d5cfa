#pragma once
// Walking in place: the vertical axis of the phone's accelerometer, read once per physics step, tells
// stepping from standing and from jumping.
//
// A step pair is a rise above `upperLiM` and a dip below `lowerLiM` within `walkMinTime` of each other while
// the sampled rate of change stays below `derivativeThreshold`; a rate above it starts a jump that ends
// `timeJump` seconds later. WalkingFilter only drives the animator ("Walking", "JumpOnce", "OnGround");
// WalkingFilter_V2 drives the boolean named `AnimaTionMOVName` and moves its rigid body `speedFactor` / gap
// units per physics step along the head's view (or up its own axis, with gravity off, while climbing).
//
// Idle crossings. A crossing that has expired (or never happened) reads as its idle time, 1000 s for the
// rise and 500 s for the dip, as scenes and state dumps know them; but an idle crossing never pairs with
// anything, whatever the physics clock reads, and the gap is never taken as less than one physics step, so a
// step cannot be faster than 1 / fixed step. Away from 500 s and 1000 s of physics time, and with the low
// limit below the high one, both rules change nothing.
#include <string>

#include "platform/animation/components/animator_component.h"
#include "platform/core/registry.h"

namespace somnia {

class Rigidbody;

class WalkingFilter : public Component {
 public:
  static constexpr float kIdleUpTime = 1000;
  static constexpr float kIdleLowTime = 500;

  bool debugAccelerationOn = true;
  float debugAcc = 0;  // g, sign inverted
  Ref<Animator> animPlayer;
  float lowerLiM = -1.3f;
  float upperLiM = -0.7f;
  float walkMinTime = 1.5f;
  float deltaDerivative = 0.05f;
  float derivativeThreshold = 15;
  float timeJump = 0.7f;

  // Read-outs.
  float Dacc = 0;
  bool jumping = false;

  float upCrossingTime() const { return upTime_; }
  float lowCrossingTime() const { return lowTime_; }
  bool walking() const { return walking_; }

  void start() override;
  void fixedUpdate() override;
  virtual void move(float v);
  void jump();
  void stopJump();

  static void describe(TypeBuilder<WalkingFilter>& t) { describeCommon(t); }

 protected:
  template <class T>
  static void describeCommon(TypeBuilder<T>& t) {
    t.field("debugAccelerationOn", &T::debugAccelerationOn)
        .field("debugAcc", &T::debugAcc)
        .field("animPlayer", &T::animPlayer)
        .field("lowerLiM", &T::lowerLiM)
        .field("upperLiM", &T::upperLiM)
        .field("walkMinTime", &T::walkMinTime)
        .field("deltaDerivative", &T::deltaDerivative)
        .field("derivativeThreshold", &T::derivativeThreshold)
        .field("timeJump", &T::timeJump)
        .field("Dacc", &T::Dacc)
        .field("jumping", &T::jumping)
        .message("stopJump", &T::stopJump);
  }
  virtual void setWalkingParameter(bool on);  // the "not walking" branch of each step
  virtual void showJump(bool started);  // started: "JumpOnce" on; ended: "JumpOnce" off, "OnGround" on
  Ref<Rigidbody> body_;

 private:
  float reading_ = 0;
  float previousSample_ = 0;
  float sampleTime_ = 0;
  float upTime_ = kIdleUpTime, lowTime_ = kIdleLowTime;
  bool upIdle_ = true, lowIdle_ = true;
  bool walking_ = false;
};

class WalkingFilterV2 : public WalkingFilter {
 public:
  float speedFactor = 0.25f;
  ObjectRef head;
  std::string AnimaTionMOVName = "crawl";
  bool hasAnimation = true;
  bool hasAnimMovement = false;
  bool isClimbing = false;

  void move(float v) override;

  static void describe(TypeBuilder<WalkingFilterV2>& t) {
    describeCommon(t);
    t.field("speedFactor", &WalkingFilterV2::speedFactor)
        .field("head", &WalkingFilterV2::head)
        .field("AnimaTionMOVName", &WalkingFilterV2::AnimaTionMOVName)
        .field("hasAnimation", &WalkingFilterV2::hasAnimation)
        .field("hasAnimMovement", &WalkingFilterV2::hasAnimMovement)
        .field("isClimbing", &WalkingFilterV2::isClimbing);
  }

 protected:
  void setWalkingParameter(bool on) override;
  void showJump(bool started) override;
};

}  // namespace somnia
