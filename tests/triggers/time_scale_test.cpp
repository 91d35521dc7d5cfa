// Slow motion: the switches set the global time scale when they start, the last to start wins, the value
// carries into the next scene, and an audio source's pitch follows it.
#include "triggers/time_scale.h"
#include "triggers_fixture.h"

namespace somnia::testing {
namespace {

class TimeScaleTest : public TriggersTest {
 protected:
  void switchNow(const char* type) {
    object(type).addComponent(type);
    frames(1);
  }
};

TEST_F(TimeScaleTest, EachSwitchSetsItsScaleWhenItStarts) {
  struct Case {
    const char* type;
    float scale;
  };
  for (const Case& c : {Case{"Slow_Timescale", 0.2f}, Case{"Normal_Timescale", 1}, Case{"Stop_Timescale", 0.2f},
                        Case{"Slow_Timescale_egout", 0.5f}, Case{"Normal_Timescale", 1}}) {
    switchNow(c.type);
    EXPECT_EQ(engine.timeScale(), c.scale) << c.type;
  }
}

TEST_F(TimeScaleTest, TheLastToStartWinsAndARestartDoesNotRepeatIt) {
  GameObject& slow = object("Slow");
  slow.addComponent("Slow_Timescale");
  object("Sewer").addComponent("Slow_Timescale_egout");  // starts after it, in the same frame
  frames(1);
  EXPECT_EQ(engine.timeScale(), 0.5f);
  slow.setActive(false);
  frames(1);
  slow.setActive(true);
  frames(1);
  EXPECT_EQ(engine.timeScale(), 0.5f);
}

TEST_F(TimeScaleTest, TheScaleCarriesIntoTheNextSceneFromItsFirstFrame) {
  switchNow("Slow_Timescale_egout");
  engine.startScene(std::make_unique<Scene>("next", 1));
  EXPECT_EQ(engine.timeScale(), 0.5f);
  frames(1, 0.25f);
  EXPECT_EQ(engine.time().deltaTime, 0.125f);
}

TEST_F(TimeScaleTest, ThePitchFollowsTheScaleEveryFrame) {
  GameObject& radio = object("Radio");
  auto& audio = radio.addComponent<AudioSourceComponent>();
  radio.addComponent("Audio_Automatic_Timescale");
  switchNow("Slow_Timescale");
  EXPECT_EQ(audio.pitch, 0.2f);
  engine.setTimeScale(1);
  frames(1);
  EXPECT_EQ(audio.pitch, 1.0f);
  object("Mute").addComponent("Audio_Automatic_Timescale");
  frames(2);
  EXPECT_EQ(capture.count("Missing reference in Audio_Automatic_Timescale.update of \"Mute\""), 2u);
}

}  // namespace
}  // namespace somnia::testing
