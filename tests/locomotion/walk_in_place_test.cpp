// Walking in place from synthetic accelerometer traces, one physics step a frame: stepping, lone dips and
// late rises, the derivative at the threshold, the jump at start, climbing, and the idle crossing times.
#include <cmath>
#include <functional>

#include "locomotion/locomotion_fixture.h"
#include "locomotion/walk_in_place.h"
#include "platform/animation/components/animator_component.h"
#include "platform/physics/components/rigidbody.h"

namespace somnia::testing {
namespace {

constexpr double kPi = 3.14159265358979;

// A vertical reading in g at a time in seconds.
using Trace = std::function<float(double)>;
float atRest(double) { return -1.0f; }
float stepping2Hz(double t) { return -1.0f + 0.45f * static_cast<float>(std::sin(2 * kPi * 2 * t)); }

class WalkInPlaceTest : public LocomotionTest {
 protected:
  WalkInPlaceTest() {
    engine.assets().setRoot(SOMNIA_CONTENT_DIR);
    stepper = &object("Stepper");
    animator = &stepper->addComponent<Animator>();
    animator->controller = engine.assets().load<AnimatorControllerAsset>("anim/player/player.controller.yaml");
  }
  template <class F = WalkingFilter>
  F& filter(const char* type = "WalkingFilter") {
    auto& f = add<F>(*stepper, type);
    f.debugAccelerationOn = false;
    f.animPlayer = animator;
    return f;
  }
  // Plays `seconds` of the trace, the reading of each step given before it; counts the steps that walked and
  // the jumps that started.
  struct Played {
    int walkingSteps = 0;
    int jumps = 0;
  };
  Played play(const Trace& trace, float seconds, const WalkingFilter& f) {
    Played p;
    bool wasJumping = f.jumping;
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
      acceleration = {0, trace(engine.time().fixedTime), 0};
      feed();
      steps(1);
      p.walkingSteps += f.walking();
      p.jumps += f.jumping && !wasJumping;
      wasJumping = f.jumping;
    }
    return p;
  }
  // The fixed step of a frame runs before the frame's input, so the reading goes straight to the device state.
  void feed() { engine.input().setAcceleration(acceleration); }

  GameObject* stepper;
  Animator* animator;
};

TEST_F(WalkInPlaceTest, SteppingAt2HzWalksAndTheAnimatorShowsIt) {
  WalkingFilter& f = filter();
  play(atRest, 1.0f, f);
  EXPECT_FALSE(animator->getBool("Walking"));
  Played p = play(stepping2Hz, 2.0f, f);
  EXPECT_GT(p.walkingSteps, 80);
  EXPECT_TRUE(f.walking());
  EXPECT_TRUE(animator->getBool("Walking"));
  EXPECT_TRUE(animator->currentStateInfo().isName("Walk"));
  EXPECT_LT(f.Dacc, f.derivativeThreshold);
  EXPECT_EQ(p.jumps, 0) << "the bob stays far below the jump rate";
  play(atRest, 1.6f, f);
  EXPECT_FALSE(f.walking()) << "standing still, both crossings expire";
  EXPECT_FALSE(animator->getBool("Walking"));
}

TEST_F(WalkInPlaceTest, ThePlayersWalkStateMovesTheBodyForward) {
  stepper->addComponent("AnimatedMotion");
  WalkingFilter& f = filter();
  play(atRest, 1.0f, f);
  const Vec3 from = stepper->transform().position();
  play(stepping2Hz, 2.0f, f);
  EXPECT_TRUE(animator->currentStateInfo().isName("Walk"));
  EXPECT_GT(stepper->transform().position().z - from.z, 1.2f) << "1.2 m/s once walking";
  play(atRest, 2.0f, f);
  const Vec3 stopped = stepper->transform().position();
  play(atRest, 0.5f, f);
  EXPECT_EQ(stepper->transform().position(), stopped) << "the Idle state holds still";
}

// One dip below the low limit (0.1 s at -1.4 g) and one rise above the high limit, at given times.
struct PairCase {
  const char* name;
  double dipAt;
  double riseAt;  // negative: none
  bool walks;
};

class CrossingPairs : public WalkInPlaceTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(CrossingPairs, OnlyCrossingsWithinTheWindowWalk) {
  const PairCase c = GetParam();
  WalkingFilter& f = filter();
  auto trace = [&](double t) {
    if (t >= c.dipAt && t < c.dipAt + 0.1) return -1.4f;
    if (c.riseAt >= 0 && t >= c.riseAt && t < c.riseAt + 0.1) return -0.6f;
    return -1.0f;
  };
  Played p = play(trace, 5.0f, f);
  EXPECT_EQ(p.walkingSteps > 0, c.walks);
}

INSTANTIATE_TEST_SUITE_P(WalkInPlace, CrossingPairs,
                         ::testing::Values(PairCase{"ALoneDip", 1.0, -1, false},
                                           PairCase{"ARiseASecondAfterTheDip", 1.0, 2.0, true},
                                           PairCase{"ARiseBeforeTheDip", 2.0, 1.0, true},
                                           PairCase{"ARise1Point6SecondsAfterTheDip", 1.0, 2.7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A square wave of +-0.4 g about -1 g that changes at every sample of the derivative: each sample reads
// exactly 0.8 g over the sample time. With the threshold at that rate, the motion neither walks nor jumps.
TEST_F(WalkInPlaceTest, ADerivativeExactlyAtTheThresholdNeitherWalksNorJumps) {
  float sampleTime = 0;
  for (int i = 0; i < 3; ++i) sampleTime += 0.02f;
  const float rate = std::fabs((-1.4f - (-0.6f)) / sampleTime);
  struct Case {
    float threshold;
    bool walks, jumps;
  };
  for (Case c : {Case{rate, false, false}, Case{rate * 1.01f, true, false}, Case{rate * 0.99f, false, true}}) {
    SCOPED_TRACE(c.threshold);
    GameObject& o = object("Square");
    o.addComponent<Animator>().controller = animator->controller;
    auto& f = static_cast<WalkingFilter&>(o.addComponent("WalkingFilter"));
    f.animPlayer = o.getComponent<Animator>();
    f.derivativeThreshold = c.threshold;
    bool walked = false, jumped = false;
    for (int i = 0; i < 60; ++i) {
      f.debugAcc = (i / 3) % 2 == 0 ? 0.6f : 1.4f;  // the reading is -debugAcc
      steps(1);
      if (i < 5) continue;  // the first sample compares with 0; from the second on, each reads the full rate
      walked = walked || f.walking();
      jumped = jumped || f.jumping;
    }
    EXPECT_EQ(walked, c.walks);
    EXPECT_EQ(jumped, c.jumps);
    o.destroy();
    steps(1);
  }
}

TEST_F(WalkInPlaceTest, TheFirstSampleAtRestJumpsOnceForTimeJump) {
  WalkingFilter& f = filter();
  play(atRest, 0.1f, f);
  EXPECT_TRUE(f.jumping) << "the first sample compares -1 g with 0";
  EXPECT_NEAR(f.Dacc, 1.0f / 0.06f, 0.01f);
  EXPECT_TRUE(animator->getBool("JumpOnce"));
  Played p = play(atRest, 0.55f, f);
  EXPECT_TRUE(f.jumping);
  p = play(atRest, 0.2f, f);
  EXPECT_FALSE(f.jumping);
  EXPECT_FALSE(animator->getBool("JumpOnce"));
  EXPECT_TRUE(animator->getBool("OnGround"));
  EXPECT_EQ(play(atRest, 3.0f, f).jumps, 0);
}

TEST_F(WalkInPlaceTest, TheDebugReadingIsTheNegatedDebugAccAndZeroNeverWalks) {
  WalkingFilter& f = add<WalkingFilter>(*stepper, "WalkingFilter");  // debugAccelerationOn stays on
  f.animPlayer = animator;
  Played p = play(stepping2Hz, 3.0f, f);
  EXPECT_EQ(p.walkingSteps, 0) << "the accelerometer is ignored; 0 g lies above the high limit only";
  EXPECT_FLOAT_EQ(f.upCrossingTime(), static_cast<float>(engine.time().fixedTime - kStep));
  EXPECT_FLOAT_EQ(f.lowCrossingTime(), WalkingFilter::kIdleLowTime);
}

class WalkInPlaceV2Test : public WalkInPlaceTest {
 protected:
  WalkInPlaceV2Test() {
    stepper->transform().setPosition({5, 0.05f, 5});  // clear of the player's controller
    body = &stepper->addComponent<Rigidbody>();
    body->mass = 70;
    auto& box = stepper->addComponent<BoxCollider>();
    box.center = {0, 0.9f, 0};
    box.size = {0.5f, 1.8f, 0.5f};
  }
  WalkingFilterV2& filterV2() {
    auto& f = filter<WalkingFilterV2>("WalkingFilter_V2");
    f.head = camera;
    f.speedFactor = 0.005f;
    f.walkMinTime = 0.5f;
    return f;
  }
  Rigidbody* body;
};

TEST_F(WalkInPlaceV2Test, SteppingMovesTheBodyAlongTheHeadAndDrivesItsOwnParameter) {
  WalkingFilterV2& f = filterV2();
  head = {0, 90, 0};
  steps(1);
  play(atRest, 1.0f, f);
  const Vec3 from = stepper->transform().position();
  Played p = play(stepping2Hz, 2.0f, f);
  const Vec3 moved = stepper->transform().position() - from;
  EXPECT_GT(p.walkingSteps, 60);
  EXPECT_GT(moved.x, 0.5f) << "along the head's view, to the right";
  EXPECT_NEAR(moved.z, 0.0f, 0.05f);
  EXPECT_TRUE(animator->getBool("crawl"));
  EXPECT_FALSE(animator->getBool("Walking"));
  EXPECT_TRUE(body->useGravity);
}

TEST_F(WalkInPlaceV2Test, ClimbingSwitchesGravityOffUntilTheFirstWalkingStepAfterIt) {
  WalkingFilterV2& f = filterV2();
  f.isClimbing = true;
  play(atRest, 1.0f, f);
  EXPECT_TRUE(body->useGravity) << "nothing changes before the first step";
  const float y = stepper->transform().position().y;
  play(stepping2Hz, 1.0f, f);
  EXPECT_FALSE(body->useGravity);
  EXPECT_GT(stepper->transform().position().y, y + 0.2f) << "straight up its own axis";
  play(atRest, 1.0f, f);
  f.isClimbing = false;
  play(atRest, 1.0f, f);
  EXPECT_FALSE(body->useGravity) << "standing still keeps gravity off";
  play(stepping2Hz, 0.5f, f);
  EXPECT_TRUE(body->useGravity);
}

TEST_F(WalkInPlaceV2Test, WithoutAnimationTheAnimatorIsNeverTouchedAndJumpsStillCount) {
  WalkingFilterV2& f = filterV2();
  f.hasAnimation = false;
  f.animPlayer = nullptr;
  Played p = play(atRest, 0.2f, f);
  EXPECT_EQ(p.jumps, 1);
  play(stepping2Hz, 1.0f, f);
  EXPECT_TRUE(f.walking());
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
  play(atRest, 1.0f, f);
  EXPECT_FALSE(f.jumping);
}

TEST_F(WalkInPlaceV2Test, WithoutItsAnimatorTheStepIsLoggedAndSkipped) {
  WalkingFilterV2& f = filterV2();
  f.animPlayer = nullptr;
  play(atRest, 0.1f, f);
  EXPECT_TRUE(capture.contains("Missing reference in WalkingFilter_V2.fixedUpdate of \"Stepper\""));
}

// The idle crossing times on the physics clock: near 500 s a fresh rise would lie within the window of the
// idle dip, near 1000 s a fresh dip within that of the idle rise. Neither walks. Limits set upside down put
// a rise and a dip in one step; the distance a step moves stays bounded.
struct ClockCase {
  const char* name;
  double clock;  // seconds of physics time when the filter starts
  float reading;
  float lowerLimit, upperLimit;
  bool walks;
};

class IdleTimes : public WalkInPlaceV2Test, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(IdleTimes, IdleCrossingsNeverPairAndAStepStaysBounded) {
  const ClockCase c = GetParam();
  Time& time = engine.time();
  time.time = time.fixedTime = c.clock;
  WalkingFilterV2& f = filterV2();
  f.lowerLiM = c.lowerLimit;
  f.upperLiM = c.upperLimit;
  f.walkMinTime = 1.5f;
  play([&](double) { return c.reading; }, 0.5f, f);  // past the jump of the first sample
  const Vec3 from = stepper->transform().position();
  Played p = play([&](double) { return c.reading; }, 3.0f, f);
  EXPECT_EQ(p.walkingSteps > 0, c.walks);
  const float moved = glm::length(stepper->transform().position() - from);
  EXPECT_TRUE(std::isfinite(moved));
  // 0.005 units per step for each step of gap below half a physics step: at most 0.5 units a step.
  EXPECT_LE(moved, 150 * 0.5f + 1.0f);
}

INSTANTIATE_TEST_SUITE_P(WalkInPlace, IdleTimes,
                         ::testing::Values(ClockCase{"RisingNear500s", 499, -0.5f, -1.3f, -0.7f, false},
                                           ClockCase{"DippingNear1000s", 999, -1.5f, -1.3f, -0.7f, false},
                                           ClockCase{"RisingNear1000s", 999, -0.5f, -1.3f, -0.7f, false},
                                           ClockCase{"LimitsUpsideDown", 10, -1.0f, -0.5f, -1.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace somnia::testing
