// Scene files write the look components' parameters by name.
#include <gtest/gtest.h>

#include "gaze/control_relays.h"
#include "gaze/interaction_ray.h"
#include "gaze/mouse_interaction.h"
#include "platform/render/mesh_filter.h"
#include "platform/scene_file/scene_file.h"
#include "support/engine_test.h"
#include "triggers/destroy_self.h"

namespace somnia::testing {
namespace {

class LookSceneFileTest : public EngineTest {};

TEST_F(LookSceneFileTest, TheComponentsReadTheirParameters) {
  // The text uses several forms of reference: an id alone, an id with a component name, and a
  // path. Several of them point to objects further down, such as the vase's panel, so they can be
  // resolved only once the objects exist.
  engine.startScene(loadSceneText(engine.assets(), R"(
objects:
  - name: Camera
    tag: MainCamera
    components:
      - type: Camera
      - type: CameraRaycast
      - type: InteractionRay
        rayLength: 4.5
      - type: VRMouseLook
  - name: Shelf
    children:
      - name: Vase
        id: vase
        components:
          - type: MouseInteraction
            interactionColor: [1, 0, 0]
            interactionSpeed: 2
            emissionIntensity: 0.7
            useCenterScreen: true
            groupedInteraction: true
            numberOfAscent: 2
            interactionDistance: 12
            animationLoop: false
            animationReset: true
            showTooltip: true
            tooltipUIPanel: {ref: panel}
            fixedToTheObject: true
            tooltipPosition: [10, -5]
            tooltipText: "An old vase"
            tooltipColor: "#FF8000"
            tooltipSize: 24
            textResized: true
            tooltipAlignment: Left
            tooltipShadowColor: [0, 0, 0, 0.5]
            tooltipShadowPosition: [-1, -3]
          - type: InteractObject
          - type: RaycastEmission
            rayed: false
          - type: LookAtGiven
            lookObjective: {path: Camera}
  - name: Panel
    id: panel
  - name: Door
    id: door
    components:
      - type: Button2016
        scriptToRun: [{ref: door, component: DestroySelf}, {ref: door}]
      - type: DestroySelf
        enabled: false
        timeout: 1.5
      - type: stop_icon_touch
        otherObject: {ref: door}
  - name: EventSystem
    components:
      - type: EventSystem
      - type: VRGazeInputModule
)",
                                        "look.yaml", "look", 0));
  GameObject* vase = engine.scene().find("Shelf/Vase");
  ASSERT_NE(vase, nullptr);
  auto* m = vase->getComponent<MouseInteraction>();
  ASSERT_NE(m, nullptr);
  // The file gives three numbers for this colour, without alpha, and that must be accepted.
  EXPECT_EQ(m->interactionColor.r, 1.0f);
  EXPECT_EQ(m->numberOfAscent, 2);
  EXPECT_EQ(m->interactionDistance, 12);
  EXPECT_EQ(m->tooltipAlignment, TooltipAlignment::Left);
  EXPECT_EQ(m->tooltipPosition, Vec2(10, -5));
  EXPECT_EQ(m->tooltipText, "An old vase");
  EXPECT_EQ(m->tooltipShadowColor.a, 0.5f);
  // The reference gives the object itself, the same one that a search by path finds.
  EXPECT_EQ(m->tooltipUIPanel.get(), engine.scene().find("Panel"));
  GameObject* door = engine.scene().find("Door");
  auto* relay = door->getComponent<Button2016>();
  // The first entry names DestroySelf and gets it although it is disabled. The second names just
  // the door and gets Button2016, which stands before DestroySelf in the file.
  ASSERT_EQ(relay->scriptToRun.size(), 2u);
  EXPECT_EQ(relay->scriptToRun[0].get(), door->getComponent<DestroySelf>());
  EXPECT_EQ(relay->scriptToRun[1].get(), door->getComponent<Button2016>());  // the first component that fits
  EXPECT_EQ(door->getComponent<DestroySelf>()->timeout, 1.5f);
  // Switched off in the file, so its 1.5 s timeout is a stored value here and not a running clock.
  EXPECT_FALSE(door->getComponent<DestroySelf>()->enabled());
  EXPECT_EQ(engine.scene().find("Camera")->getComponent<InteractionRay>()->rayLength, 4.5f);
  // Nothing is checked afterwards: the point is that all these components can start and update
  // together from what the file gave them.
  frames(2);
}

TEST_F(LookSceneFileTest, ALookPropInASceneFileLightsUpWhenTheCameraLooksAtIt) {
  // The vase's material is named by a path, which is looked up under this root, so it must be set
  // before the scene text is loaded.
  engine.assets().setRoot(SOMNIA_CONTENT_DIR);
  engine.startScene(loadSceneText(engine.assets(), R"(
objects:
  - name: Camera
    tag: MainCamera
    position: [0, 1.6, 0]
    components:
      - type: HeadTracker
      - type: Camera
      - type: CameraRaycast
  - name: Shelf
    children:
      - name: Vase
        position: [0, 1.2, 2]
        components:
          - type: BoxCollider
          - type: MeshFilter
            mesh: Cube
          - type: MeshRenderer
            materials: [materials/prop_default.yaml]
          - type: Animation
          - type: MouseInteraction
            useCenterScreen: true
            interactionDistance: 4
            emissionIntensity: 0.6
            groupedInteraction: true
            numberOfAscent: 1
            tooltipText: "An old vase"
            tooltipAlignment: Left
)",
                                        "vase.yaml", "vase", 0));
  // The camera looks level at height 1.6 and the cube spans 0.7 to 1.7, so the ray meets it. The
  // distance is about 2.04, below the limit of 4. Half a second is also long enough for the blend
  // to finish.
  frames(30);
  auto* vase = engine.scene().find("Shelf/Vase")->getComponent<MouseInteraction>();
  EXPECT_TRUE(vase->highlighted());
  EXPECT_EQ(vase->currentText(), "An old vase");
  Material* m = vase->gameObject().getComponent<MeshRenderer>()->sharedMaterial();
  // The full intensity from the file, reached at the end of the blend.
  EXPECT_NEAR(m->getColor("_EmissionColor").r, 0.6f, 1e-3f);
  // Stricter than checking for errors: no line of any level may be logged by a well-formed prop.
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(LookSceneFileTest, AnUnknownAlignmentNamesTheChoices) {
  try {
    loadSceneText(engine.assets(), R"(
objects:
  - name: Vase
    components:
      - type: MouseInteraction
        tooltipAlignment: Middle
)",
                  "bad.yaml", "bad", 0);
    // Reached only if loading did not throw, which would otherwise let the test pass without
    // checking the message.
    FAIL() << "the scene loaded";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "bad.yaml:6:27: objects[0].components[0].tooltipAlignment: expected one of Center, Left, Right, got \"Middle\"");
  }
}

}  // namespace
}  // namespace somnia::testing
