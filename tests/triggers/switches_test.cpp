// The object and effect switches on real targets: every row of the table enables or disables its kind of
// component, the holding ones every frame; opposite switches contending; receivers, the re-arming trigger and
// the camera rider.
#include "effects/camera_shake.h"
#include "effects/effects_components.h"
#include "locomotion/locomotion_components.h"
#include "triggers/effect_switches.h"
#include "triggers/receivers.h"
#include "triggers_fixture.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Puts switches and receivers on small hand-built scenes, runs single frames and reads back
// enabled flags, active flags and log lines. Switch tests go through switchOn, which gives each
// switch its own holder object and points it at the target before the next frame lets it start.
// Receivers are driven by messages sent to their object, and the trap by moving a visitor in and
// out of its volume. Many tests first put the target in the opposite state, so that a pass proves
// the component acted.
class EffectSwitchTest : public TriggersTest {
 protected:
  // The tests add filters and other targets by type name, so these names must be registered before
  // a test body runs.
  EffectSwitchTest() {
    registerLocomotionComponents(ComponentRegistry::instance());
    registerEffectsComponents(ComponentRegistry::instance());
  }
  // The holder is named after the switch type, and that name is what error lines quote. The cast
  // is unchecked: type must name a component derived from Switch.
  Switch& switchOn(GameObject& target, const char* type) {
    auto& s = static_cast<Switch&>(object(type).addComponent(type));
    s.otherObject = &target;
    return s;
  }
};

TEST_F(EffectSwitchTest, EveryRowSwitchesItsKindOfComponentAndTheHoldingOnesKeepItSo) {
  for (const SwitchRow& row : effectSwitchRows()) {
    SCOPED_TRACE(row.type);
    // The first step stands for the whole row: every target of the row is expected to end in the
    // same state, so a row mixing Enable and Disable steps would not fit this test.
    bool enables = row.steps.front().action == SwitchAction::Enable;
    GameObject& target = object("Target");
    std::vector<Component*> targets;
    for (const SwitchStep& step : row.steps) {
      targets.push_back(&target.addComponent(step.target));
      // Starting from the opposite state makes the first check depend on the switch.
      targets.back()->setEnabled(!enables);
    }
    Switch& s = switchOn(target, row.type);
    frames(1);
    for (Component* t : targets) EXPECT_EQ(t->enabled(), enables) << t->typeName();
    for (Component* t : targets) t->setEnabled(!enables);  // another writer
    frames(1);
    bool holds = row.when == SwitchWhen::EveryFrame;
    // For an enabling row the other writer has just disabled the targets: a holding switch has
    // them enabled again after this frame, a start-only one leaves them disabled.
    for (Component* t : targets) EXPECT_EQ(t->enabled(), holds ? enables : !enables) << t->typeName();
    s.gameObject().destroy();
    target.destroy();
    // Destruction takes effect at the end of a frame, so one is run to clear this row's switch and
    // target before the next row builds its own.
    frames(1);
  }
}

TEST_F(EffectSwitchTest, TheTableHoldsExactlyTheHoldingSwitchesAsHolding) {
  std::vector<std::string> holding;
  for (const SwitchRow& row : effectSwitchRows())
    if (row.when == SwitchWhen::EveryFrame) holding.push_back(row.type);
  // The order counts too: the names must come out in table order, so moving these rows fails the
  // test as surely as adding another holding one.
  EXPECT_THAT(holding, ElementsAre("active_Animator2", "desactive_Animator2", "stop_filtre_fin"));
}

TEST_F(EffectSwitchTest, TheStopSwitchOfTheEndFilterWinsEveryFrameAfterItsStart) {
  GameObject& camera = object("Camera");
  auto& horror = camera.addComponent("HorrorFilter");
  auto& rewind = camera.addComponent("VHSRewindFilter");
  horror.setEnabled(false);
  rewind.setEnabled(false);
  switchOn(camera, "active_filtre_fin");
  frames(1);
  EXPECT_TRUE(horror.enabled());
  EXPECT_TRUE(rewind.enabled());
  GameObject& stopper = object("Stopper");
  // While its object is inactive the stop switch cannot start. Activating it only after the second
  // start switch exists makes both start in the same frame, where they contend.
  stopper.setActive(false);
  auto& stop = static_cast<Switch&>(stopper.addComponent("stop_filtre_fin"));
  stop.otherObject = &camera;
  switchOn(camera, "active_filtre_fin");  // a second start-only switch, arriving with the stop switch
  stopper.setActive(true);
  // The first pass checks the frame in which both switches start, the other four that nothing
  // turns the filters back on.
  for (int i = 0; i < 5; ++i) {
    frames(1);
    EXPECT_FALSE(horror.enabled());
    EXPECT_FALSE(rewind.enabled());
  }
}

// A holding switch keeps its targets between frames; it must find them again when they change.
TEST_F(EffectSwitchTest, AHoldingSwitchFollowsAReplacedTargetAndANewOtherObject) {
  GameObject& first = object("First");
  first.addComponent("HorrorFilter");
  first.addComponent("VHSRewindFilter");
  Switch& stop = switchOn(first, "stop_filtre_fin");
  frames(1);
  first.getComponent("HorrorFilter")->destroy();
  frames(2);  // gone at the end of the first; the second finds none
  auto& replacement = first.addComponent("HorrorFilter");
  frames(1);
  EXPECT_FALSE(replacement.enabled());
  GameObject& second = object("Second");
  auto& horror = second.addComponent("HorrorFilter");
  auto& rewind = second.addComponent("VHSRewindFilter");
  // The switch has been working on First's filters; a changed reference has to make it look up its
  // targets again within the next frame.
  stop.otherObject = &second;
  frames(1);
  EXPECT_FALSE(horror.enabled());
  EXPECT_FALSE(rewind.enabled());
  EXPECT_EQ(capture.count("has no HorrorFilter"), 1u);  // the frame between the destruction and the new filter
}

TEST_F(EffectSwitchTest, AStartOnlySwitchActsOnceInItsLife) {
  GameObject& camera = object("Camera");
  auto& blood = camera.addComponent("BloodFilter");
  blood.setEnabled(false);
  Switch& s = switchOn(camera, "active_blood");
  frames(1);
  EXPECT_TRUE(blood.enabled());
  // Turned off by hand, so a second run of the switch's start after the reactivation would show as
  // an enabled filter.
  blood.setEnabled(false);
  s.gameObject().setActive(false);
  frames(1);
  s.gameObject().setActive(true);
  frames(1);
  EXPECT_FALSE(blood.enabled());
}

TEST_F(EffectSwitchTest, TheShakeSwitchStartsTheCameraShake) {
  GameObject& camera = object("Camera");
  camera.addComponent("Vibration");
  GameObject& quake = object("Quake");
  auto& shaker = static_cast<shake&>(quake.addComponent("shake"));
  shaker.setEnabled(false);
  // Once enabled, the shake runs on the camera, so its reference is set beforehand; the last check
  // allows no error line.
  shaker.Obj = &camera;
  switchOn(quake, "active_shake");
  frames(1);
  EXPECT_TRUE(shaker.enabled());
  EXPECT_THAT(capture.texts(LogLevel::Error), IsEmpty());
}

TEST_F(EffectSwitchTest, AMissingTargetIsLoggedAndTheNextSwitchStillActs) {
  GameObject& bare = object("Bare");
  GameObject& camera = object("Camera");
  auto& glitch = camera.addComponent("VHSFilter");
  glitch.setEnabled(false);
  switchOn(bare, "active_shield");
  // Added without switchOn, to leave otherObject unset. This gives the second kind of failure,
  // next to a target that lacks the component; the working switch comes last, so both failures
  // precede it.
  object("Unset").addComponent("active_drunk");
  switchOn(camera, "active_glitch");
  frames(1);
  EXPECT_TRUE(glitch.enabled());
  EXPECT_TRUE(capture.contains("Missing reference in active_shield.start of \"active_shield\": \"Bare\" has no ShieldFilter"));
  EXPECT_TRUE(capture.contains("Missing reference in active_drunk.start of \"Unset\""));
}

class ReceiverTest : public TriggersTest {};

TEST_F(ReceiverTest, TheLookDestroyerShowsHidesAndDestroysAndTheHiderAnswersOnlyTheCapitalA) {
  GameObject& door = object("Door");
  GameObject& ghost = object("Ghost");
  ghost.setActive(false);
  GameObject& look = object("Look");
  auto& destroyer = look.addComponent<ACTION_LOOK_DESTROY_VELK>();
  destroyer.objectToShow = &ghost;
  destroyer.objectToHide = &door;
  look.send("active_action");
  // The door is already hidden here but still exists until the frame ends, so it can be read now
  // and must not be touched after the next frame.
  EXPECT_TRUE(ghost.activeSelf());
  EXPECT_FALSE(door.activeSelf());
  frames(1);
  EXPECT_EQ(engine.scene().find("Door"), nullptr);
  look.send("active_action");  // nothing left to hide: reported
  EXPECT_TRUE(capture.contains("Missing reference in ACTION_LOOK_DESTROY_VELK.active_action of \"Look\""));

  GameObject& a = object("A");
  GameObject& b = object("B");
  b.setActive(false);
  auto& hider = object("Hider").addComponent<ACTION_HIDE_VELK>();
  // The empty entries sit at opposite ends of the two lists; as the one in objectsToShow comes
  // first, B is shown only if the walk goes on past it.
  hider.objectsToHide = {&a, nullptr};
  hider.objectsToShow = {nullptr, &b};
  hider.gameObject().send("active_action");
  EXPECT_TRUE(a.activeSelf());
  hider.gameObject().send("Active_action");
  EXPECT_FALSE(a.activeSelf());
  EXPECT_TRUE(b.activeSelf());
}

// A trap at the origin with a reset time of 1 s, an inactive effect object and a player whose
// first collider is the one the trap answers to. The same two clips are given to the trigger and
// to the Animation, and the tests recognise them by the names "snap" and "open".
class ActivateTriggerTest : public TriggersTest {
 protected:
  ActivateTriggerTest() {
    trap = &volume("Trap", {0, 0, 0});
    animation = &trap->addComponent<Animation>();
    trigger = &trap->addComponent<ActivateTrigger>();
    trigger->AnimatorEffect = animation;
    trigger->AnimPlay = clipAsset("snap");
    trigger->AnimReset = clipAsset("open");
    animation->addClip(trigger->AnimPlay);
    animation->addClip(trigger->AnimReset);
    trigger->TimeToReset = 1;
    trigger->ActivateObject = true;
    effect = &object("Blood");
    effect->setActive(false);
    trigger->ObjectEffect = effect;
    player = &visitor("Player");
    trigger->CharCollider = player->getComponent<Collider>();
  }
  // Builds the clip in memory, so the trap's animations depend on no content file.
  static Asset<AnimationClipAsset> clipAsset(const char* name) {
    return {std::make_shared<AnimationClipAsset>(AnimationClip(name, {}, {}, WrapMode::Once, 10.0f)), name};
  }
  GameObject* trap;
  Animation* animation;
  ActivateTrigger* trigger;
  GameObject* effect;
  GameObject* player;
};

TEST_F(ActivateTriggerTest, ResetsInThe51stFrameAfterTheLastEntryWhateverTheFrameRate) {
  // The reset time grows by the fixed 0.02 per frame, not by the frame's length. The 51 frames
  // therefore last about 1.02 s at the first rate and about 0.85 s at the second. The second pass
  // reuses the same trap, which the first has left reset.
  for (float dt : {0.02f, 1.0f / 60.0f}) {
    SCOPED_TRACE(dt);
    // Each pass expects exactly one "TrampActive", so the line from the pass before must go.
    capture.clear();
    steps(1);
    player->transform().setPosition({0, 0, 0});
    steps(1);
    EXPECT_TRUE(trigger->collide);
    EXPECT_TRUE(animation->isPlaying("snap"));
    EXPECT_TRUE(effect->activeSelf());
    player->transform().setPosition({-20, 0, 0});
    frames(49, dt);  // with the entry's own frame: 50 fixed steps added, just below 1 in single precision
    // The player left 49 frames ago and the trap is still sprung: leaving does not reset it, only
    // the time does.
    EXPECT_TRUE(trigger->collide);
    frames(1, dt);
    EXPECT_FALSE(trigger->collide);
    EXPECT_TRUE(animation->isPlaying("open"));
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_THAT(capture.texts(LogLevel::Info), ElementsAre("TrampActive"));
  }
}

TEST_F(ActivateTriggerTest, OnlyTheFirstColliderOfTheEnteringObjectCountsAndReEntryRestartsQuietly) {
  GameObject& other = visitor("Intruder");
  auto& second = other.addComponent<BoxCollider>();
  trigger->CharCollider = &second;  // on the object, but not its first collider
  steps(1);
  other.transform().setPosition({0, 0, 0});
  steps(2);
  EXPECT_FALSE(trigger->collide);
  trigger->CharCollider = player->getComponent<Collider>();
  player->transform().setPosition({0, 0, 0});
  steps(10);
  player->transform().setPosition({-20, 0, 0});
  // One step outside is needed for the trap to see the player leave; without it the return would
  // be no new entry.
  steps(1);
  player->transform().setPosition({0, 0, 0});
  steps(1);  // enters again: the reset time starts over, no second line
  EXPECT_EQ(trigger->timer, 0.02f);  // back to 0 on the entry, then this frame's step
  EXPECT_EQ(capture.count("TrampActive"), 1u);
}

TEST_F(ActivateTriggerTest, WithoutItsAnimationTheEntryIsReportedAndNothingElseHappens) {
  trigger->AnimatorEffect = nullptr;
  steps(1);
  player->transform().setPosition({0, 0, 0});
  steps(1);
  // The missing animation is found before any state changes, so the trap is not marked as sprung
  // and the effect stays hidden.
  EXPECT_FALSE(trigger->collide);
  EXPECT_FALSE(effect->activeSelf());
  EXPECT_TRUE(capture.contains("Missing reference in ActivateTrigger.onTriggerEnter of \"Trap\""));
}

TEST_F(ReceiverTest, TheCameraRiderKeepsToTheMainCamera) {
  GameObject& head = object("Head");
  head.setTag("MainCamera");
  head.addComponent<Camera>();
  head.transform().setPosition({1, 2, 3});
  head.transform().setEulerAngles({0, 90, 0});
  auto& rider = object("Cut").addComponent<CameraCutSequences>();
  frames(1);
  // The test never sets camGobject: the rider has found the tagged camera by itself within its
  // first frame and taken over its position and rotation.
  EXPECT_EQ(rider.camGobject.get(), &head);
  EXPECT_EQ(rider.transform().position(), Vec3(1, 2, 3));
  EXPECT_NEAR(rider.transform().eulerAngles().y, 90, 1e-3);
}

}  // namespace
}  // namespace somnia::testing
