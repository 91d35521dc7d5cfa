// Pointer events through the event system: ray casts, bubbling, move processing, press and click, drags,
// canvas groups, selection and submit, and a game's own input module in place of the standard one.
#include "support/test_areas.h"
#include "ui_fixture.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the event system the way a player would: a test places logged images, sets the pointer
// and button state, runs frames, then compares the journal of events with the expected order. The
// fixture supplies an overlay canvas, an event system and helpers for moving and clicking. Events
// appear when a frame is run, so each change of input needs a frame before the journal is read,
// and reading it empties it for the next step. The last test swaps in a module of its own that
// builds pointer events from the screen centre and a button.
class EventSystemTest : public UiTest {
 protected:
  // The canvas member is a reference, so it has to be bound in the initialiser list; the event
  // system is added after it.
  EventSystemTest() : canvas(overlayCanvas()) { eventSystem(); }
  void moveTo(Vec2 p) {
    pointer = p;
    frames();
  }
  // Press and release need a frame each, since the button is given as a held state and a change
  // within one frame would go unseen. The button is left up for the next call.
  void click(Vec2 p) {
    pointer = p;
    held = true;
    frames();
    held = false;
    frames();
  }
  // Takes the whole journal but keeps the button events, so enters and exits noted since the last
  // read are dropped and tests of clicks need not list them.
  std::vector<std::string> presses() {
    std::vector<std::string> out;
    for (auto& e : take())
      if (e.ends_with(":down") || e.ends_with(":up") || e.ends_with(":click")) out.push_back(e);
    return out;
  }
  GameObject& canvas;
};

TEST_F(EventSystemTest, PressAndClickGoToTheNearestHandlerUpTheHierarchy) {
  GameObject& panel = image("Panel", canvas, {640, 360}, {600, 400});
  GameObject& button = image("Button", panel, {300, 300}, {100, 50});
  image("Label", button, {300, 300}, {80, 30}, /*log=*/false);  // on top, no handler of its own

  // The pointer is over Label, so the press climbs to Button. Panel covers x from 340 to 940,
  // which leaves 300 outside it: Panel's enter comes from being Button's parent, not from a hit of
  // its own.
  pointer = {300, 300};
  held = true;
  frames();
  // In the frame of the press, down comes before the enters. Panel logs events too but gets no
  // down, because the press stops at the first handler.
  EXPECT_THAT(take(), ElementsAre("Button:down", "Button:enter", "Panel:enter"));
  held = false;
  frames();
  EXPECT_THAT(take(), ElementsAre("Button:up", "Button:click"));
}

TEST_F(EventSystemTest, MovingSendsExitsBeforeEntersUpToTheCommonParent) {
  GameObject& panel = image("Panel", canvas, {640, 360}, {600, 400});
  image("A", panel, {500, 360}, {100, 100});
  image("B", panel, {700, 360}, {100, 100});
  struct Step {
    Vec2 to;
    std::vector<std::string> events;
  };
  // The rows share one pointer, so each starts where the row before it ended. From A to B, Panel
  // stays silent because it is the parent of both and is not left.
  const Step steps[] = {
      {{500, 360}, {"A:enter", "Panel:enter"}},
      {{505, 362}, {}},  // still over A
      {{700, 360}, {"A:exit", "B:enter"}},
      {{640, 250}, {"B:exit"}},  // the panel alone
      {{20, 20}, {"Panel:exit"}},
  };
  for (const Step& s : steps) {
    moveTo(s.to);
    EXPECT_EQ(take(), s.events) << "moving to " << s.to.x << ", " << s.to.y;
  }
}

TEST_F(EventSystemTest, ClickOnlyWhenReleasedOverTheObjectThatTookThePress) {
  image("A", canvas, {200, 200}, {100, 100});
  image("B", canvas, {400, 200}, {100, 100});
  pointer = {200, 200};
  held = true;
  frames();
  // The button is still held while the pointer slides to B, so A keeps the press.
  pointer = {400, 200};
  frames();
  held = false;
  frames();
  EXPECT_THAT(presses(), ElementsAre("A:down", "A:up"));  // up goes to the pressed object, no click anywhere

  // A complete click straight afterwards shows that the abandoned press leaves nothing behind that
  // would block the next one.
  click({200, 200});
  EXPECT_THAT(presses(), ElementsAre("A:down", "A:up", "A:click"));
  click({600, 600});  // over nothing
  EXPECT_THAT(presses(), IsEmpty());
}

TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndEndsWithADropWhereReleased) {
  GameObject& a = image("A", canvas, {200, 200}, {100, 100});
  a.addComponent<DragLog>();
  GameObject& b = image("B", canvas, {400, 200}, {100, 100});
  b.addComponent<DragLog>();
  pointer = {200, 200};
  held = true;
  frames();
  // Throws away the down and enter of the press, so that the checks below see the drag alone.
  take();
  moveTo({205, 200});  // under the 10-pixel threshold
  EXPECT_THAT(take(), IsEmpty());
  // Now 30 pixels from the press, yet still inside A, which reaches to x = 250, so no exit or
  // enter is mixed in. The begin and the first drag arrive in the same frame.
  moveTo({230, 200});
  EXPECT_THAT(take(), ElementsAre("A:beginDrag", "A:drag"));
  moveTo({400, 200});
  EXPECT_THAT(take(), ElementsAre("A:exit", "B:enter", "A:drag"));  // moves are processed before drags
  held = false;
  frames();
  EXPECT_THAT(take(), ElementsAre("A:up", "B:drop", "A:endDrag"));  // released elsewhere: a drop, no click
}

TEST_F(EventSystemTest, ResultsAreTopmostFirstAcrossCanvasesAndSiblings) {
  image("Under", canvas, {300, 300}, {200, 200});
  image("Over", canvas, {300, 300}, {100, 100});
  GameObject& front = overlayCanvas("Front", /*sortingOrder=*/5);
  image("Popup", front, {300, 300}, {50, 50});
  GameObject& world = object("World");
  world.addComponent<Camera>().depth = 3;

  // No frame runs in this test, so the layout has to be brought up to date by hand before the rays
  // are cast.
  ui().updateLayout();
  PointerEventData data(EventSystem::current(engine));
  data.position = {300, 300};
  std::vector<RaycastResult> results;
  EventSystem::current(engine)->raycastAll(data, results);
  std::vector<std::string> names;
  for (auto& r : results) names.push_back(r.gameObject->name());
  // Popup leads through its canvas's higher sorting order; within one canvas the sibling added
  // later lies on top, so Over precedes Under.
  EXPECT_THAT(names, ElementsAre("Popup", "Over", "Under"));

  data.position = {380, 300};  // outside Over and Popup
  // Under covers x from 200 to 400, Over ends at 350 and Popup at 325. The same vector is passed
  // again, and its size of 1 shows that old results are replaced, not appended to.
  EventSystem::current(engine)->raycastAll(data, results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].gameObject->name(), "Under");
}

TEST_F(EventSystemTest, CanvasGroupsStopRaysAndInteraction) {
  GameObject& panel = image("Panel", canvas, {640, 360}, {600, 400}, /*log=*/false);
  GameObject& ok = image("Okay", panel, {640, 360}, {100, 40}, /*log=*/false);
  int clicks = 0;
  ok.addComponent<Button>().addListener([&] { ++clicks; });
  // The group sits on Panel, the parent of the button, so every check below is about a setting
  // reaching down to a child.
  CanvasGroup& group = panel.addComponent<CanvasGroup>();

  click({640, 360});
  EXPECT_EQ(clicks, 1);
  group.interactable = false;
  click({640, 360});
  EXPECT_EQ(clicks, 1);
  // Interaction is restored first, so the click that goes missing next can be blamed on
  // blocksRaycasts alone.
  group.interactable = true;
  group.blocksRaycasts = false;
  moveTo({640, 360});
  EXPECT_FALSE(EventSystem::current(engine)->isPointerOverGameObject());
  click({640, 360});
  EXPECT_EQ(clicks, 1);
  group.blocksRaycasts = true;
  // Ignoring the groups above does not switch off this group's own settings: it still blocks rays,
  // so the pointer counts as over an object.
  group.ignoreParentGroups = true;
  moveTo({640, 360});
  EXPECT_TRUE(EventSystem::current(engine)->isPointerOverGameObject());
}

TEST_F(EventSystemTest, APressedButtonIsSelectedAndSubmitPressesItAgain) {
  GameObject& ok = image("Okay", canvas, {640, 360}, {100, 40}, /*log=*/false);
  int clicks = 0;
  ok.addComponent<Button>().addListener([&] { ++clicks; });
  click({640, 360});
  EXPECT_EQ(EventSystem::current(engine)->currentSelectedGameObject(), &ok);
  // Submit is held for one frame and let go in the next, which is one press. With the pointer
  // click before it, the count reaches 2.
  engine.input().setButtonHeld("Submit", true);
  frames();
  engine.input().setButtonHeld("Submit", false);
  frames();
  EXPECT_EQ(clicks, 2);
  click({20, 700});  // a press over nothing clears the selection
  EXPECT_EQ(EventSystem::current(engine)->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, DisabledHandlersAndInactiveObjectsGetNothing) {
  GameObject& a = image("A", canvas, {200, 200}, {100, 100});
  a.getComponent<EventLog>()->setEnabled(false);
  click({200, 200});
  EXPECT_THAT(take(), IsEmpty());
  a.setActive(false);
  // The log is enabled again on the inactive object, so this half tests inactivity by itself.
  a.getComponent<EventLog>()->setEnabled(true);
  click({200, 200});
  EXPECT_THAT(take(), IsEmpty());
}

TEST_F(EventSystemTest, TheHoveredObjectGetsItsExitWhenAnotherIsDestroyedUnderThePointer) {
  GameObject& panel = image("Panel", canvas, {640, 360}, {600, 400});
  GameObject& a = image("A", panel, {640, 360}, {100, 100});
  moveTo({640, 360});
  take();
  a.destroy();
  frames();  // destroyed at the end of this frame
  frames();
  // Losing the object under the pointer drops the whole hover chain, so Panel is left and entered
  // anew although the pointer has not moved. A, already destroyed, gets no exit.
  EXPECT_THAT(take(), ElementsAre("Panel:exit", "Panel:enter"));
}

// A game's pointer at the centre of the screen that clicks on "Fire1", replacing the standard module.
class CentrePointerModule : public PointerInputModule {
 public:
  void process() override {
    PointerEventData& p = *pointerData(kMousePointerId, true);
    p.position = {static_cast<float>(engine().screen().width / 2), static_cast<float>(engine().screen().height / 2)};
    p.delta = {0, 0};
    // The ray cast has to come after the position is set and before the move and the press, which
    // act on what it found.
    raycastPointer(p);
    processMove(p);
    bool fire = engine().input().getButtonDown("Fire1");
    // One flag serves as both pressed and released, so the frame in which Fire1 goes down yields
    // down, up and click together.
    processPress(p, fire, fire);
  }
  static void describe(TypeBuilder<CentrePointerModule>&) {}
};

TEST_F(EventSystemTest, AGameModuleOnTheEventSystemReplacesTheStandardPointer) {
  GameObject& es = *scene().find("EventSystem");
  // The standard module is switched off first; it precedes the new one on the object and would
  // otherwise stay in charge.
  es.getComponent<StandaloneInputModule>()->setEnabled(false);
  es.addComponent<CentrePointerModule>();
  image("Centre", canvas, {640, 360}, {100, 100});
  pointer = {20, 20};  // the mouse is elsewhere
  frames();
  EXPECT_THAT(take(), ElementsAre("Centre:enter"));
  EXPECT_EQ(EventSystem::current(engine)->currentInputModule(), es.getComponent<CentrePointerModule>());

  engine.input().setButtonHeld("Fire1", true);
  frames();
  engine.input().setButtonHeld("Fire1", false);
  EXPECT_THAT(take(), ElementsAre("Centre:down", "Centre:up", "Centre:click"));

  // The standard module comes first on the object: once enabled it takes over, and the game's pointer leaves.
  es.getComponent<StandaloneInputModule>()->setEnabled(true);
  frames();
  EXPECT_THAT(take(), ElementsAre("Centre:exit"));
  EXPECT_EQ(EventSystem::current(engine)->currentInputModule(), es.getComponent<StandaloneInputModule>());
}

}  // namespace
}  // namespace somnia::testing

namespace somnia::testing {
// Stands outside the unnamed namespace so that the registration code in another source file can
// link to it, yet in this file, where the class is visible.
void registerEventSystemTestComponents(ComponentRegistry& registry) {
  addTestComponent<CentrePointerModule>(registry, "CentrePointerModule");
}
}  // namespace somnia::testing
