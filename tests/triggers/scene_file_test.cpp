// The scripted-event components as scene designers write them: references to objects, colliders,
// animations and clips from a scene file, and the errors a mistyped file gets.
#include <fstream>
#include <sstream>

#include "platform/ui/gui.h"
#include "platform/ui/ui_module.h"
#include "triggers/actions.h"
#include "triggers/receivers.h"
#include "triggers_fixture.h"

namespace somnia::testing {
namespace {

// Each test takes scene text through the loader to live objects or to an error, so field names,
// references by id and asset paths are exercised together. Two tests play a working scene for some
// frames, one inline and one read from disk, and the third feeds broken text and checks the
// exception. The constructor sets the asset root before any scene loads, because the clip paths in
// the inline scene are relative to it.
class TriggersSceneTest : public TriggersTest {
 protected:
  TriggersSceneTest() { engine.assets().setRoot(SOMNIA_CONTENT_DIR); }
  GameObject& named(const std::string& name) { return find(name); }
};

TEST_F(TriggersSceneTest, ATrapFromASceneFileSnapsWhenThePlayerEntersAndOpensAgain) {
  loadScene(R"(
objects:
  - name: Player
    id: player
    position: [-20, 0, 0]
    components:
      - type: SphereCollider
        radius: 0.25
      - type: Rigidbody
        isKinematic: true
        useGravity: false
  - name: Trap
    id: trap
    components:
      - type: BoxCollider
        isTrigger: true
        size: [2, 2, 2]
      - type: Animation
        playAutomatically: false
        clips: [anim/splash_show.anim.yaml, anim/splash_hide.anim.yaml]
      - type: ActivateTrigger
        CharCollider: {ref: player, component: SphereCollider}
        AnimatorEffect: {ref: trap}
        AnimPlay: anim/splash_show.anim.yaml
        AnimReset: anim/splash_hide.anim.yaml
        TimeToReset: 0.5
        ActivateObject: true
        ObjectEffect: {ref: spikes}
  - name: Spikes
    id: spikes
    active: false
)");
  GameObject& player = named("Player");
  auto& trap = *named("Trap").getComponent<ActivateTrigger>();
  auto& animation = *named("Trap").getComponent<Animation>();
  steps(1);
  player.transform().setPosition({0, 0, 0});
  steps(1);
  // Playback is checked by the clip's own name, "Show", not by the asset path the scene file
  // gives.
  EXPECT_TRUE(animation.isPlaying("Show"));
  EXPECT_TRUE(named("Spikes").activeSelf());
  player.transform().setPosition({-20, 0, 0});
  // Each step adds 0.02 s to the reset time. The entry's own step already counted once, so 26 more
  // make about 0.54 s, past the TimeToReset of 0.5.
  steps(26);
  EXPECT_FALSE(trap.collide);
  EXPECT_TRUE(animation.isPlaying("Hide"));
  EXPECT_FALSE(named("Spikes").activeSelf());
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty()) << ::testing::PrintToString(capture.texts(LogLevel::Error));
}

TEST_F(TriggersSceneTest, ThePopupExampleOpensItsBoxWhileTheCrateRestsInside) {
  std::ifstream in(std::string(SOMNIA_SOURCE_DIR) + "/tests/triggers/moment/popup_box.yaml");
  std::stringstream text;
  text << in.rdbuf();
  loadScene(text.str());
  steps(3);
  const auto& calls = engine.module<UiModule>()->guiRecorder()->lastFrame();
  // An ASSERT, because entries 0 and 3 are read below and a shorter list would be indexed past its
  // end.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].text, "A note on the door");
  EXPECT_EQ(calls[0].rect.x, 490);
  EXPECT_EQ(calls[3].text, "Okay");
}

TEST_F(TriggersSceneTest, AMistypedFieldIsRefusedWithTheFileLineAndField) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      // The twin of ClickShowObjectCS keeps its object in objectToHide.
      {"objects:\n  - name: B\n    components:\n      - type: ClickShowObject\n        objectToShow: {ref: b}\n",
       "moment.yaml:5:9: objects[0].components[0].objectToShow: unknown parameter of ClickShowObject"},
      {"objects:\n  - name: B\n    components:\n      - type: SHOW_TIMER\n        timeLeft: soon\n",
       "moment.yaml:5:19: objects[0].components[0].timeLeft"},
      {"objects:\n  - name: B\n    components:\n      - type: CueProximitySensor\n        OnEnterInstructions: {ref: nowhere}\n",
       "moment.yaml:5:30: objects[0].components[0].OnEnterInstructions"},
  };
  for (const Case& c : cases) {
    try {
      loadScene(c.text);
      // Without this a text that loads with no error would pass unnoticed, since the message is
      // only checked in the handler.
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
    }
  }
}

}  // namespace
}  // namespace somnia::testing
