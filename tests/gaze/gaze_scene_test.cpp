// Gaze buttons as scene designers write them in scene files.
#include <gmock/gmock.h>

#include "gaze_fixture.h"
#include "platform/scene_file/scene_file.h"

namespace somnia::testing {
namespace {

// The button refers to the manager, which stands before it, and to the tooltip, which stands after
// it, so a reference must also work ahead of its id. No line refers to the fill bar: the button
// has to find it among its children.
const char* kMenu = R"(
objects:
  - name: Camera
    tag: MainCamera
    components:
      - type: HeadTracker
    children:
      - name: Crosshair
        position: [0, 0, 0.5]
        components:
          - type: SpriteRenderer
            color: [1, 1, 1, 0.5]
          - type: QRV_Zapper
            colorOnHover: [1, 0.3, 0.3, 1]
            rayLength: 5
  - name: Manager
    id: manager
    components:
      - type: Test_GazeTarget
  - name: loadlevelMenu
    children:
      - name: PlayButton
        position: [0, 0, 3]
        components:
          - type: BoxCollider
            size: [1, 0.4, 0.05]
          - type: SpriteRenderer
          - type: QRV_ZapperAction
            timeToActivate: 0.5
            waitTime: 1
            resetOnActivate: true
            changeColorOnHover: true
            newColorOnHover: [0.8, 0.8, 1, 1]
            tooltipGameObject: {ref: tip}
            CallFunctionOnActivate: activate
            GameObjectToActivate: {ref: manager}
        children:
          - name: HorizontalFillBarForMenu
            children:
              - name: fill
          - name: PlayTooltip
            id: tip
)";

class GazeSceneTest : public EngineTest {
 protected:
  GazeSceneTest() {
    engine.startScene(loadSceneText(engine.assets(), kMenu, "menu.yaml", "menu", 0));
    // The callback reads head in each frame, so a test turns the head by assigning the member and
    // then running a frame.
    engine.inputSource = [this](Input& in) { in.setHeadRotation(head); };
  }
  GameObject& find(const char* path) { return *engine.scene().find(path); }
  // Pitched 80 degrees up, towards the sky, so no button is under the gaze until a test says so.
  Quat head = quatFromEuler({-80, 0, 0});
};

TEST_F(GazeSceneTest, AMenuButtonFromASceneFileFillsItsBarAndCallsItsFunction) {
  GameObject& play = find("loadlevelMenu/PlayButton");
  auto& button = *GazeButton::on(play, GazeKind::Plain);
  auto& manager = *find("Manager").getComponent<GazeTarget>();
  // The file leaves the tooltip active; the first frame hides it and lets the button find its bar.
  frames(1, 0.25f);
  EXPECT_FALSE(play.transform().find("PlayTooltip")->gameObject().activeSelf());
  EXPECT_EQ(button.bar()->name(), "HorizontalFillBarForMenu");

  head = headRotationToward(engine, play.transform().position());
  frames(1, 0.25f);
  // 0.25 s of the 0.5 s needed fills half the bar.
  EXPECT_EQ(button.bar()->transform().find("fill")->localScale().x, 0.5f);
  EXPECT_TRUE(play.transform().find("PlayTooltip")->gameObject().activeSelf());
  EXPECT_EQ(play.getComponent<SpriteRenderer>()->color, Color(0.8f, 0.8f, 1, 1));
  EXPECT_EQ(find("Camera/Crosshair").getComponent<SpriteRenderer>()->color, Color(1, 0.3f, 0.3f, 1));
  // The second quarter completes the 0.5 s and fires the button.
  frames(1, 0.25f);
  EXPECT_THAT(manager.calls, ::testing::ElementsAre("activate"));
  // resetOnActivate clears the flag in the same frame as the call.
  EXPECT_FALSE(button.isActivated);
  EXPECT_TRUE(capture.texts(LogLevel::Warning).empty());
}

// As a player would: a timeline looks at the button long enough, then at the sky.
TEST_F(GazeSceneTest, ATimelineLookingAtTheButtonCallsItsFunctionOnce) {
  // The look lasts from 0.5 s to 1.5 s. The button fires after 0.5 s and then cools down for 1 s,
  // so a second call does not fit before the head turns away.
  runTimeline("- at: 0.5\n  look_at: loadlevelMenu/PlayButton\n- at: 1.5\n  head: {pitch: -80}\n", 1.0f, 0.25f);
  EXPECT_THAT(find("Manager").getComponent<GazeTarget>()->calls, ::testing::ElementsAre("activate"));
  expectNoErrors();
}

}  // namespace
}  // namespace somnia::testing
