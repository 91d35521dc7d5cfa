/*
 * Drives AnimatorRuntime with controllers parsed from YAML and checks the states, angles, events
 * and warnings that come out. The Animator fixture holds the clips, binder and logs; make() wires
 * them into a runtime, and the tests then set parameters, advance time by fixed amounts and read
 * the results back. Because time moves by explicit steps, the expected numbers can be worked out
 * by hand. The condition cases run as a parameterised suite with their own small two-state
 * controller and no clips.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "animation/test_support.h"
#include "platform/animation/animator.h"

namespace somnia {
namespace {

using testing::clipFrom;
using ::testing::ElementsAre;

// A parse error is recorded as a non-fatal failure and an empty controller is returned, so callers
// get a usable pointer either way. ASSERT_TRUE would not compile here, since it needs a function
// returning void.
std::shared_ptr<const AnimatorController> controllerFrom(std::string_view yaml) {
  auto loaded = parseController(yaml, "test.controller.yaml");
  if (!loaded) ADD_FAILURE() << loaded.error().describe();
  return loaded ? std::make_shared<const AnimatorController>(std::move(loaded).value())
                : std::make_shared<const AnimatorController>();
}

// A door: shut (0 degrees), swinging open over one second, open (90 degrees), slammed.
constexpr const char* kDoor = R"(
name: door
parameters:
  - { name: Open, type: bool }
  - { name: Slam, type: trigger }
  - { name: Fear, type: float, default: 0.5 }
layers:
  - name: Base
    default_state: Shut
    states:
      - name: Shut
        clip: shut
        transitions:
          - { to: Opening, conditions: [{ parameter: Open, is: true }], duration: 0.5 }
      - name: Opening
        clip: opening
        transitions:
          - { to: Open, exit_time: 1 }
      - name: Open
        clip: open
      - name: Slammed
        clip: shut
    any_state_transitions:
      - { to: Slammed, conditions: [{ parameter: Slam }] }
)";

class Animator : public ::testing::Test {
 protected:
  Animator() {
    // The angle tells the states apart: shut stays at 0 degrees, opening climbs 90 degrees in its
    // one second, and open holds 90. Opening sets no wrap and fires Creak at its midpoint.
    clips["shut"] = clipFrom("wrap: loop\ncurves: [{property: rotation.y, keys: [[0, 0], [1, 0]]}]");
    clips["opening"] = clipFrom(
        "curves: [{property: rotation.y, keys: [[0, 0], [1, 90]]}]\nevents: [{time: 0.5, method: Creak}]");
    clips["open"] = clipFrom("wrap: loop\ncurves: [{property: rotation.y, keys: [[0, 90], [2, 90]]}]");
  }

  // The lookup captures the fixture and the binder is read back through angle(), so the runtime
  // must not outlive the test. A name that is not in the map yields null, which the runtime
  // reports as a clip not found.
  std::unique_ptr<AnimatorRuntime> make(std::string_view yaml) {
    auto runtime = std::make_unique<AnimatorRuntime>(
        controllerFrom(yaml),
        [this](std::string_view name) -> std::shared_ptr<const AnimationClip> {
          const auto found = clips.find(std::string(name));
          return found == clips.end() ? nullptr : found->second;
        },
        binder, warnings.sink());
    runtime->setEventHandler(events.handler());
    return runtime;
  }

  float angle() const { return binder.value("rotation.y"); }
  // During a blend this is still the state being left; the one being entered is in
  // nextStateInfo().
  static std::string current(const AnimatorRuntime& a) { return a.currentStateInfo().name; }

  std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
  testing::RecordingBinder binder;
  testing::WarningLog warnings;
  testing::EventLog events;
};

// The expected values pin the 32-bit variant that XORs a byte in before multiplying; with the two
// steps swapped, "a" would hash differently.
TEST(AnimatorHash, IsFnv1a) {
  EXPECT_EQ(AnimatorRuntime::stringToHash(""), 0x811c9dc5u);
  EXPECT_EQ(AnimatorRuntime::stringToHash("a"), 0xe40c292cu);
  EXPECT_EQ(AnimatorRuntime::stringToHash("foobar"), 0xbf9cf968u);
}

TEST_F(Animator, StartsInTheDefaultState) {
  auto door = make(kDoor);
  door->advance(0.0f);
  const AnimatorStateInfo info = door->currentStateInfo();
  EXPECT_EQ(info.name, "Shut");
  EXPECT_EQ(info.shortNameHash, AnimatorRuntime::stringToHash("Shut"));
  EXPECT_FLOAT_EQ(info.length, 1.0f);
  EXPECT_FALSE(door->isInTransition());
  EXPECT_EQ(door->nextStateInfo().name, "");
  // Without a transition the next state's hash is 0, not a hash of its name.
  EXPECT_EQ(door->nextStateInfo().shortNameHash, 0u);
  EXPECT_FLOAT_EQ(angle(), 0.0f);
  EXPECT_FLOAT_EQ(door->getFloat("Fear"), 0.5f);
}

TEST_F(Animator, BoolStartsABlendedTransitionThatEndsInTheNextState) {
  auto door = make(kDoor);
  door->advance(0.1f);
  EXPECT_EQ(current(*door), "Shut");

  door->setBool("Open", true);
  // The step that sees Open set just starts the transition. Blend time and Opening's own time
  // begin with the following step, so 0.25 s later the progress is 0.25 / 0.5 = 0.5 and the angle
  // is midway between 0 and 22.5.
  door->advance(0.1f);
  ASSERT_TRUE(door->isInTransition());
  EXPECT_EQ(current(*door), "Shut");
  EXPECT_EQ(door->nextStateInfo().name, "Opening");
  EXPECT_EQ(door->nextStateInfo().shortNameHash, AnimatorRuntime::stringToHash("Opening"));

  door->advance(0.25f);  // halfway through the blend; Opening is at 22.5 degrees
  EXPECT_FLOAT_EQ(door->transitionProgress(), 0.5f);
  EXPECT_FLOAT_EQ(angle(), 11.25f);

  // The blend's 0.5 s are now used up. Opening has been playing all through it and is not
  // restarted on arrival, hence normalized time 0.5 and 45 degrees.
  door->advance(0.25f);
  EXPECT_FALSE(door->isInTransition());
  EXPECT_EQ(current(*door), "Opening");
  EXPECT_FLOAT_EQ(door->currentStateInfo().normalizedTime, 0.5f);
  EXPECT_EQ(door->nextStateInfo().name, "");
  EXPECT_FLOAT_EQ(angle(), 45.0f);
}

TEST_F(Animator, ExitTimeMovesOnWhenTheStateHasPlayedThrough) {
  auto door = make(kDoor);
  door->play("Opening");
  // This step passes 0.5, where Creak sits; the single entry expected at the end shows that the
  // later steps do not fire it again.
  door->advance(0.6f);
  door->advance(0.3f);
  EXPECT_EQ(current(*door), "Opening");
  // The transition to Open has no duration, so the change is complete within this same step.
  door->advance(0.1f);  // reaches normalized time 1
  EXPECT_EQ(current(*door), "Open");
  EXPECT_FLOAT_EQ(angle(), 90.0f);
  EXPECT_THAT(events.take(), ElementsAre("Creak"));
}

TEST_F(Animator, TriggerIsConsumedByTheTransitionThatUsesIt) {
  auto door = make(kDoor);
  door->setTrigger("Slam");
  // getBool also reads triggers, which lets the test see when one is used up.
  EXPECT_TRUE(door->getBool("Slam"));
  door->advance(0.1f);
  EXPECT_EQ(current(*door), "Slammed");
  EXPECT_FALSE(door->getBool("Slam"));

  door->advance(0.1f);  // not to itself: stays and keeps its time
  // The entering step left Slammed at time 0, so just this second step counts; a restart would
  // show 0 again.
  EXPECT_NEAR(door->currentStateInfo().normalizedTime, 0.1f, 1e-6f);

  // Resetting before the next advance withdraws the trigger. If it survived, the any-state
  // transition would move the door from Open to Slammed.
  door->setTrigger("Slam");
  door->resetTrigger("Slam");
  door->play("Open");
  door->advance(0.1f);
  EXPECT_EQ(current(*door), "Open");
}

TEST_F(Animator, AnyStateTransitionToSelfRestartsTheStateWhenAllowed) {
  auto runtime = make(R"(
parameters: [{ name: Hit, type: trigger }]
layers:
  - states: [{ name: Flinch, clip: opening }]
    any_state_transitions:
      - { to: Flinch, conditions: [{ parameter: Hit }], to_self: true }
)");
  runtime->advance(0.4f);
  runtime->setTrigger("Hit");
  runtime->advance(0.1f);
  // The restart happens at the end of the step and leaves 0; playing on would give 0.4 + 0.1 =
  // 0.5.
  EXPECT_FLOAT_EQ(runtime->currentStateInfo().normalizedTime, 0.0f);
  EXPECT_FALSE(runtime->getBool("Hit"));
}

// An exit time of 0.5 is met when a step passes 0.5, 1.5 and so on. Having passed it earlier does
// not count once the condition turns true: the step from 0.6 to 0.9 has Go set and still stays in
// Idle.
TEST_F(Animator, ExitTimeBelowOneComesRoundOnEveryPass) {
  auto runtime = make(R"(
parameters: [{ name: Go, type: bool }]
layers:
  - states:
      - name: Idle
        clip: shut
        transitions: [{ to: Walk, exit_time: 0.5, conditions: [{ parameter: Go, is: true }] }]
      - name: Walk
)");
  runtime->advance(0.6f);  // past 0.5 while Go is still false
  runtime->setBool("Go", true);
  runtime->advance(0.3f);
  EXPECT_EQ(current(*runtime), "Idle");
  runtime->advance(0.5f);  // 0.9 -> 1.4: not yet
  EXPECT_EQ(current(*runtime), "Idle");
  runtime->advance(0.2f);  // passes 1.5
  EXPECT_EQ(current(*runtime), "Walk");
  EXPECT_FLOAT_EQ(runtime->currentStateInfo().length, 1.0f);  // no clip: counts as one second
}

// One case: the YAML for a parameter P and for a condition on it, the calls made before the single
// step, and whether state A must give way to B.
struct ConditionCase {
  const char* parameter;  // YAML for the parameter
  const char* condition;  // YAML for the test
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*set)(AnimatorRuntime&);
  bool moves;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to name the case in
// failure output, instead of dumping the struct's bytes.
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.parameter << " " << c.condition; }

class AnimatorConditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(AnimatorConditions, DecideWhetherTheTransitionHappens) {
  const ConditionCase& c = GetParam();
  // The condition text is pasted in after "parameter: P, ". The trigger cases pass no text, which
  // leaves a trailing comma that YAML allows in a flow mapping.
  const std::string yaml = std::string("parameters: [") + c.parameter +
                           "]\nlayers:\n  - states:\n      - name: A\n        transitions: [{ to: B, conditions: [{ parameter: P, " +
                           c.condition + " }] }]\n      - name: B\n";
  auto loaded = parseController(yaml, "conditions.controller.yaml");
  ASSERT_TRUE(loaded) << loaded.error().describe();
  testing::RecordingBinder binder;
  // Neither state names a clip, so an empty clip source is enough.
  AnimatorRuntime runtime(std::make_shared<const AnimatorController>(std::move(loaded).value()), ClipSource{},
                          binder, WarningSink{});
  c.set(runtime);
  // With no duration and no exit time, one step settles whether the transition is taken.
  runtime.advance(0.1f);
  EXPECT_EQ(runtime.currentStateInfo().name, c.moves ? "B" : "A") << c.parameter << " / " << c.condition;
}

// The limits are tested as well: 0.5 is not greater than 0.5, nor 3 than 3, so "greater" is
// strict. The case that sets nothing relies on a bool without a default starting out false.
INSTANTIATE_TEST_SUITE_P(
    Tests, AnimatorConditions,
    ::testing::Values(
        ConditionCase{"{name: P, type: bool}", "is: true", [](AnimatorRuntime& a) { a.setBool("P", true); }, true},
        ConditionCase{"{name: P, type: bool}", "is: true", [](AnimatorRuntime&) {}, false},
        ConditionCase{"{name: P, type: bool, default: true}", "is: false", [](AnimatorRuntime& a) { a.setBool("P", false); }, true},
        ConditionCase{"{name: P, type: float}", "greater: 0.5", [](AnimatorRuntime& a) { a.setFloat("P", 0.6f); }, true},
        ConditionCase{"{name: P, type: float}", "greater: 0.5", [](AnimatorRuntime& a) { a.setFloat("P", 0.5f); }, false},
        ConditionCase{"{name: P, type: float}", "less: 0.5", [](AnimatorRuntime& a) { a.setFloat("P", -2.0f); }, true},
        ConditionCase{"{name: P, type: int}", "equals: 3", [](AnimatorRuntime& a) { a.setInteger("P", 3); }, true},
        ConditionCase{"{name: P, type: int}", "equals: 3", [](AnimatorRuntime& a) { a.setInteger("P", 4); }, false},
        ConditionCase{"{name: P, type: int}", "not_equal: 3", [](AnimatorRuntime& a) { a.setInteger("P", 4); }, true},
        ConditionCase{"{name: P, type: int}", "greater: 3", [](AnimatorRuntime& a) { a.setInteger("P", 3); }, false},
        ConditionCase{"{name: P, type: int}", "less: 3", [](AnimatorRuntime& a) { a.setInteger("P", 2); }, true},
        ConditionCase{"{name: P, type: trigger}", "", [](AnimatorRuntime& a) { a.setTrigger("P"); }, true},
        ConditionCase{"{name: P, type: trigger}", "", [](AnimatorRuntime& a) { a.setTrigger("P"); a.resetTrigger("P"); }, false}));

TEST_F(Animator, SpeedsMultiply) {
  auto runtime = make(R"(
layers:
  - states: [{ name: Slow, clip: opening, speed: 0.5 }]
)");
  runtime->setSpeed(3.0f);
  runtime->advance(0.2f);
  // 0.2 s at runtime speed 3 and state speed 0.5 is 0.2 * 3 * 0.5 = 0.3 of the one-second clip,
  // and 0.3 * 90 gives the 27 degrees. The state info reports the state's own 0.5, not the
  // product.
  EXPECT_FLOAT_EQ(runtime->currentStateInfo().normalizedTime, 0.3f);
  EXPECT_FLOAT_EQ(runtime->currentStateInfo().speed, 0.5f);
  EXPECT_FLOAT_EQ(angle(), 27.0f);

  // While disabled, advance leaves the time where it was.
  runtime->setEnabled(false);
  runtime->advance(0.2f);
  EXPECT_FLOAT_EQ(runtime->currentStateInfo().normalizedTime, 0.3f);
}

TEST_F(Animator, TransitionDurationIsInSecondsOfAnimatorTime) {
  auto door = make(kDoor);
  door->setSpeed(2.0f);
  door->setBool("Open", true);
  // A zero step starts the transition without using up any of its time.
  door->advance(0.0f);
  ASSERT_TRUE(door->isInTransition());
  // At speed 2 this is 0.25 s of animator time, half of the 0.5 s duration.
  door->advance(0.125f);
  EXPECT_FLOAT_EQ(door->transitionProgress(), 0.5f);
}

TEST_F(Animator, UnknownParametersAndWrongTypesWarnOnceAndChangeNothing) {
  auto door = make(kDoor);
  door->setBool("Opne", true);
  door->setBool("Opne", true);
  door->setFloat("Open", 1.0f);
  EXPECT_FALSE(door->getBool("Open"));
  EXPECT_EQ(door->getInteger("Fear"), 0);
  // Four calls go wrong but three lines result: the repeated 'Opne' is reported once. Reading with
  // the wrong type warns as well as writing.
  ASSERT_EQ(warnings.lines.size(), 3u);
  EXPECT_TRUE(warnings.mentions("there is no parameter named 'Opne'"));
  EXPECT_TRUE(warnings.mentions("parameter 'Open' is a bool, not a float"));
  EXPECT_TRUE(warnings.mentions("parameter 'Fear' is a float, not an int"));
  // A rejected setFloat that had switched Open on would start the move to Opening here.
  door->advance(0.1f);
  EXPECT_EQ(current(*door), "Shut");
}

TEST_F(Animator, MissingClipsAndExtraLayersAreReported) {
  auto runtime = make(R"(
name: haunt
layers:
  - states:
      - { name: Float, clip: nowhere }
  - states:
      - { name: Other }
)");
  // Checked before the first advance, because both problems are reported while the runtime is
  // being built.
  EXPECT_TRUE(warnings.mentions("controller 'haunt': state 'Float': clip 'nowhere' was not found"));
  EXPECT_TRUE(warnings.mentions("only the first layer plays; 1 more are ignored"));
  runtime->advance(0.5f);
  // A state without its clip can still be the current one.
  EXPECT_EQ(current(*runtime), "Float");
  // Other belongs to the second layer, which is ignored, so play cannot find it and returns false.
  EXPECT_FALSE(runtime->play("Other"));
}

TEST_F(Animator, ResetGoesBackToTheDefaultStateAndValues) {
  auto door = make(kDoor);
  door->setBool("Open", true);
  door->setFloat("Fear", 2.0f);
  door->advance(0.1f);
  // Called in mid-blend: it must drop the transition as well as restore the parameters, since Open
  // left at true would start the move again on the next step.
  door->reset();
  EXPECT_FALSE(door->isInTransition());
  EXPECT_EQ(current(*door), "Shut");
  EXPECT_FALSE(door->getBool("Open"));
  EXPECT_FLOAT_EQ(door->getFloat("Fear"), 0.5f);
}

TEST(AnimatorWithoutController, WarnsAndDoesNothing) {
  testing::RecordingBinder binder;
  testing::WarningLog warnings;
  // A null controller is accepted: setting parameters and advancing leave the state name empty,
  // and the lack of states is reported as a warning.
  AnimatorRuntime runtime(nullptr, ClipSource{}, binder, warnings.sink());
  runtime.setBool("Open", true);
  runtime.advance(1.0f);
  EXPECT_EQ(runtime.currentStateInfo().name, "");
  EXPECT_TRUE(warnings.mentions("no states to play"));
}

}  // namespace
}  // namespace somnia
