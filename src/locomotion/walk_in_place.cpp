/*
 * Turns one acceleration reading per physics step into standing, walking or jumping. fixedUpdate()
 * samples the rate of change, updates the two crossing times and then decides. The derived class
 * changes only the reactions, through move(), setWalkingParameter() and showJump(). start() has to
 * run first, as it fetches the rigid body that move() pushes there.
 */
#include "locomotion/walk_in_place.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/components/animator_component.h"
#include "platform/physics/components/rigidbody.h"

namespace somnia {

void WalkingFilter::start() {
  upTime_ = kIdleUpTime;
  lowTime_ = kIdleLowTime;
  upIdle_ = lowIdle_ = true;
  sampleTime_ = 0;
  body_ = gameObject().getComponent<Rigidbody>();
}

void WalkingFilter::fixedUpdate() {
  const Time& time = engine().time();
  const float t = static_cast<float>(time.fixedTime);
  reading_ = debugAccelerationOn ? -debugAcc : engine().input().acceleration().y;

  // The rate is held between samples: with steps of 0.02 s and `deltaDerivative` 0.05 every third
  // step refreshes it, and a change of 1.2 over 0.06 s gives 20.
  sampleTime_ += time.fixedDeltaTime;
  if (sampleTime_ > deltaDerivative) {
    Dacc = std::fabs((reading_ - previousSample_) / sampleTime_);
    previousSample_ = reading_;
    sampleTime_ = 0;
  }

  // The time is renewed on each step beyond the limit, so it marks the latest such step, not the
  // first.
  if (reading_ > upperLiM) {
    upTime_ = t;
    upIdle_ = false;
  } else if (t - upTime_ > walkMinTime) {
    upTime_ = kIdleUpTime;
    upIdle_ = true;
  }
  if (reading_ < lowerLiM) {
    lowTime_ = t;
    lowIdle_ = false;
  } else if (t - lowTime_ > walkMinTime) {
    lowTime_ = kIdleLowTime;
    lowIdle_ = true;
  }

  // A gap of 0.5 s passes 2 to move(), which at the default `speedFactor` is 0.5 units in this
  // step.
  const float gap = std::fabs(upTime_ - lowTime_);
  walking_ = !upIdle_ && !lowIdle_ && gap < walkMinTime && Dacc < derivativeThreshold;
  if (walking_) {
    // Two real crossings lie at least a physics step apart; the floor only matters for limits set upside
    // down, where a rise and a dip can fall in the same step.
    move(1.0f / std::max(gap, 0.5f * time.fixedDeltaTime));
  } else {
    setWalkingParameter(false);
  }

  // `jumping` holds back a second jump until stopJump() clears it.
  if (Dacc > derivativeThreshold && !jumping) {
    jump();
    jumping = true;
    showJump(true);
  }
}

void WalkingFilter::move(float) { setWalkingParameter(true); }

void WalkingFilter::jump() { invoke("stopJump", timeJump); }

void WalkingFilter::stopJump() {
  jumping = false;
  showJump(false);
}

void WalkingFilter::setWalkingParameter(bool on) { animPlayer->setBool("Walking", on); }

void WalkingFilter::showJump(bool started) {
  animPlayer->setBool("JumpOnce", started);
  if (!started) animPlayer->setBool("OnGround", true);
}

void WalkingFilterV2::move(float v) {
  if (!hasAnimMovement) {
    Rigidbody& body = *body_;
    const Vec3 position = transform().position();
    // Gravity changes only on walking steps, so it stays off while a climber pauses.
    if (isClimbing) {
      body.useGravity = false;
      body.movePosition(position + transform().up() * (v * speedFactor));
    } else {
      body.movePosition(position + head->transform().forward() * (v * speedFactor));
      body.useGravity = true;
    }
  }
  if (hasAnimation) animPlayer->setBool(AnimaTionMOVName, true);
}

void WalkingFilterV2::setWalkingParameter(bool on) {
  if (hasAnimation) animPlayer->setBool(AnimaTionMOVName, on);
}

void WalkingFilterV2::showJump(bool started) {
  if (hasAnimation) WalkingFilter::showJump(started);
}

}  // namespace somnia
