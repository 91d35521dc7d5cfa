// The walkers and the gamepad walker on a real character controller: ground speeds by pitch, the toggle,
// the held button, the look-down angle, the movement switches, and what a walker without its controller or
// camera does.
#include "platform/core/field_dump.h"
#include "locomotion/locomotion_fixture.h"
#include "locomotion/walkers.h"
#include "triggers/switches.h"

namespace somnia::testing {
namespace {

// Drives the walkers through the same input fields a player would change and measures how far the
// character controller carries the body. Walkers and switches are created by type name, so the
// tests also cover their registration. Input set in a test reaches the engine with the next frame,
// and most tests therefore run a frame or two before they take a starting position. The switch
// tests use the same fixture to check the components that enable, disable or retune the walkers.
class WalkerTest : public LocomotionTest {
 protected:
  Walker& walker(const char* type, GameObject* on = nullptr) { return add<Walker>(on ? *on : *player, type); }
  // Holds the button for one frame. The release is seen only in the next frame, so two calls in a
  // row without a step between them look like one long hold, not two presses.
  void press(const char* button = "Fire1") {
    buttons[button] = true;
    steps(1);
    buttons[button] = false;
  }
};

struct SpeedCase {
  const char* name;
  const char* walker;
  float pitch;  // degrees, positive looks down
  bool fire;
  Vec2 stick;   // Horizontal, Vertical
  float groundSpeed;
};

class WalkerSpeed : public WalkerTest, public ::testing::WithParamInterface<SpeedCase> {};

// Two steps let the pose and input take hold before the start is recorded. One second is then 50
// steps; at 3 m/s each covers 0.06 m, which is also the 2 percent tolerance, so one step more or
// less still passes. For slow or standing cases the tolerance stays at 0.02 m.
TEST_P(WalkerSpeed, GroundSpeedIsSpeedTimesTheCosineOfThePitch) {
  const SpeedCase& c = GetParam();
  walker(c.walker);
  head = {c.pitch, 0, 0};
  buttons["Fire1"] = c.fire;
  axes = {{"Horizontal", c.stick.x}, {"Vertical", c.stick.y}};
  steps(2);
  const Vec3 from = position();
  play(1.0f);
  EXPECT_NEAR(ground(position() - from), c.groundSpeed, 0.02f * std::max(c.groundSpeed, 1.0f));
}

// The expected speeds come from a walker speed of 3: 3 x cos(60) = 1.5 and 3 x cos(30) = 2.598. A
// diagonal stick is not normalised, hence 3 x sqrt(2) = 4.243. The 29 and 30 degree rows fix the
// look-down limit as inclusive, and the centred stick is tried with the button held to show that
// the button does not move that walker.
INSTANTIATE_TEST_SUITE_P(
    Walkers, WalkerSpeed,
    ::testing::Values(SpeedCase{"HeldLevel", "VRAutowalk2", 0, true, {}, 3},
                      SpeedCase{"HeldPitched60", "VRLookWalk2", 60, true, {}, 1.5f},
                      SpeedCase{"HeldLookingUp30", "VRLookWalk2_speed", -30, true, {}, 2.598f},
                      SpeedCase{"HeldButtonUp", "VRLookWalk2", 0, false, {}, 0},
                      SpeedCase{"LookDown29Stands", "VRLookWalk", 29, false, {}, 0},
                      SpeedCase{"LookDown30Walks", "VRLookWalk", 30, false, {}, 2.598f},
                      SpeedCase{"LookDown60Walks", "VRLookWalk", 60, false, {}, 1.5f},
                      SpeedCase{"LookStraightDownStands", "VRLookWalk", 90, false, {}, 0},
                      SpeedCase{"LookAboveTheHorizonStands", "VRLookWalk", -10, false, {}, 0},
                      SpeedCase{"StickForwardAndRight", "VRBluetoothController", 0, false, {1, 1}, 4.243f},
                      SpeedCase{"StickForwardPitched60", "VRBluetoothController", 60, false, {0, 1}, 1.5f},
                      SpeedCase{"StickCentred", "VRBluetoothController", 0, true, {0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkerTest, TheGamepadWalksInTheCameraFrameAndTheStickDoesNotTurnTheBody) {
  walker("VRBluetoothController");
  head = {0, 90, 0};
  axes = {{"Vertical", 1}};
  play(1.0f);
  EXPECT_NEAR(position().x, 3.0f, 0.06f);
  EXPECT_NEAR(position().z, 0.0f, 0.01f);
  EXPECT_EQ(player->transform().rotation(), Quat(1, 0, 0, 0));
}

TEST_F(WalkerTest, TheToggleWalkerKeepsWalkingAfterReleaseAndStopsOnTheNextPress) {
  Walker& w = walker("VRAutowalk");
  press();
  play(1.0f);
  EXPECT_TRUE(w.moveForward());
  const float walked = position().z;
  EXPECT_NEAR(walked, 3.0f, 0.1f);
  play(1.0f);
  EXPECT_NEAR(position().z - walked, 3.0f, 0.06f) << "still walking without the button";
  press();
  // Taken right after the frame of the press, so the comparison a second later also proves that
  // the walker stopped within that frame.
  const float stopped = position().z;
  play(1.0f);
  EXPECT_FALSE(w.moveForward());
  EXPECT_FLOAT_EQ(position().z, stopped);

  // Were the state flipped in each of the 50 held frames, it would end where it began, at
  // standing; ending in motion shows that only the press counts.
  buttons["Fire1"] = true;  // holding does nothing more than the press
  play(1.0f);
  EXPECT_TRUE(w.moveForward());
  EXPECT_NEAR(position().z - stopped, 3.0f, 0.1f);
}

TEST_F(WalkerTest, ADisabledToggleWalkerKeepsItsStateAndWalksAgainWhenEnabled) {
  Walker& w = walker("VRAutowalk");
  press();
  play(0.5f);
  w.setEnabled(false);
  const Vec3 at = position();
  play(0.5f);
  EXPECT_EQ(position(), at);
  EXPECT_TRUE(w.moveForward());
  w.setEnabled(true);
  play(0.5f);
  EXPECT_NEAR(position().z - at.z, 1.5f, 0.06f);
}

TEST_F(WalkerTest, AHeldWalkerStopsTheFirstFrameTheButtonIsUpAndDoesNotFallWhileStanding) {
  player->transform().setPosition({0, 3, 0});
  Walker& w = walker("VRLookWalk2");
  buttons["Fire1"] = true;
  play(0.3f);
  const Vec3 released = position();
  EXPECT_LT(released.y, 3.0f) << "walking in the air falls";
  // The body must still be well above the floor at release. Otherwise the floor, and not the lack
  // of falling, could explain why it stays put afterwards.
  EXPECT_GT(released.y, 0.5f);
  buttons["Fire1"] = false;
  steps(1);
  EXPECT_FALSE(w.moveForward());
  EXPECT_EQ(position(), released) << "the first frame without the button moves nothing";
  play(1.0f);
  EXPECT_EQ(position(), released) << "standing still, nothing pulls the body down";
}

// Every movement switch, on a target in the other state: what it does, and whether it holds it every frame.
struct SwitchCase {
  const char* type;
  const char* target;
  const char* field;  // nullptr: the switch enables or disables
  float value;        // the field's value, or 1 for enabled and 0 for disabled
  bool holds;         // repeats every frame
  const char* alongside = nullptr;  // another target of the same switch, on the same object
};

class MovementSwitch : public WalkerTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  // Loading a field needs a context, though plain numbers look nothing up in it. An attempt to
  // resolve an object throws, so a row with an object field would fail loudly.
  struct NoContext : FieldContext {
    explicit NoContext(Engine& e) : engine(e) {}
    GameObject* resolveObject(const SceneNode& n) override { throw FieldError("no objects here", n); }
    AssetLibrary& assets() override { return engine.assets(); }
    Engine& engine;
  } noContext{engine};
};

TEST_P(MovementSwitch, SetsItsTargetAndHoldsItWhenItRepeats) {
  const SwitchCase& c = GetParam();
  GameObject& targetObject = object("Target");
  // Some switches act on two components of one object. The other one is added too, so that the
  // switch finds both of its targets.
  if (c.alongside) targetObject.addComponent(c.alongside).setEnabled(false);
  Component& target = targetObject.addComponent(c.target);
  // Folds both kinds of row into one number, with enabled as 1 and disabled as 0, so the same
  // comparisons serve them all.
  auto read = [&] {
    if (!c.field) return target.enabled() ? 1.0f : 0.0f;
    return dumpField(*target.type().findField(c.field), target).get<float>();
  };
  // Puts the target in a state the switch must change: the opposite enabled flag, or 7, a value no
  // row expects. The field is loaded from text, as scene data would be.
  auto spoil = [&] {
    if (!c.field) target.setEnabled(c.value == 0);
    else target.type().findField(c.field)->load(target, SceneNode::scalar("7", {}), noContext);
  };
  spoil();
  auto& s = static_cast<Switch&>(object("Switch").addComponent(c.type));
  s.otherObject = &targetObject;
  steps(1);
  EXPECT_FLOAT_EQ(read(), c.value);
  // Spoiling a second time separates the two kinds: a holding switch repairs the value in the next
  // step, while a start-only one leaves it spoiled.
  spoil();
  steps(1);
  if (c.holds) EXPECT_FLOAT_EQ(read(), c.value);
  else EXPECT_NE(read(), c.value) << "acts at start only";
}

// The field is part of the test name because speed_geste2 appears twice with the same target, and
// GoogleTest requires unique names.
INSTANTIATE_TEST_SUITE_P(
    Locomotion, MovementSwitch,
    ::testing::Values(SwitchCase{"active_Autowalk2", "VRLookWalk2", nullptr, 1, true},
                      SwitchCase{"stop_Autowalk2", "VRLookWalk2", nullptr, 0, true},
                      SwitchCase{"active_Autowalk2_speed", "VRLookWalk2_speed", nullptr, 1, true},
                      SwitchCase{"stop_Autowalk2_speed", "VRLookWalk2_speed", nullptr, 0, true},
                      SwitchCase{"speed_autowalk_bras", "VRLookWalk2", "speed", 1.4f, true},
                      SwitchCase{"stop_speed_autowalk_bras", "VRLookWalk2", "speed", 1, true},
                      SwitchCase{"speed_autowalk2", "VRLookWalk2_speed", "speed", 3, true},
                      SwitchCase{"speed_geste2", "WalkingFilter_V2", "speedFactor", 0.005f, true},
                      SwitchCase{"speed_geste2", "WalkingFilter_V2", "walkMinTime", 0.5f, true},
                      SwitchCase{"active_walk", "RotatingPlayer_V2", nullptr, 1, false, "WalkingFilter_V2"},
                      SwitchCase{"active_walk", "WalkingFilter_V2", nullptr, 1, false, "RotatingPlayer_V2"},
                      SwitchCase{"active_CharacControl", "CharacterController", nullptr, 1, true},
                      SwitchCase{"stop_CharacControl", "CharacterController", nullptr, 0, true}),
    [](const auto& info) { return std::string(info.param.type) + "_" + info.param.target + "_" +
                                  (info.param.field ? info.param.field : "enabled"); });

TEST_F(WalkerTest, ContendingSpeedSwitchesFollowTheUpdateOrderAndTheWalkerWalksAtTheWinner) {
  Walker& w = walker("VRLookWalk2");
  auto addSwitch = [&](const char* type) -> GameObject& {
    auto& s = static_cast<Switch&>(object(type).addComponent(type));
    s.otherObject = player;
    return s.gameObject();
  };
  // The order of these two lines matters: the switch created later is updated later, and its write
  // is the one that remains.
  GameObject& fast = addSwitch("speed_autowalk_bras");
  GameObject& slow = addSwitch("stop_speed_autowalk_bras");
  steps(1);
  EXPECT_FLOAT_EQ(w.speed, 1.0f) << "updated last, the stop switch wins";
  slow.setActive(false);
  steps(1);
  EXPECT_FLOAT_EQ(w.speed, 1.4f);
  fast.setActive(false);
  slow.setActive(true);
  buttons["Fire1"] = true;
  steps(2);
  const Vec3 from = position();
  play(1.0f);
  EXPECT_FLOAT_EQ(w.speed, 1.0f);
  EXPECT_NEAR(ground(position() - from), 1.0f, 0.03f);
}

TEST_F(WalkerTest, StoppingTheControllerStopsTheWalkers) {
  walker("VRAutowalk2");
  auto& stop = static_cast<Switch&>(object("Stop").addComponent("stop_CharacControl"));
  stop.otherObject = player;
  buttons["Fire1"] = true;
  // Gives the switch time to act. Any movement in these frames comes before the reference position
  // is taken and does not count.
  steps(2);
  const Vec3 at = position();
  play(0.5f);
  EXPECT_EQ(position(), at);
}

// A walker whose controller or camera is missing fails in the engine's log, and the next walker still runs.
TEST_F(WalkerTest, AWalkerWithoutItsControllerOrCameraIsLoggedAndSkipped) {
  GameObject& bare = object("Bare");
  // The broken walker is added before the working one, so the player's 1.5 m, half a second at 3
  // m/s, shows that the failure did not end the update.
  walker("VRAutowalk2", &bare);
  walker("VRAutowalk2");
  buttons["Fire1"] = true;
  play(0.5f);
  EXPECT_TRUE(capture.contains("Missing reference in VRAutowalk2.update of \"Bare\""));
  EXPECT_NEAR(position().z, 1.5f, 0.06f);

  capture.clear();
  camera->setTag("Untagged");
  GameObject& late = object("Late");
  // With a controller in place, the camera is the only thing this walker lacks. The 45 degree
  // pitch set below lies in the range where it would walk.
  late.addComponent<CharacterController>();
  walker("VRLookWalk", &late);
  head = {45, 0, 0};
  play(0.1f);
  EXPECT_TRUE(capture.contains("Missing reference in VRLookWalk.update of \"Late\""));
}

}  // namespace
}  // namespace somnia::testing
