// A window engine's audio on the real output path (mixing thread, device clock), run against the mixer
// library's wave-file writer so that it works without a sound card. A separate program, since the writer is
// chosen by configuration read when the library is first used.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "audio_components/wave_output.h"
#include "platform/audio/components/audio_filter_handler.h"
#include "platform/audio/components/audio_module.h"
#include "platform/audio/components/audio_source_component.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"
#include "support/test_areas.h"

namespace somnia {
namespace {

// Counts its blocks and notes whether any came on another thread; slow on purpose, so that a component freed
// while the mixer is inside it would be caught.
class SlowProbe : public Component, public IAudioFilterHandler {
 public:
  static inline std::atomic<int> blocks{0};
  static inline std::atomic<bool> offMainThread{false};
  static inline std::thread::id mainThread;
  void onAudioFilterRead(std::span<float> samples, int) override {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    for (float& s : samples) s *= 0.5f;
    if (std::this_thread::get_id() != mainThread) offMainThread = true;
    ++blocks;
  }
  static void describe(TypeBuilder<SlowProbe>&) {}
};

using test::runUntil;

TEST(WindowEngineAudio, PlaysOnTheOutputAndFiltersOnTheMixingThread) {
  EngineConfig config;
  config.contentRoot = test::waveOutputRoot("audio_component_output");
  config.headless = false;
  Engine engine(config);
  LogCapture capture(engine.log());
  engine.setSettings(SettingsStore::openInMemory());
  auto& audio = *engine.module<AudioModule>();
  ASSERT_NE(audio.device(), nullptr);
  EXPECT_FALSE(audio.device()->isLoopback());
  EXPECT_FALSE(audio.device()->hrtfStatus().empty());
  EXPECT_TRUE(capture.lines().empty());

  SlowProbe::mainThread = std::this_thread::get_id();
  engine.startScene(loadSceneText(engine.assets(), R"(
objects:
  - name: Speaker
    components:
      - type: AudioSource
        clip: sounds/tone.wav
        loop: true
      - type: Test_SlowProbe
)",
                                  "test.yaml", "test", 0));
  auto& speaker = *engine.scene().find("Speaker")->getComponent<AudioSourceComponent>();
  ASSERT_TRUE(runUntil(engine, [] { return SlowProbe::blocks > 10; }));
  EXPECT_TRUE(SlowProbe::offMainThread);

  // Freed at the end of the frame while the mixer keeps streaming the looping clip.
  engine.scene().find("Speaker")->getComponent<SlowProbe>()->destroy();
  engine.runFrame(1.0f / 60.0f);
  const int seen = SlowProbe::blocks;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the mixer refills meanwhile
  const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  ASSERT_TRUE(runUntil(engine, [&] { return std::chrono::steady_clock::now() > later; }));
  EXPECT_EQ(SlowProbe::blocks, seen);
  EXPECT_FALSE(speaker.filtered());
  EXPECT_TRUE(speaker.isPlaying());

  speaker.loop = false;
  EXPECT_TRUE(runUntil(engine, [&] { return !speaker.isPlaying(); }));
  EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
void registerOutputDeviceTestComponents(ComponentRegistry& registry) {
  addTestComponent<SlowProbe>(registry, "SlowProbe");
}
}  // namespace somnia::testing
