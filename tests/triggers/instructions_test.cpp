// Instruction sensors with real trigger volumes and pointer events, the instructions they run, and the
// actor-name receivers of the click relay.
#include "gaze/control_relays.h"
#include "triggers/instructions.h"
#include "triggers_fixture.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The name in the message is that of the sensor's topmost object, so a test that expects this text
// has to place its sensor below an object called "Room". Proximity sensors log it as information,
// click sensors as an error.
const char* kNoInstruction =
    "Error found at: Room | There is no instructions assigned to be executed. Assign an instruction or set the size "
    "of instructions to 0";

// A proximity sensor on a trigger volume at the origin, below "Room". Tests fill its lists with
// logged() objects, which write their names to the journal when executed, and move visitors in and
// out. takeJournal() returns the names and empties the journal, so each check sees only what ran
// since the last one.
class ProximitySensorTest : public TriggersTest {
 protected:
  ProximitySensorTest() {
    GameObject& room = object("Room");
    zone = &volume("Zone", {0, 0, 0});
    zone->transform().setParent(&room.transform());
    sensor = &zone->addComponent<CueProximitySensor>();
  }
  GameObject* zone;
  CueProximitySensor* sensor;
};

TEST_F(ProximitySensorTest, RunsTheListInOrderAndReportsAnEmptyEntryAsInformation) {
  sensor->OnEnterInstructions = {&logged("First"), nullptr, &logged("Third")};
  GameObject& player = visitor("Player");
  // A step with the player still outside: nothing may run yet, and the move that follows then
  // counts as an entry.
  steps(1);
  EXPECT_THAT(takeJournal(), IsEmpty());
  player.transform().setPosition({0, 0, 0});
  steps(1);
  // The null entry in the middle is skipped with a message and does not end the walk, so the third
  // entry still runs.
  EXPECT_THAT(takeJournal(), ElementsAre("First", "Third"));
  EXPECT_EQ(capture.count(kNoInstruction), 1u);
  EXPECT_THAT(capture.texts(LogLevel::Info), ::testing::Contains(kNoInstruction));
  EXPECT_THAT(capture.texts(LogLevel::Error), IsEmpty());
}

TEST_F(ProximitySensorTest, EveryColliderEntersStaysAndLeavesWhateverItsTagOrLayer) {
  sensor->OnEnterInstructions = {&logged("Enter")};
  sensor->OnStayInstructions = {&logged("Stay")};
  sensor->OnExitInstructions = {&logged("Exit")};
  GameObject& player = visitor("Player");
  GameObject& crate = visitor("Crate", {20, 0, 0});
  crate.setTag("cube");
  crate.setLayer(2);
  steps(1);
  player.transform().setPosition({0, 0, 0});
  // Placed slightly off the player but still inside the volume, so both colliders enter in the
  // same step and the enter list runs twice.
  crate.transform().setPosition({0.5f, 0, 0});
  steps(1);
  EXPECT_THAT(takeJournal(), ElementsAre("Enter", "Enter"));
  // Three steps with two colliders inside give 3 x 2 = 6 runs of the stay list.
  steps(3);  // each step, once per collider inside
  EXPECT_THAT(takeJournal(), ElementsAre("Stay", "Stay", "Stay", "Stay", "Stay", "Stay"));
  crate.transform().setPosition({20, 0, 0});
  steps(1);
  // In the step in which the crate leaves, it causes an exit and no stay; the single "Stay" comes
  // from the player, who is still inside.
  EXPECT_THAT(takeJournal(), ElementsAre("Stay", "Exit"));
}

TEST_F(ProximitySensorTest, AnEmptyListLogsNothingAndAnInstructionWithoutReceiverIsReported) {
  GameObject& bare = object("Bare");
  // The object has no component that answers "Execute", which is reported only when the list runs.
  // The enter and stay lists remain empty.
  sensor->OnExitInstructions = {&bare};
  GameObject& player = visitor("Player");
  steps(1);
  player.transform().setPosition({0, 0, 0});
  // One step for the entry and two for staying, so both empty lists have been walked by the time
  // the log is checked.
  steps(3);
  EXPECT_THAT(capture.lines(), IsEmpty());
  player.transform().setPosition({20, 0, 0});
  steps(1);
  EXPECT_EQ(capture.count("SendMessage Execute has no receiver!"), 1u);
}

// A click sensor on a child of the door, with one logged instruction for each kind of pointer
// event, and a wall as a second object to point at. The pointer hits the door, not the sensor's
// own object, so events reach the sensor only through the transmitter it puts on its parent.
class ClickSensorTest : public TriggersTest {
 protected:
  ClickSensorTest() {
    pointerRig();
    door = &clickable("Door", 0);
    GameObject& child = object("DoorSensor", door);
    sensor = &child.addComponent<CueClickSensor>();
    sensor->OnMouseDownInstructions = {&logged("Down")};
    sensor->OnMouseUpInstructions = {&logged("Up")};
    sensor->OnMouseDragInstructions = {&logged("Drag")};
    sensor->OnMouseEnterInstructions = {&logged("Enter")};
    sensor->OnMouseExitInstructions = {&logged("Exit")};
    other = &clickable("Wall", 3);
    frames(1);  // the sensor starts and puts its transmitter on the door
  }
  GameObject* door;
  GameObject* other;
  CueClickSensor* sensor;
};

TEST_F(ClickSensorTest, TheTransmitterOnTheClickedObjectRelaysEveryPointerEvent) {
  auto* transmitter = door->getComponent<CueClickSensorTransmit>();
  ASSERT_NE(transmitter, nullptr);
  EXPECT_EQ(transmitter->cs.get(), sensor);
  EXPECT_TRUE(door->getComponent<BoxCollider>()->isTrigger);
  struct Step {
    GameObject* at;
    bool down;
    std::vector<std::string> runs;
  };
  // Each row is a pointer state that follows on from the one before, so rows cannot be reordered
  // or tested alone. The object that was pressed keeps receiving drag and up until the release,
  // wherever the pointer is, while enter and exit follow the pointer itself. The press gives
  // "Down" alone; "Drag" starts with the next held state.
  const std::vector<Step> timeline = {
      {door, false, {"Enter"}},
      {door, true, {"Down"}},
      {door, true, {"Drag"}},
      {other, true, {"Drag", "Exit"}},  // held after going down on the door, now off it
      {other, false, {"Up"}},           // released off it: the up list still runs
      {other, true, {}},                // pressing the wall runs nothing of the door
      {door, false, {"Enter"}},         // released over the door after going down elsewhere: no up
  };
  for (size_t i = 0; i < timeline.size(); ++i) {
    point(timeline[i].at, timeline[i].down);
    EXPECT_EQ(takeJournal(), timeline[i].runs) << "step " << i;
  }
  EXPECT_THAT(capture.texts(LogLevel::Error), IsEmpty());
}

TEST_F(ClickSensorTest, AnEmptyEntryIsAnErrorNamingTheRootAndTheWalkGoesOn) {
  GameObject& room = object("Room");
  // Makes "Room" the topmost object above the sensor, which is the name the expected message
  // carries.
  door->transform().setParent(&room.transform());
  // Replaces the list set by the fixture after the sensor has already started, so lists are read
  // when the event comes and not at start.
  sensor->OnMouseUpInstructions = {nullptr, &logged("Up")};
  point(door, false);
  point(door, true);
  point(door, false);
  EXPECT_THAT(takeJournal(), ElementsAre("Enter", "Down", "Up"));
  EXPECT_THAT(capture.texts(LogLevel::Error), ElementsAre(kNoInstruction));
}

TEST_F(ClickSensorTest, ASensorWithoutAParentReportsItAndAnotherStillWorks) {
  // The sensor starts, and reports its missing parent, in the frames that the pointer calls below
  // run.
  object("Loose").addComponent<CueClickSensor>();
  point(door, false);
  point(door, true);
  EXPECT_THAT(takeJournal(), ElementsAre("Enter", "Down"));
  EXPECT_TRUE(capture.contains("Missing reference in CueClickSensor.start of \"Loose\": the sensor has no parent"));
}

// Runs instructions without physics or pointer: run() hands one object to runInstructions() in the
// way a sensor does, with empty entries reported as errors.
class InstructionTest : public TriggersTest {
 protected:
  // Runs one instruction object as a sensor would.
  void run(GameObject& instruction) {
    runInstructions(object("Sensor").addComponent<CueProximitySensor>(), {&instruction}, LogLevel::Error);
  }
};

TEST_F(InstructionTest, ShowAndHideWalkTheirListsAndOnlyHidingReportsAnEmptyEntry) {
  GameObject& a = object("A");
  GameObject& b = object("B");
  GameObject& parent = object("Script");
  // Placed below "Script", so that the expected message shows both names: the topmost object, then
  // the instruction's own.
  GameObject& step = object("Step", &parent);
  auto& hide = step.addComponent<HideObjectInstruction>();
  hide.gameObjectToHide = {&a, nullptr, &b};
  run(step);
  EXPECT_FALSE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());
  EXPECT_THAT(capture.texts(LogLevel::Error),
              ElementsAre("Error found at: Script -> Step | There is no game object specified. Specify a game object to hide"));
  capture.clear();
  hide.setEnabled(false);
  step.addComponent<ShowObjectInstruction>().gameObjectToShow = {nullptr, &a, &b};
  // The hide instruction remains on the same object as the show instruction. With its list empty
  // it has nothing to hide or report, so what is checked below comes from the show instruction
  // alone, which passes over its null entry in silence.
  hide.gameObjectToHide.clear();
  run(step);
  EXPECT_TRUE(a.activeSelf());
  EXPECT_TRUE(b.activeSelf());
  EXPECT_THAT(capture.texts(LogLevel::Error), IsEmpty());
}

TEST_F(InstructionTest, DestroyingAnswersExecuteOrActiveActionAndReportsANoneObject) {
  GameObject& step = object("Kill");
  GameObject& byExecute = object("ByExecute");
  GameObject& byAction = object("ByAction");
  step.addComponent<DestroyObjectInstruction>().objectToDestroy = &byExecute;
  step.addComponent<DestroyObjectInstructionVelk>().objectToDestroy = &byAction;
  // The two instructions on this object answer different messages, so each send marks only one
  // target: active_action the Velk one's, "Execute" the other's.
  step.send("active_action");
  EXPECT_FALSE(byExecute.destroyRequested());
  EXPECT_TRUE(byAction.destroyRequested());
  step.send("Execute");  // the Velk one does not answer it
  EXPECT_TRUE(byExecute.destroyRequested());
  // Carries out both destructions, after which the references count as empty. Each instruction
  // then reports its missing object once, which makes the two expected messages. "Kill" appears
  // twice in them because an object without a parent is its own topmost object.
  frames(1);
  step.send("Execute");
  step.send("active_action");
  EXPECT_EQ(capture.count("Error found at: Kill -> Kill | There is no game object specified. Specify a game object to destroy"), 2u);
}

TEST_F(InstructionTest, OneExecuteRunsEveryInstructionOnTheObjectInOrder) {
  GameObject& door = object("Door");
  GameObject& step = object("Slam");
  auto& audio = step.addComponent<AudioSourceComponent>();
  // Keeps the source silent at start, so that a playing source later proves the instruction ran.
  audio.playOnAwake = false;
  audio.clip = clip("old", 1);
  step.addComponent<HideObjectInstruction>().gameObjectToHide = {&door};
  auto& sound = step.addComponent<PlaySoundInstruction>();
  sound.audioToPlay = clip("slam", 0.5);
  frames(1);
  // A single "Execute" reaches both instructions on the object, so one run hides the door and also
  // plays the sound.
  run(step);
  EXPECT_FALSE(door.activeSelf());
  EXPECT_EQ(audio.clip.get(), sound.audioToPlay.get());  // the held clip is replaced
  EXPECT_TRUE(audio.isPlaying());
}

TEST_F(InstructionTest, PlayAudioPlaysTheHeldClipAndAClipLessSourcePlaysNothing) {
  GameObject& step = object("Hum");
  auto& audio = step.addComponent<AudioSourceComponent>();
  audio.playOnAwake = false;
  step.addComponent<PlayAudioInstruction>();
  frames(1);
  // No clip is held yet, so this run plays nothing; the same instruction works in the second run,
  // once the source has a clip.
  run(step);
  EXPECT_FALSE(audio.isPlaying());
  audio.clip = clip("hum", 1);
  run(step);
  EXPECT_TRUE(audio.isPlaying());
}

TEST_F(InstructionTest, LoadingASceneDoesNotStopTheWalkAndWebAddressesGoAsTheyStand) {
  GameObject& load = object("Load");
  // Comes first in the list, so the later entries prove that asking for another scene does not cut
  // the walk short.
  load.addComponent<LoadLevelInstruction>().LevelName = "05_Prison";
  GameObject& web = object("Web");
  web.addComponent<OpenWebsiteInstruction>().urlToOpen = "example.org/somnia";
  GameObject& quit = object("Quit");
  quit.addComponent<ExitInstruction>();
  GameObject& s = object("Sensor");
  runInstructions(s.addComponent<CueProximitySensor>(), {&load, &web, &quit}, LogLevel::Error);
  EXPECT_THAT(engine.openedURLs, ElementsAre("example.org/somnia"));
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(InstructionTest, AnimationInstructionsWithoutTheirTargetReportItAndTheNextEntryRuns) {
  struct Case {
    const char* type;
    bool withObject;
    const char* expected;
  };
  // Without an object the instruction reports the missing reference itself; with the puppet, a
  // bare object, it reports the component that the puppet lacks.
  const Case cases[] = {
      {"LegacyPlayAnimationInstruction", false, "Missing reference in LegacyPlayAnimationInstruction.Execute of \"Anim\": a GameObject reference is missing"},
      {"LegacyStopAnimInstruction", true, "Missing reference in LegacyStopAnimInstruction.Execute of \"Anim\": \"Puppet\" has no Animation"},
      {"SetBoolKinorInstruction", true, "Missing reference in SetBoolKinorInstruction.Execute of \"Anim\": \"Puppet\" has no Animator"},
      {"SetFloatKinorInstruction", false, "Missing reference in SetFloatKinorInstruction.Execute of \"Anim\""},
      {"SetTriggerKinorInstruction", true, "Missing reference in SetTriggerKinorInstruction.Execute of \"Anim\": \"Puppet\" has no Animator"},
      {"PlayAudioInstruction", false, "Missing reference in PlayAudioInstruction.Execute of \"Anim\": a component reference is missing"},
  };
  GameObject& puppet = object("Puppet");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Drops the messages of earlier cases, so that only the current instruction can satisfy the
    // check.
    capture.clear();
    GameObject& step = object("Anim");
    auto& instruction = step.addComponent(c.type);
    // The cast is unchecked, so withObject may be true only for types that derive from
    // AnimatedObjectInstruction.
    if (c.withObject) static_cast<AnimatedObjectInstruction&>(instruction).AnimatedObject = &puppet;
    frames(1);
    GameObject& s = object("Sensor");
    // The failing instruction comes first and a logged one second: "Next" in the journal shows
    // that a missing reference ends only its own instruction, not the walk.
    runInstructions(s.addComponent<CueProximitySensor>(), {&step, &logged("Next")}, LogLevel::Error);
    EXPECT_TRUE(capture.contains(c.expected)) << ::testing::PrintToString(capture.texts(LogLevel::Error));
    EXPECT_THAT(takeJournal(), ElementsAre("Next"));
  }
}

class ActorNameTest : public TriggersTest {};

TEST_F(ActorNameTest, ReceiversActOnlyOnTheExactNameOfTheirOwnObject) {
  GameObject& button = object("Door");
  GameObject& lamp = object("Lamp");
  button.addComponent<HideObject>().objectToHide = {&lamp};
  struct Case {
    MessageArg name;
    bool acts;
  };
  // The near misses cover letter case, a trailing space, a name too short or too long, and a
  // message with no name at all. Only the last row matches the object's name exactly.
  const Case cases[] = {{"door", false}, {"DOOR", false}, {"Door ", false}, {"Doo", false}, {"Doors", false}, {MessageArg(), false}, {"Door", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.describe());
    // Lit again for each case, so that a lamp found dark was hidden by this very message.
    lamp.setActive(true);
    button.send("Execute", c.name);
    EXPECT_EQ(lamp.activeSelf(), !c.acts);
  }
}

TEST_F(ActorNameTest, ShowHideAlternatesFromItsSceneValueAndShowObjectsShows) {
  GameObject& button = object("Switch");
  GameObject& a = object("A");
  GameObject& b = object("B");
  // Both objects start out shown, so the first matching message hides them and the second shows
  // them; the null entry is passed over each time.
  button.addComponent<ShowHideObject>().objectToShowHide = {&a, nullptr, &b};
  button.send("Execute", MessageArg("Switch"));
  EXPECT_FALSE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());
  button.send("Execute", MessageArg("Switch"));
  EXPECT_TRUE(a.activeSelf());
  EXPECT_TRUE(b.activeSelf());
  GameObject& c = object("C");
  c.setActive(false);
  // Now two receivers share the object, and one message reaches both: this one shows C while the
  // toggle takes its third turn and hides A and B.
  button.addComponent<ShowObjects>().objectToShow = {&c};
  button.send("Execute", MessageArg("Switch"));
  EXPECT_TRUE(c.activeSelf());
  EXPECT_FALSE(a.activeSelf());  // the toggle ran once more
}

TEST_F(ActorNameTest, WebAndAudioReceiversUseTheSafeOpenerAndTheOwnSource) {
  GameObject& button = object("Link");
  button.addComponent<OpenWebsite>().websiteURL = "https://example.org/somnia";
  auto& audio = button.addComponent<AudioSourceComponent>();
  audio.playOnAwake = false;
  auto& play = button.addComponent<PlayAudio>();
  play.audioToPlay = clip("creak", 1);
  frames(1);
  // Another object's name: neither receiver may act, although both sit on the object that got the
  // message.
  button.send("Execute", MessageArg("Elsewhere"));
  EXPECT_THAT(engine.openedURLs, IsEmpty());
  EXPECT_FALSE(audio.isPlaying());
  button.send("Execute", MessageArg("Link"));
  EXPECT_THAT(engine.openedURLs, ElementsAre("https://example.org/somnia"));
  EXPECT_TRUE(audio.isPlaying());
  EXPECT_EQ(audio.clip.get(), play.audioToPlay.get());
}

// The click relay sends "Execute" to its own object once per entry, with the entry's object name.
TEST_F(ActorNameTest, TheClickRelayRunsTheReceiversOfItsOwnObjectOncePerMatchingEntry) {
  GameObject& button = object("Panel");
  GameObject& lamp = object("Lamp");
  auto& toggle = button.addComponent<ShowHideObject>();
  toggle.objectToShowHide = {&lamp};
  auto& relay = button.addComponent<Button2016>();
  GameObject& elsewhere = object("Elsewhere");
  auto& foreign = elsewhere.addComponent<ShowObjects>();
  // The first entry hides the lamp. The second makes the relay send the name "Elsewhere" to its
  // own object, which the toggle ignores, so the lamp stays hidden.
  relay.scriptToRun = {&toggle, &foreign};  // the second names another object: runs nothing
  relay.onClick();
  EXPECT_FALSE(lamp.activeSelf());
  // The lamp is hidden at this point, so two turns show it and hide it again. A single turn would
  // have left it lit, which is how the check tells one run from two.
  relay.scriptToRun = {&toggle, &toggle};  // both name the button's own object: the toggle runs twice
  relay.onClick();
  EXPECT_FALSE(lamp.activeSelf());
  EXPECT_TRUE(toggle.hidden);
}

TEST_F(ActorNameTest, DestroyMeWaitsScaledSeconds) {
  GameObject& button = object("Door");
  button.addComponent<DestroyMe>().DestroyDelay = 2;
  // At half speed the delay of 2 scaled seconds takes 4 s of real time, or 16 quarters. After 15
  // of them only 15 x 0.25 x 0.5 = 1.875 s have been counted.
  engine.setTimeScale(0.5f);
  button.send("Execute", MessageArg("Elsewhere"));
  button.send("Execute", MessageArg("Door"));
  quarters(15);  // 3.75 s of real time, 1.875 s scaled
  EXPECT_FALSE(button.destroyRequested());
  quarters(1);  // 4 s real
  EXPECT_FALSE(engine.scene().find("Door"));
}

}  // namespace
}  // namespace somnia::testing
