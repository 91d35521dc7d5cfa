/*
 * Plays clips on the legacy Animation component through real engine frames and checks what reaches
 * the scene. Most tests make an object, attach clips, start one, step a fixed number of frames and
 * compare a transform or a component field with the curve's value at that time. Tests that need
 * their own clip write its file first, because animated() loads it at once. Warnings and message
 * failures are read from the fixture's log capture. The function at the end registers the
 * components that clips and events act on here.
 */
#include "animation_components/animation_fixture.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
}  // namespace testing

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::AnimationComponentTest;
using testing::Listener;
using testing::Dial;

// ---- legacy Animation

TEST_F(AnimationComponentTest, ClipMovesTheObjectAndEndsAfterItsLengthOverSpeed) {
  // Frame times chosen so that the 1 s clip ends in the tenth frame at each speed.
  struct Case {
    float speed;
    float frameTime;
  };
  // Each case advances the clip by 0.1 s a frame: 1 x 0.1, 2 x 0.05 and 0.5 x 0.2. Five frames
  // therefore reach 0.5 s, half way from 0 to 10.
  for (const Case& c : {Case{1.0f, 0.1f}, Case{2.0f, 0.05f}, Case{0.5f, 0.2f}}) {
    SCOPED_TRACE(c.speed);
    GameObject& door = object("Door");
    Animation& a = animated(door, {"anim/slide.anim.yaml"});
    a.state("slide").setSpeed(c.speed);
    ASSERT_TRUE(a.play("slide"));
    frames(5, c.frameTime);
    EXPECT_NEAR(door.transform().localPosition().x, 5.0f, 1e-4);
    frames(4, c.frameTime);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_LT(door.transform().localPosition().x, 10.0f);
    frames(1, c.frameTime);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_FALSE(a.isPlaying("slide"));
    EXPECT_FLOAT_EQ(door.transform().localPosition().x, 10.0f) << "the last frame is shown as it ends";
    EXPECT_FLOAT_EQ(a.state("slide").time(), 0.0f) << "and it is rewound";
    // The next case needs a new object starting at x = 0, so this one is removed first.
    door.destroy();
    frames(1);
  }
}

TEST_F(AnimationComponentTest, PlayStopsTheOtherClipsAndStopByName) {
  GameObject& box = object("Box");
  Animation& a = animated(box, {"anim/slide.anim.yaml", "anim/lift.anim.yaml"});
  a.play("slide");
  frames(3);
  a.play("lift");
  EXPECT_FALSE(a.isPlaying("slide"));
  EXPECT_TRUE(a.isPlaying("lift"));
  EXPECT_FLOAT_EQ(a.state("slide").time(), 0.0f);
  const float xWhenStopped = box.transform().localPosition().x;
  frames(2);
  EXPECT_FLOAT_EQ(box.transform().localPosition().x, xWhenStopped) << "a stopped clip writes nothing";
  // Two frames take lift to 0.2 of its second, and 0.2 x 4 = 0.8.
  EXPECT_NEAR(box.transform().localPosition().y, 0.8f, 1e-4);
  a.stop("lift");
  EXPECT_FALSE(a.isPlaying());

  a.play("slide");
  // play() would stop slide, so lift is switched on through its state instead. stop() without a
  // name then has two running clips to end.
  a.state("lift").setEnabled(true);  // both at once, as the layer allows
  a.stop();
  EXPECT_FALSE(a.isPlaying());
}

TEST_F(AnimationComponentTest, UnknownClipsWarnOrRaiseTheEngineFailure) {
  GameObject& box = object("Box");
  Animation& a = animated(box, {"anim/slide.anim.yaml"});
  EXPECT_FALSE(a.play("nothing"));
  EXPECT_TRUE(capture.contains("play: there is no clip named 'nothing'"));
  EXPECT_EQ(capture.lines().back().context, "Box");
  // The two lookups differ on an unknown name: findState() gives null, while state() throws.
  EXPECT_EQ(a.findState("nothing"), nullptr);
  EXPECT_THROW(a.state("nothing"), EngineFailure);
  // animated() only calls addClip() and leaves the clip field unset, so play() without a name has
  // nothing to start.
  EXPECT_FALSE(a.play()) << "no default clip";
}

TEST_F(AnimationComponentTest, PlaysItsDefaultClipAutomaticallyWhenEnabledUnlessSwitchedOff) {
  for (bool automatic : {true, false}) {
    SCOPED_TRACE(automatic);
    GameObject& holder = object("Holder");
    // The object is inactive while the component is set up, so the default clip and the flag are
    // in place before activation acts on them.
    holder.setActive(false);
    auto& a = holder.addComponent<Animation>();
    a.clip = clip("anim/slide.anim.yaml");
    a.playAutomatically = automatic;
    holder.setActive(true);
    EXPECT_EQ(a.isPlaying("slide"), automatic);
    frames(2);
    EXPECT_NEAR(holder.transform().localPosition().x, automatic ? 2.0f : 0.0f, 1e-4);
    holder.destroy();
    frames(1);
  }
}

TEST_F(AnimationComponentTest, WrapModeOfTheComponentOverridesItsClips) {
  GameObject& box = object("Box");
  box.setActive(false);
  auto& a = box.addComponent<Animation>();
  a.clip = clip("anim/slide.anim.yaml");
  a.wrapMode = Animation::Wrap::Loop;
  box.setActive(true);
  frames(15);
  EXPECT_TRUE(a.isPlaying());
  // Fifteen frames are 1.5 s. Looping brings the 1 s clip round to 0.5, so x is 5; without it the
  // clip would have ended at 10.
  EXPECT_NEAR(box.transform().localPosition().x, 5.0f, 1e-3);
  EXPECT_EQ(a.state("slide").wrapMode(), WrapMode::Loop);
}

TEST_F(AnimationComponentTest, DisabledOrInactiveAnimationsDoNotMoveAndTimeScaleZeroHolds) {
  GameObject& box = object("Box");
  Animation& a = animated(box, {"anim/slide.anim.yaml"});
  a.play("slide");
  frames(2);
  a.setEnabled(false);
  frames(3);
  EXPECT_NEAR(box.transform().localPosition().x, 2.0f, 1e-4);
  a.setEnabled(true);  // plays automatically only with a default clip, and there is none here
  engine.setTimeScale(0.0f);
  frames(3);
  EXPECT_NEAR(box.transform().localPosition().x, 2.0f, 1e-4);
  engine.setTimeScale(1.0f);
  frames(1);
  // The clip went on from 0.2 s to 0.3 s without another play(). Neither the frames spent disabled
  // nor those at time scale 0 counted, and nothing was rewound.
  EXPECT_NEAR(box.transform().localPosition().x, 3.0f, 1e-4);
}

TEST_F(AnimationComponentTest, ClipEventsCallMethodsOnTheObjectWithTheirArgument) {
  write("anim/knocks.anim.yaml", R"(
name: knocks
length: 1
events:
  - { time: 0.1, method: Knock }
  - { time: 0.2, method: Knock, int: 3 }
  - { time: 0.3, method: Knock, float: 0.5 }
  - { time: 0.4, method: Knock, string: "who's there" }
  - { time: 0.5, method: Nobody }
)");
  GameObject& door = object("Door");
  auto& listener = door.addComponent<Listener>();
  Animation& a = animated(door, {"anim/knocks.anim.yaml"});
  a.play("knocks");
  // Six frames end at 0.6 s, past the last event at 0.5, so the result does not hang on rounding
  // at a frame's edge.
  frames(6);
  EXPECT_THAT(listener.heard, ElementsAre(HasSubstr("knock"), "knock 3", HasSubstr("0.5"), HasSubstr("who's there")));
  // An event without an argument must read the same as a default-made MessageArg.
  EXPECT_EQ(listener.heard[0], "knock " + MessageArg().describe());
  EXPECT_EQ(capture.count("SendMessage Nobody has no receiver!"), 1u);
}

TEST_F(AnimationComponentTest, AnEventThatDeactivatesTheObjectEndsTheAdvanceQuietly) {
  write("anim/twice.anim.yaml", R"(
name: twice
events: [{ time: 0.1, method: Knock }, { time: 0.15, method: Knock }]
)");
  GameObject& door = object("Door");
  auto& listener = door.addComponent<Listener>();
  listener.deactivateOnHear = true;
  Animation& a = animated(door, {"anim/twice.anim.yaml"});
  a.play("twice");
  // The first knock switches the object off while the second event is still to come at 0.15. That
  // one must be dropped: one knock is heard, no missing receiver is reported, and the module no
  // longer lists the object.
  frames(3);
  EXPECT_EQ(listener.heard.size(), 1u);
  EXPECT_FALSE(capture.contains("has no receiver"));
  EXPECT_TRUE(engine.module<AnimationModule>()->animated().empty());
}

// ---- binding

TEST_F(AnimationComponentTest, CurvesReachChildrenByPathAndMissingOnesWarnOnce) {
  // Two of the four curves cannot bind: Arm gets no child named Foot, and it has no component
  // named Nothing. Each must warn while the other two keep working.
  write("anim/rig.anim.yaml", R"(
name: rig
curves:
  - { path: Arm/Hand, property: scale.y, keys: [[0, 1], [1, 3]] }
  - { path: Arm/Foot, property: position.z, keys: [[0, 0], [1, 1]] }
  - { path: Arm, property: Nothing.level, keys: [[0, 0], [1, 1]] }
  - { property: position.x, keys: [[0, 0], [1, 1]] }
)");
  GameObject& body = object("Body");
  GameObject& arm = object("Arm", &body);
  GameObject& hand = object("Hand", &arm);
  Animation& a = animated(body, {"anim/rig.anim.yaml"});
  a.play("rig");
  frames(5);
  // Half way through, the hand's scale is 1 + 0.5 x 2 = 2.
  EXPECT_NEAR(hand.transform().localScale().y, 2.0f, 1e-4);
  EXPECT_NEAR(body.transform().localPosition().x, 0.5f, 1e-4);
  EXPECT_EQ(capture.count("'Arm/Foot' has no property 'position.z'"), 1u);
  EXPECT_EQ(capture.count("'Arm' has no property 'Nothing.level'"), 1u);

  // Only the hand's curve loses its target. The body's curve goes on, and seven frames in all
  // bring it to 0.7.
  hand.destroy();  // the setter holds a safe handle
  frames(2);
  EXPECT_NEAR(body.transform().localPosition().x, 0.7f, 1e-4);
  a.play("rig");
  frames(1);
  EXPECT_EQ(capture.count("has no property 'position.z'"), 1u) << "looked up once per property";
}

TEST_F(AnimationComponentTest, RotationIsWrittenFromAllItsAnglesOnceAPass) {
  write("anim/nod.anim.yaml", R"(
name: nod
curves:
  - { property: rotation.x, keys: [[0, 0], [1, 120]] }
)");
  write("anim/turn.anim.yaml", R"(
name: turn
curves:
  - { property: rotation.x, keys: [[0, 10], [1, 10]] }
  - { property: rotation.y, keys: [[0, 0], [1, 90]] }
)");
  GameObject& head = object("Head");
  // nod has no curve for yaw, so the 30 degrees set here must survive while pitch moves.
  head.transform().setLocalEulerAngles({0, 30, 0});
  Animation& a = animated(head, {"anim/nod.anim.yaml", "anim/turn.anim.yaml"});
  a.play("nod");
  frames(10);  // pitch goes past 90, where reading the angles back would fold it into yaw and roll
  const Quat expected = quatFromEuler({120, 30, 0});
  // A quaternion and its negative are the same rotation, so the absolute dot product is 1 for a
  // match whichever sign comes back.
  EXPECT_NEAR(std::abs(glm::dot(head.transform().localRotation(), expected)), 1.0f, 1e-5);

  a.play("turn");
  frames(5);
  // Half way, turn holds pitch at 10 and has yaw at 45. The pitch of 120 left by nod must be gone.
  const Quat expectedTurn = quatFromEuler({10, 45, 0});
  EXPECT_NEAR(std::abs(glm::dot(head.transform().localRotation(), expectedTurn)), 1.0f, 1e-5);
}

TEST_F(AnimationComponentTest, DeclaredFloatAndColourParametersAnimateByTypeAndName) {
  write("anim/dial.anim.yaml", R"(
name: dial
curves:
  - { property: Test_Dial.level, keys: [[0, 0], [1, 0.25]] }
  - { property: Test_Dial.tint.g, keys: [[0, 1], [1, 1]] }
  - { property: Test_Dial.count, keys: [[0, 0], [1, 1]] }
  - { property: Test_Dial.tint.w, keys: [[0, 0], [1, 1]] }
)");
  GameObject& o = object("Box");
  auto& dial = o.addComponent<Dial>();
  Animation& a = animated(o, {"anim/dial.anim.yaml"});
  a.play("dial");
  frames(4);
  // Four frames give 0.4 x 0.25 = 0.1.
  EXPECT_NEAR(dial.level, 0.1f, 1e-6);
  // Only green has a curve, so red, blue and alpha must keep the values Dial starts with.
  EXPECT_EQ(dial.tint, Color(0.1f, 1.0f, 0.3f, 0.4f));
  EXPECT_EQ(dial.count, 0);
  EXPECT_TRUE(capture.contains("has no property 'Test_Dial.count'")) << "only float and colour parameters animate";
  EXPECT_TRUE(capture.contains("has no property 'Test_Dial.tint.w'"));
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
// registerTestAreas() calls this after the core, animation and render components. Without it, the
// Test_Dial curves and the Knock events would have nothing to act on.
void registerAnimationComponentTestComponents(ComponentRegistry& registry) {
  addTestComponent<Listener>(registry, "Listener");
  addTestComponent<Dial>(registry, "Dial");
}
}  // namespace somnia::testing
