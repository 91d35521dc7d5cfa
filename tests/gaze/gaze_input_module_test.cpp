// The gaze as the pointer of on-screen controls: where it points, enter and exit on the way, and "Fire1"
// turned into down, up and click on the click handler under the gaze.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gaze/gaze_input_module.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/ui/raycasters.h"
#include "platform/ui/ui_module.h"
#include "support/engine_test.h"
#include "support/test_areas.h"

namespace somnia::testing {
namespace {

// One log for all controls, so the order of events across different objects can be checked. It
// outlives a test, so the fixture empties it.
std::vector<std::string> eventLog;

// Writes "event object" for each pointer event it gets.
class LookTestControl : public Component,
                        public IPointerEnterHandler,
                        public IPointerExitHandler,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler {
 public:
  void onPointerEnter(PointerEventData&) override { note("enter"); }
  void onPointerExit(PointerEventData&) override { note("exit"); }
  void onPointerDown(PointerEventData&) override { note("down"); }
  void onPointerUp(PointerEventData&) override { note("up"); }
  void onPointerClick(PointerEventData& data) override {
    note("click");
    clickedWith = &data;
  }
  void note(const char* what) { eventLog.push_back(std::string(what) + " " + gameObject().name()); }
  // Keeps the address of the event data, not a copy, so a test can check that the click carried
  // the module's own pointer.
  PointerEventData* clickedWith = nullptr;
  // Registers no messages: the pointer events arrive through the handler interfaces above.
  static void describe(TypeBuilder<LookTestControl>&) {}
};

class GazeInputModuleTest : public EngineTest {
 protected:
  GazeInputModuleTest() {
    eventLog.clear();
    // Reads the flag anew in each frame, so a test presses or releases by changing fire between
    // frames.
    engine.inputSource = [this](Input& in) { in.setButtonHeld("Fire1", fire); };
    GameObject& system = object("EventSystem");
    system.addComponent<EventSystem>();
    gaze = &system.addComponent<VRGazeInputModule>();
    canvas = &object("Canvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<GraphicRaycaster>();
  }

  // A 100 x 100 image centred on the screen, moved by `offset` pixels.
  GameObject& control(const std::string& name, GameObject* parent = nullptr, Vec2 offset = {0, 0}) {
    GameObject& o = object(name, parent ? parent : canvas);
    // The position is relative to the parent, so a child made with no offset lies exactly over its
    // parent and under the same gaze.
    o.addComponent<UIRect>().anchoredPosition = offset;
    o.addComponent<Image>();
    return o;
  }
  UiModule& ui() { return *engine.module<UiModule>(); }
  // Runs only the frame in which the button goes down. The release is seen in the next frame the
  // test runs, so whatever is logged on return came from the press alone.
  void press() {
    fire = true;
    frames(1);
    fire = false;
  }

  bool fire = false;
  VRGazeInputModule* gaze = nullptr;
  GameObject* canvas = nullptr;
};

// Halving drops the remainder: 1081 x 1921 gives 540, 960, and a 1 x 1 screen gives 0, 0.
TEST_F(GazeInputModuleTest, TheGazePointerIsTheScreenCentreHalvedInWholePixels) {
  const std::pair<Screen, Vec2> cases[] = {{{1081, 1921}, {540, 960}}, {{1280, 720}, {640, 360}}, {{1, 1}, {0, 0}}};
  for (const auto& [screen, centre] : cases) {
    engine.screen() = screen;
    frames(1);
    ASSERT_NE(gaze->gazePointer(), nullptr);
    EXPECT_EQ(gaze->gazePointer()->position, centre) << screen.width << " x " << screen.height;
    // The centre moves between the cases, from 540, 960 to 640, 360, and still must not count as
    // pointer movement.
    EXPECT_EQ(gaze->gazePointer()->delta, Vec2(0, 0));
  }
}

// The ray hits the label, which handles no clicks, and the module climbs to the nearest parent
// that does. Down, up and click all come in the frame of the press, without waiting for the
// release.
TEST_F(GazeInputModuleTest, FireOnAButtonsChildSendsDownUpAndClickToTheButton) {
  GameObject& button = control("Button");
  button.addComponent<LookTestControl>();
  GameObject& label = control("Label", &button);
  frames(1);
  EXPECT_EQ(gaze->CurrentRaycast.gameObject.get(), &label);
  EXPECT_EQ(gaze->currentLookAtHandler(), &button);
  // Drops what entering the button has logged, leaving only the events of the press.
  eventLog.clear();

  press();
  EXPECT_EQ(eventLog, (std::vector<std::string>{"down Button", "up Button", "click Button"}));
  EXPECT_EQ(button.getComponent<LookTestControl>()->clickedWith, gaze->gazePointer());
  eventLog.clear();
  frames(3);  // holding nothing, resting on the button: no more clicks
  EXPECT_TRUE(eventLog.empty());
}

TEST_F(GazeInputModuleTest, NothingUnderTheGazeSendsNothing) {
  // An image 100 pixels wide at offset 300 spans 250 to 350 from the centre, so the gaze misses
  // it.
  GameObject& aside = control("Aside", nullptr, {300, 0});
  aside.addComponent<LookTestControl>();
  frames(1);
  press();
  EXPECT_TRUE(eventLog.empty());
  EXPECT_EQ(gaze->currentLookAtHandler(), nullptr);
  EXPECT_FALSE(gaze->CurrentRaycast.isValid());
}

TEST_F(GazeInputModuleTest, AControlWithoutClickHandlerAboveItTakesNoPress) {
  GameObject& panel = control("Panel");
  frames(1);
  EXPECT_EQ(gaze->CurrentRaycast.gameObject.get(), &panel);
  // Being hit and being able to take a click are separate results: the raycast names the panel
  // while the handler stays null.
  EXPECT_EQ(gaze->currentLookAtHandler(), nullptr);
  press();
  EXPECT_TRUE(eventLog.empty());
}

TEST_F(GazeInputModuleTest, MovingTheGazeBetweenControlsExitsTheFirstBeforeEnteringTheNext) {
  GameObject& first = control("First");
  first.addComponent<LookTestControl>();
  GameObject& second = control("Second", nullptr, {300, 0});
  second.addComponent<LookTestControl>();
  frames(1);
  EXPECT_EQ(eventLog, (std::vector<std::string>{"enter First"}));
  eventLog.clear();

  first.getComponent<UIRect>()->anchoredPosition = {-300, 0};
  second.getComponent<UIRect>()->anchoredPosition = {0, 0};
  // Tells the UI module that the layout has changed before the next frame casts the gaze at the
  // new positions.
  ui().canvasChanged();
  frames(1);
  // Both changes fall into one frame, so the shared log also proves their order: the old control
  // is left before the new one is entered.
  EXPECT_EQ(eventLog, (std::vector<std::string>{"exit First", "enter Second"}));
  EXPECT_EQ(gaze->currentLookAtHandler(), &second);
}

}  // namespace
}  // namespace somnia::testing

namespace somnia::testing {
// Has external linkage, unlike the control class, so registration code elsewhere can call it
// without seeing that class.
void registerGazeInputModuleTestComponents(ComponentRegistry& registry) {
  addTestComponent<LookTestControl>(registry, "LookTestControl");
}
}  // namespace somnia::testing
