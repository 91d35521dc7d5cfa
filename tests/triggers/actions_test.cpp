// Click and proximity actions: the click sensor's flags with the real pointer, the members of each job
// differing exactly where their rows say, the popup box as the immediate-mode recorder sees it, and trigger
// volumes that any collider sets off.
#include "effects/effects_components.h"
#include "platform/render/camera_filter.h"
#include "platform/ui/gui.h"
#include "platform/ui/ui_module.h"
#include "triggers/actions.h"
#include "triggers_fixture.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture for single actions. proximity() and clickAction() each put one action on an object of
// its own, while enter() and leave() move one shared ball in and out of the origin, where the
// trigger boxes stand. Tests that build several actions in turn must move the ball away again, or
// the next box would start with the ball already inside.
class ActionsTest : public TriggersTest {
 protected:
  ActionsTest() { registerEffectsComponents(ComponentRegistry::instance()); }

  // A proximity trigger box at the origin carrying `type`, and a ball ready to enter it.
  template <class T = ReadyAction>
  T& proximity(const char* type, const std::string& name = "Trap") {
    GameObject& o = volume(name, {0, 0, 0});
    o.getComponent<BoxCollider>()->isTrigger = false;  // the action makes it a trigger
    // The cast is unchecked, so the type named by the string has to derive from T; the same holds
    // in clickAction().
    return static_cast<T&>(o.addComponent(type));
  }
  // The first step lets a newly added action start, and lets physics see the ball outside the box;
  // only then does the move to the origin count as an entry, in the second step. Stay events begin
  // with the step after that. A ball set by the test beforehand is used instead of the default
  // one.
  void enter() {
    if (!ball) ball = &visitor("Ball");
    steps(1);
    ball->transform().setPosition({0, 0, 0});
    steps(1);
  }
  // Needs a ball, so enter() must have run first or the test must have set one.
  void leave() {
    ball->transform().setPosition({-20, 0, 0});
    steps(1);
  }
  template <class T = ReadyAction>
  T& clickAction(const char* type, const std::string& name = "Button") {
    return static_cast<T&>(object(name).addComponent(type));
  }
  // Sends the event straight to the action's object, with no pointer or click sensor involved; the
  // action reacts during the call, before any frame runs.
  void click(Component& action) { action.gameObject().broadcast("OnMouseUpEvent"); }
  bool gone(const std::string& name) { return engine.scene().find(name) == nullptr; }
  // Frames of 0.02 s around `seconds` from now: the object is there two frames before and gone two frames
  // after (sums of 0.02 are not exact in binary, and a wait begun in a physics step counts from its frame).
  void expectGoneAfter(const std::string& name, float seconds) {
    // Adding 0.5 rounds to the nearest frame, as the cast alone would turn 99.99 into 99. For 0.5
    // s this gives 25 frames: the object must still be there after 23 and be gone after 27.
    int n = static_cast<int>(seconds / 0.02f + 0.5f);

    frames(n - 2, 0.02f);
    EXPECT_FALSE(gone(name));
    frames(4, 0.02f);
    EXPECT_TRUE(gone(name));

  }
  UiModule& ui() { return *engine.module<UiModule>(); }

  GameObject* ball = nullptr;
};

TEST_F(ActionsTest, OnlyTheSelectedPointerEventsReachTheActionsBelowTheClickedObject) {
  pointerRig();
  struct Case {
    const char* sensor;
    bool detectUp;
  };
  // Both sensor types run with and without the up flag, and the down flag is on in every case. The
  // lamp therefore shows that a hide action answers the up event alone: with only down selected it
  // stays lit.
  for (const Case& c : {Case{"ClickSensorCS", false}, Case{"ClickSensorCS", true}, Case{"ClickSensor", false}, Case{"ClickSensor", true}}) {
    SCOPED_TRACE(std::string(c.sensor) + (c.detectUp ? " with up" : " without up"));
    GameObject& lamp = object("Lamp");
    GameObject& door = clickable("Door", 0);
    GameObject& sensorHolder = object("Sensor", &door);
    auto& sensor = static_cast<ClickSensorAction&>(sensorHolder.addComponent(c.sensor));
    sensor.detectMouseDown = true;
    sensor.detectMouseUp = c.detectUp;
    // The action sits beside the sensor's object, not under it, so the event has to be passed down
    // from the door to be received here.
    auto& hide = static_cast<HideAction&>(object("Hider", &door).addComponent("ClickHideObject"));  // below the door
    hide.objectToHide = &lamp;
    // The sensor makes the door's collider a trigger when it starts, which needs a frame.
    frames(1);
    EXPECT_TRUE(door.getComponent<BoxCollider>()->isTrigger);
    // Hover, press and release over the door make one full click; each state builds on the one
    // before.
    point(&door, false);
    point(&door, true);
    point(&door, false);
    EXPECT_EQ(lamp.activeSelf(), !c.detectUp);
    door.destroy();
    lamp.destroy();
    // Takes the pointer off everything, so that the next case starts with nothing hovered or
    // pressed.
    point(nullptr, false);
  }
  EXPECT_THAT(capture.texts(LogLevel::Error), IsEmpty());
}

// destroyMeAfterwards: when each member's own object goes after its action.
TEST_F(ActionsTest, EachMemberDestroysItsOwnObjectWhenItsRowSays) {
  struct Case {
    const char* type;
    float destroyedAfter;  // seconds of scaled time; 0: at the end of the action's frame
  };
  const Case cases[] = {
      {"ClickHideObjectCS", 2}, {"ClickHideObject", 0}, {"ClickLoadLevelCS", 2}, {"ClickLoadLevel", 0},
      {"ClickOpenWebsiteCS", 2}, {"ClickOpenWebsite", 0}, {"ClickShowObjectCS", 0}, {"ClickShowObject", 0},
      {"ProximityHideObjectCS", 0}, {"EasyOnTriggerHideObject", 0}, {"ProximityLoadLevelCS", 0},
      {"EasyOnTriggerLoadLevel", 0}, {"ProximityOpenWebsiteCS", 0}, {"EasyOnTriggerOpenWebsite", 0},
      {"ProximityShowObjectCS", 0}, {"EasyOnTriggerShowObject", 0}, {"ProximityShowBloodCS", 0},
  };
  GameObject& camera = object("Camera");
  // Starts switched off, so that finding it enabled at the end proves that the last case of the
  // table did its work.
  camera.addComponent("BloodFilter").setEnabled(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    GameObject& prop = object("Prop");
    bool isClick = std::string(c.type).starts_with("Click");
    ReadyAction& a = isClick ? clickAction(c.type, "Own") : proximity(c.type, "Own");
    a.destroyMeAfterwards = true;
    // Gives each job the target it needs; a cast to another job yields null and is skipped. The
    // website members need no target here.
    if (auto* h = dynamic_cast<HideAction*>(&a)) h->objectToHide = &prop;
    if (auto* s = dynamic_cast<ShowAction*>(&a)) s->shown = &prop;
    if (auto* s = dynamic_cast<SwitchOnAction*>(&a)) s->target = &camera;
    if (auto* l = dynamic_cast<LoadLevelAction*>(&a)) l->sceneFileName = "nowhere";
    frames(1);
    // A click action has already run when its frame begins, so that one frame is enough to remove
    // the object. For a proximity action the last step inside enter() does the same.
    if (isClick) {
      click(a);
      frames(1, 0.02f);
    } else {
      enter();
    }
    if (c.destroyedAfter == 0) {
      EXPECT_TRUE(gone("Own"));
    } else {
      EXPECT_FALSE(gone("Own"));
      // Together with the click's own frame this makes 100 frames, where the object must still
      // exist. The two frames after it leave room for the rounding of summed 0.02 s steps.
      frames(99, 0.02f);  // 1.98 s
      EXPECT_FALSE(gone("Own"));
      frames(2, 0.02f);
      EXPECT_TRUE(gone("Own"));
    }
    // Objects are looked up by name, so an "Own" left over from a failed case would be mistaken
    // for that of the next one.
    if (!gone("Own")) engine.scene().find("Own")->destroy();
    prop.destroy();
    // Puts the ball outside again, so that the next box at the origin sees a new entry. There is
    // no ball until the first proximity case, as the click cases come first.
    if (ball) ball->transform().setPosition({-20, 0, 0});
    frames(1, 0.02f);
  }
  EXPECT_TRUE(camera.getComponent("BloodFilter")->enabled());
}

TEST_F(ActionsTest, DestroyMeAfterwardsMakesAnActionHappenOnceAndWithoutItItRepeats) {
  for (bool once : {true, false}) {
    SCOPED_TRACE(once ? "once" : "every entry");
    GameObject& lamp = object("Lamp");
    auto& hide = proximity<HideAction>("EasyOnTriggerHideObject");
    hide.objectToHide = &lamp;
    hide.destroyMeAfterwards = once;
    enter();
    EXPECT_FALSE(lamp.activeSelf());
    // Lighting the lamp again makes the second entry visible. With once set, the trap is gone and
    // the lamp stays lit; without it, the second entry hides the lamp again. In both cases the
    // lamp's state equals the flag.
    lamp.setActive(true);
    leave();
    enter();
    EXPECT_EQ(lamp.activeSelf(), once);
    // When the trap has destroyed itself, the reference "hide" no longer refers to a living
    // component, so the name is checked before it is used.
    if (!gone("Trap")) hide.gameObject().destroy();
    lamp.destroy();
    leave();
  }
}

TEST_F(ActionsTest, TwinsOfTheShowJobDifferInWhereTheObjectIsAndWhetherItIsHiddenFirst) {
  GameObject& a = object("A");
  GameObject& b = object("B");
  auto& cs = clickAction<ShowAction>("ClickShowObjectCS", "CS");
  auto& twin = clickAction<ShowAction>("ClickShowObject", "Twin");
  // Both types keep their object in the same C++ member, shown, but expose it under different
  // field names: the twin calls the object it shows objectToHide.
  EXPECT_NE(cs.type().findField("objectToShow"), nullptr);
  EXPECT_EQ(twin.type().findField("objectToShow"), nullptr);
  EXPECT_NE(twin.type().findField("objectToHide"), nullptr);
  EXPECT_FALSE(cs.hideBeforeShow);
  EXPECT_TRUE(twin.hideBeforeShow);
  cs.shown = &a;
  twin.shown = &b;
  frames(1);
  EXPECT_TRUE(a.activeSelf());   // left as the scene has it
  EXPECT_FALSE(b.activeSelf());  // hidden at start
  click(twin);
  EXPECT_TRUE(b.activeSelf());
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
}

// Which members ready their sound when they are created, and which only when they start.
TEST_F(ActionsTest, SoundMembersPrepareWhenTheirRowSays) {
  struct Case {
    const char* type;
    bool preparedOnCreate;
  };
  for (const Case& c : {Case{"ClickPlaySoundCS", true}, Case{"ClickPlaySound", false}, Case{"ProximityPlaySoundCS", false},
                        Case{"EasyOnTriggerPlaySound", false}}) {
    SCOPED_TRACE(c.type);
    GameObject& o = volume("Speaker", {10, 0, 0});
    // Keeping the object inactive delays the action's creation until the clip and the sound are
    // both set. Otherwise a member that prepares on creation would find neither.
    o.setActive(false);  // the action is created when its object is next active
    auto& audio = o.addComponent<AudioSourceComponent>();
    audio.clip = clip("hum", 5);
    auto& sound = static_cast<PlaySoundAction&>(o.addComponent(c.type));
    sound.soundToPlay = clip("scream", 0.5);
    o.setActive(true);
    // Checked before any frame has run, so only members that prepare on creation have swapped in
    // their clip and switched off playOnAwake. The frame below starts the others, after which all
    // four must be in the same state.
    EXPECT_EQ(audio.clip.get() == sound.soundToPlay.get(), c.preparedOnCreate);
    EXPECT_EQ(audio.playOnAwake, !c.preparedOnCreate);
    frames(1);
    EXPECT_EQ(audio.clip.get(), sound.soundToPlay.get());
    EXPECT_FALSE(audio.playOnAwake);
    o.destroy();
    // Carries out the destruction before the next case makes another "Speaker" in the same place.
    frames(1);
  }
}

TEST_F(ActionsTest, LoadLevelDefaultsDifferBetweenTheSets) {
  struct Case {
    const char* type;
    const char* scene;
  };
  // Only ProximityLoadLevelCS has a default scene of its own. The type name also serves as the
  // object name, which keeps the four objects apart.
  for (const Case& c : {Case{"ClickLoadLevelCS", "Level2"}, Case{"ClickLoadLevel", "Level2"},
                        Case{"ProximityLoadLevelCS", "04_course_poursuite"}, Case{"EasyOnTriggerLoadLevel", "Level2"}})
    EXPECT_EQ(clickAction<LoadLevelAction>(c.type, c.type).sceneFileName, c.scene) << c.type;
}

TEST_F(ActionsTest, WebAddressesArePrefixedOnceLoggedAndOpenedThroughTheSafeOpener) {
  BuildList list;
  // Has to be set before the actions are added: an action whose address is not given has already
  // taken this default when addComponent returns, as the check on "fallback" shows without running
  // a frame.
  list.settings["defaultWebsite"] = "https://duckduckgo.com/";
  engine.setBuildList(list);
  auto& plain = clickAction<WebsiteAction>("ClickOpenWebsite", "Plain");
  plain.websiteURL = "example.org/somnia";
  auto& secure = clickAction<WebsiteAction>("ClickOpenWebsiteCS", "Secure");
  secure.websiteURL = "https://example.org/safe";
  auto& fallback = clickAction<WebsiteAction>("ClickOpenWebsite", "Default");
  EXPECT_EQ(fallback.websiteURL, "https://duckduckgo.com/");
  // The first click writes the prefixed address back into websiteURL, so the second finds the
  // prefix in place and neither adds nor logs it again. That is why the address is opened twice
  // but logged once.
  click(plain);
  click(plain);
  click(secure);
  click(fallback);
  EXPECT_THAT(engine.openedURLs, ElementsAre("http://example.org/somnia", "http://example.org/somnia",
                                             "https://example.org/safe", "https://duckduckgo.com/"));
  EXPECT_EQ(plain.websiteURL, "http://example.org/somnia");
  EXPECT_THAT(capture.texts(LogLevel::Info), ::testing::Contains("http://example.org/somnia").Times(1));  // when prefixed
}

TEST_F(ActionsTest, ThePopupLayoutGrowsWithLongTexts) {
  struct Case {
    int width;
    std::string text;
    int previous;
    int offset;
  };
  // The offsets fit a line of width / 10 characters and 10 units for each full line in the text.
  // At width 200 a line holds 20 characters, so 45 of them give 45 / 20 = 2 lines and an offset of
  // 20. At width 5 the width counts as 10, a line holds one character, and the five letters of
  // "short" give 50.
  const Case cases[] = {
      {100, "Text to show here", 0, 10},       // 17 characters, 10 a line
      {100, std::string(25, 'x'), 0, 20},
      {100, std::string(10, 'x'), 0, 0},       // not longer than a line
      {100, std::string(10, 'x'), 20, 20},     // keeps the value of an earlier longer text
      {200, std::string(45, 'x'), 0, 20},
      {100, "\xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9", 0, 10},  // 11 characters, 17 bytes
      {5, "short", 0, 50},                     // under the least width: counted as 10, no division by zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(popupLayout(100, 100, c.width, 100, c.text, c.previous).textOffsetHeight, c.offset);
  }
  // The picture ends at 120 + 50 = 170, where the text begins, and the button starts 25 below
  // that. The click popup test expects these same rectangles from the recorder.
  PopupLayout l = popupLayout(100, 100, 100, 100, "Text to show here", 0);
  EXPECT_THAT(l.box, ElementsAre(100, 100, 100, 120));
  EXPECT_THAT(l.picture, ElementsAre(110, 120, 90, 50));
  EXPECT_THAT(l.text, ElementsAre(110, 170, 90, 60));
  EXPECT_THAT(l.button, ElementsAre(110, 195, 80, 20));
}

// The popup as the recorder saw it in the last pass: kind, text and rectangle of each call.
std::vector<std::string> drawn(UiModule& ui) {
  std::vector<std::string> out;
  for (const GuiDraw& d : ui.guiRecorder()->lastFrame()) {
    // Indexed by the draw kind's enum value, so the names have to stay in the order of that enum.
    const char* kinds[] = {"label", "box", "button", "texture"};
    out.push_back(std::string(kinds[static_cast<int>(d.kind)]) + " '" + d.text + "' " + std::to_string(int(d.rect.x)) +
                  "," + std::to_string(int(d.rect.y)) + " " + std::to_string(int(d.rect.width)) + "x" +
                  std::to_string(int(d.rect.height)));
  }
  return out;
}

TEST_F(ActionsTest, AClickPopupIsDrawnUntilOkayAndTheTwinsCloseDifferently) {
  auto& cs = clickAction<PopupAction>("ClickPopupGUICS", "CS");
  cs.destroyMeAfterwards = true;
  frames(1);
  EXPECT_THAT(drawn(ui()), IsEmpty());
  click(cs);
  frames(1);
  EXPECT_THAT(drawn(ui()), ElementsAre("box 'Title here' 100,100 100x120", "label '' 110,120 90x50",
                                       "label 'Text to show here' 110,170 90x60", "button 'Okay' 110,195 80x20"));
  EXPECT_TRUE(cs.inRange);
  // The press is only taken up by the GUI pass of the next frame, so a frame has to follow it
  // before anything can be checked.
  ui().pressGuiButton("Okay");
  frames(1);
  EXPECT_TRUE(gone("CS"));  // at once

  auto& twin = clickAction<PopupAction>("ClickPopupGUI", "Twin");
  twin.destroyMeAfterwards = true;
  twin.positionX = 300;
  frames(1);
  click(twin);
  frames(1);
  ui().pressGuiButton("Okay");
  // This quarter second handles the press and starts the twin's wait. The 1 + 1 + 6 quarters that
  // follow make the 2 s, and the click among them clears manualClose without prolonging the wait.
  quarters(1);
  EXPECT_TRUE(twin.manualClose);
  EXPECT_FALSE(gone("Twin"));
  quarters(1);
  EXPECT_THAT(drawn(ui()), IsEmpty());  // closed, waiting to go
  click(twin);                           // still reacts during the wait
  quarters(1);
  EXPECT_FALSE(twin.manualClose);
  quarters(6);  // 2 s after "Okay"
  EXPECT_TRUE(gone("Twin"));
}

TEST_F(ActionsTest, ProximityPopupsOpenWhileSomethingStaysAndOnlyTheTwinDrawsTheBox) {
  auto& easy = proximity<PopupAction>("EasyOnTriggerPopupGUI");
  enter();
  EXPECT_FALSE(easy.inRange);  // enter plays the sound; the stay steps open it
  steps(1);
  EXPECT_TRUE(easy.inRange);
  EXPECT_EQ(drawn(ui()).size(), 4u);
  // The ball is still inside, so manualClose is what keeps the stay steps from opening the box
  // again. Leaving clears it along with inRange.
  ui().pressGuiButton("Okay");
  steps(1);
  EXPECT_TRUE(easy.manualClose);
  leave();
  EXPECT_FALSE(easy.inRange);
  EXPECT_FALSE(easy.manualClose);  // opens again on the next visit
  // The second trap has the same name and place, so the first must be gone before it is made.
  easy.gameObject().destroy();
  steps(1);

  auto& cs = proximity<PopupAction>("ProximityPopupGUICS");
  cs.destroyMeAfterwards = true;
  enter();
  // The first stay step opens the popup and starts its wait. This member sets inRange like its
  // twin but draws nothing, so the flag is the only sign that it is open.
  steps(1);
  EXPECT_TRUE(cs.inRange);
  EXPECT_THAT(drawn(ui()), IsEmpty());
  expectGoneAfter("Trap", 2);  // 2 s after the first stay step
}

TEST_F(ActionsTest, TheLumoPanelShowsOnEntryAndItsTriggerGoesAfterTheDelayWhileThePlayerStays) {
  GameObject& panel = object("Panel");
  panel.setActive(false);
  auto& lumo = proximity<ProximityPopupLumoUI>("ProximityPopupLumoUI");
  lumo.popupToShow = &panel;
  // This removes the trigger object and not the panel. With the trigger gone nothing reports the
  // player leaving, so the panel stays on.
  lumo.destroyMeAfterwards = true;
  enter();
  EXPECT_TRUE(panel.activeSelf());
  steps(1);  // the first stay step
  expectGoneAfter("Trap", 5);
  steps(5);
  EXPECT_TRUE(panel.activeSelf());  // exit never comes
}

TEST_F(ActionsTest, AnyColliderSetsOffAProximityActionAndAMissingBoxColliderIsReported) {
  GameObject& lamp = object("Lamp");
  auto& hide = proximity<HideAction>("ProximityHideObjectCS");
  hide.objectToHide = &lamp;
  // Set before enter(), which then uses this crate instead of making its own ball. The tag and
  // layer differ from the defaults to show that the action filters by neither.
  ball = &visitor("Crate");
  ball->setTag("cube");
  ball->setLayer(2);
  enter();
  EXPECT_TRUE(hide.gameObject().getComponent<BoxCollider>()->isTrigger);
  EXPECT_FALSE(lamp.activeSelf());

  GameObject& bare = object("Bare");
  bare.addComponent("EasyOnTriggerHideObject");
  // The missing collider is reported when the action starts, so one frame without any visitor is
  // enough.
  frames(1);
  EXPECT_TRUE(capture.contains("Missing reference in EasyOnTriggerHideObject.start of \"Bare\": \"Bare\" has no BoxCollider to make a trigger"));
}

TEST_F(ActionsTest, SwitchOnMembersEnableTheirOwnKindOfComponent) {
  GameObject& camera = object("Camera");
  auto& blood = camera.addComponent("BloodFilter");
  auto& box = camera.addComponent<BoxCollider>();
  auto& quake = camera.addComponent("shake");
  auto& quake2 = camera.addComponent("shake2");
  // The cast gives the list a single element type, without which the loop could not deduce it.
  for (Component* c : {&blood, static_cast<Component*>(&box), &quake, &quake2}) c->setEnabled(false);
  struct Case {
    const char* type;
    Component* target;
    bool atStartWithHide;  // hideBeforeShow switches it on when the action starts
  };
  const Case cases[] = {{"ProximityShowBloodCS", &blood, false},
                        {"ProximityShowColliderCS", &box, true},
                        {"ProximityShowQuakeCS", &quake, false},
                        {"ProximityShowQuakeCS1", &quake2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto& a = proximity<SwitchOnAction>(c.type);
    a.target = &camera;
    // Set on every member, but only the collider member acts on it: its target is already on after
    // the first step, while the other three wait for the entry.
    a.hideBeforeShow = true;
    steps(1);
    EXPECT_EQ(c.target->enabled(), c.atStartWithHide);
    enter();
    EXPECT_TRUE(c.target->enabled());
    a.gameObject().destroy();
    leave();
  }
  EXPECT_EQ(capture.count("Missing reference in shake"), 2u);  // the shakes have no Vibration object set
}

TEST_F(ActionsTest, AnimationAndSoundMembersPrepareTheirTargetAndGoWhenItHasPlayed) {
  GameObject& puppet = object("Puppet");
  auto& animation = puppet.addComponent<Animation>();
  // A clip of 1.5 s that plays once; its length sets how long the action waits before destroying
  // itself.
  animation.clip = Asset<AnimationClipAsset>(std::make_shared<AnimationClipAsset>(AnimationClip("wave", {}, {}, WrapMode::Once, 1.5f)), "wave");
  animation.addClip(animation.clip);
  // Already playing before the action starts, so that stopping it can be told apart from merely
  // switching off automatic play. The twin gets the same treatment below.
  animation.play();
  auto& cs = clickAction<PlayAnimationAction>("ClickPlayAnimationCS", "CS");
  cs.animationToPlay = &animation;
  cs.destroyMeAfterwards = true;
  frames(1);
  EXPECT_FALSE(animation.isPlaying());  // the CS member stops it first
  EXPECT_FALSE(animation.playAutomatically);
  click(cs);
  EXPECT_TRUE(animation.isPlaying());
  // Five quarters are 1.25 s, still short of the clip's 1.5 s; the sixth completes it.
  quarters(5);
  EXPECT_FALSE(gone("CS"));
  quarters(1);  // the clip's 1.5 s
  EXPECT_TRUE(gone("CS"));

  animation.play();
  auto& twin = clickAction<PlayAnimationAction>("ClickPlayAnimation", "Twin");
  twin.animationToPlay = &animation;
  frames(1);
  EXPECT_TRUE(animation.isPlaying());  // the twin only switches off automatic play

  auto& sound = proximity<PlaySoundAction>("EasyOnTriggerPlaySound");
  // The source may be added after the action, because this member looks for it only when it
  // starts, in the step below.
  auto& audio = sound.gameObject().addComponent<AudioSourceComponent>();
  sound.soundToPlay = clip("scream", 0.5);
  sound.destroyMeAfterwards = true;
  steps(1);
  EXPECT_FALSE(audio.playOnAwake);
  EXPECT_EQ(audio.clip.get(), sound.soundToPlay.get());
  enter();
  EXPECT_TRUE(audio.isPlaying());
  // The wait lasts as long as the clip, 0.5 s, counted from the entry that started the sound.
  expectGoneAfter("Trap", 0.5f);
}

}  // namespace
}  // namespace somnia::testing
