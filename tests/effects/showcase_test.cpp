// The effects showcase scene played headless with the real content: it runs clean, its writers type their
// texts one after the other, its veils fade, and gazing at its button shakes the player.
#include <gmock/gmock.h>

#include "effects/auto_writer.h"
#include "effects/camera_shake.h"
#include "effects/light_effects.h"
#include "effects/presentation.h"
#include "platform/core/engine.h"
#include "platform/input/input_timeline.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"
#include "platform/render/text_mesh.h"
#include "platform/audio/components/audio_source_component.h"

namespace somnia::testing {
namespace {

// Loads the showcase scene into a headless engine and steps it in frames of one sixtieth of a
// second through seconds(). The input source copies head into the input each frame, so a test
// steers the gaze by assigning head and then running more frames. The tests find objects by path
// and judge them by their components' state, and two also require that the scene has logged
// nothing.
class ShowcaseTest : public ::testing::Test {
 protected:
  ShowcaseTest() : engine(config()), capture(engine.log()) {
    engine.setSettings(SettingsStore::openInMemory());
    engine.startScene(loadSceneFile(engine.assets(), "scenes/effects_showcase.yaml", "effects_showcase", -1));
    engine.inputSource = [this](Input& in) { in.setHeadRotation(head); };
  }
  static EngineConfig config() {
    EngineConfig c;
    c.contentRoot = SOMNIA_CONTENT_DIR;
    return c;
  }
  void seconds(double s) {
    // The product is cut to a whole number: 0.25 gives 15 frames, and less than a sixtieth gives
    // none.
    for (int i = 0; i < int(s * 60); ++i) engine.runFrame(1.0f / 60);
  }
  GameObject& find(const char* path) { return *engine.scene().find(path); }
  // Declared before capture, because members are initialised in this order and capture needs the
  // engine's log.
  Engine engine;
  LogCapture capture;
  Quat head{1, 0, 0, 0};
};

TEST_F(ShowcaseTest, EveryEffectRunsTogetherWithoutAComplaint) {
  GameObject& lamp = find("LampSin");
  std::vector<float> intensities;
  for (int i = 0; i < 8; ++i) {
    seconds(0.25);
    intensities.push_back(lamp.getComponent<Light>()->intensity);
  }
  // Eight samples over two seconds are compared by their spread, so the point in its cycle where
  // the lamp starts does not matter.
  EXPECT_GT(*std::max_element(intensities.begin(), intensities.end()) - *std::min_element(intensities.begin(), intensities.end()), 0.5f);
  seconds(14);
  // The text after << is only evaluated when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
  EXPECT_EQ(find("Typewriter/FirstText").getComponent<TextMesh>()->text, "The lights are never quite steady here.\nListen to them hum.\n");
  EXPECT_EQ(find("Typewriter/SecondText").getComponent<TextMesh>()->text, "Something is typing back.\nDo not look at the button.\n");
  // Lookup by type name gives a base pointer, so the cast holds only while both names stand for
  // MaterialFade types.
  EXPECT_TRUE(static_cast<MaterialFade*>(find("VeilFadingOut").getComponent("fade_velk"))->done());
  EXPECT_TRUE(static_cast<MaterialFade*>(find("VeilFadingIn").getComponent("fade_out_velk"))->done());
  for (const char* spinning : {"Fan"}) EXPECT_NE(find(spinning).transform().localRotation(), Quat(1, 0, 0, 0));
}

TEST_F(ShowcaseTest, GazingAtTheShakeButtonShakesThePlayerAndPutsItBack) {
  GameObject& player = find("Player");
  auto& vibration = *player.getComponent<Vibration>();
  // Copied before the first frame, as the exact position the player must return to.
  const Vec3 rest = player.transform().localPosition();
  seconds(0.5);
  EXPECT_FALSE(vibration.shaking());
  head = headRotationToward(engine, find("ShakeButton").transform().position());
  seconds(1.2);
  EXPECT_TRUE(vibration.shaking());
  float moved = 0;
  for (int i = 0; i < 30; ++i) {
    seconds(1.0 / 60);
    // Keeps the largest offset of 30 single frames, since one sample could catch the player near
    // its rest position.
    moved = std::max(moved, glm::length(player.transform().localPosition() - rest));
  }
  EXPECT_GT(moved, 0.03f);
  head = Quat(1, 0, 0, 0);
  seconds(3);
  EXPECT_FALSE(vibration.shaking());
  EXPECT_EQ(player.transform().localPosition(), rest);
}

TEST_F(ShowcaseTest, TheDummySpeaksItsFourLinesInTurn) {
  auto& voice = *find("Dummy").getComponent<AudioSourceComponent>();
  std::vector<std::string> spoken;
  bool was = false;
  for (int i = 0; i < 20 * 60; ++i) {
    engine.runFrame(1.0f / 60);
    // Counts a clip only when the voice goes from silent to playing, so two clips with no silent
    // frame between them would count as one.
    if (voice.isPlaying() && !was) spoken.push_back(voice.clip.path());
    was = voice.isPlaying();
  }
  // An ASSERT, because begin() + 4 below needs four elements; later lines of a repeated cycle are
  // ignored.
  ASSERT_GE(spoken.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(spoken.begin(), spoken.begin() + 4),
              ::testing::ElementsAre("sounds/ventriloquist_0.ogg", "sounds/ventriloquist_1.ogg",
                                     "sounds/ventriloquist_2.ogg", "sounds/ventriloquist_3.ogg"));
  EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
}

}  // namespace
}  // namespace somnia::testing
