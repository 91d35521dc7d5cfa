// Sound in a window engine: the engine is made for a window (not headless), so the audio module opens the
// system's output, or mixes on a loopback device where there is none (as on CI machines).
#include <cmath>
#include <cstdint>
#include <fstream>

#include "app/game_setup.h"
#include "gaze/gaze_button.h"
#include "platform/audio/components/audio_module.h"
#include "platform/core/object.h"
#include "platform/input/input_timeline.h"
#include "window_fixture.h"

namespace somnia {
namespace {

void writeTone(const std::filesystem::path& file, int rate, float seconds) {
  const auto frames = static_cast<std::uint32_t>(rate * seconds);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4), u32(36 + frames * 2), out.write("WAVEfmt ", 8);
  u32(16), u16(1), u16(1), u32(static_cast<std::uint32_t>(rate)), u32(static_cast<std::uint32_t>(rate) * 2), u16(2), u16(16);
  out.write("data", 4), u32(frames * 2);
  for (std::uint32_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate))));
}

TEST(WindowAudioTest, APlayingSourceIsHeardInAWindowEngine) {
  auto root = std::filesystem::temp_directory_path() / ("somnia-window-audio-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "sounds");
  writeTone(root / "sounds/tone.wav", 48000, 0.5f);
  {
    EngineConfig c;
    c.contentRoot = root;
    c.headless = false;  // as the window run makes it
    Engine engine(c);
    engine.setSettings(SettingsStore::openInMemory());
    engine.startScene(loadSceneText(engine.assets(), R"(
objects:
  - name: Head
    tag: MainCamera
  - name: Radio
    position: [0, 0, 1]
    components:
      - {type: AudioSource, clip: sounds/tone.wav, loop: true}
)", "audio.yaml", "audio", 0));
    AudioModule* audio = engine.module<AudioModule>();
    ASSERT_NE(nullptr, audio);
    ASSERT_NE(nullptr, audio->device()) << "an output, or the loopback fall-back";
    if (!audio->device()->isLoopback()) GTEST_SKIP() << "this machine has a sound card: its output cannot be read back";
    float peak = 0;
    for (int i = 0; i < 10; ++i) {
      engine.runFrame(1.0f / 60);
      for (float s : audio->lastMix()) peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.05f) << "non-silent samples";
  }
  std::filesystem::remove_all(root);
}

// The menus' own sounds, as the window plays them: the beach, the tick of a filling bar, the chime of a
// choice and the splash. Each phase is measured on the mix the loopback device rendered.
TEST(WindowAudioTest, TheMenusAreHeard) {
  auto root = std::filesystem::temp_directory_path() / ("somnia-menu-audio-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  {
    HeadlessOptions o;
    o.contentDir = SOMNIA_CONTENT_DIR;
    o.settingsFile = (root / "settings.db").string();  // a window run would use the player's own
    GameSetup setup = setUpGame(o, false, Screen{320, 180});
    Engine& engine = *setup.engine;
    engine.settings().setInt("tutorial", 1);
    AudioModule* audio = engine.module<AudioModule>();
    ASSERT_NE(nullptr, audio);
    ASSERT_NE(nullptr, audio->device());
    if (!audio->device()->isLoopback()) GTEST_SKIP() << "this machine has a sound card: its output cannot be read back";
    Quat head{1, 0, 0, 0};
    engine.inputSource = [&](Input& input) { input.setHeadRotation(head); };
    auto loudness = [&](int frames) {  // RMS of the mix over some frames
      double sum = 0;
      size_t n = 0;
      for (int i = 0; i < frames; ++i) {
        engine.runFrame(1.0f / 60);
        for (float v : audio->lastMix()) sum += v * v, ++n;
      }
      return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
    };
    startFirstScene(engine, "02_Beach_MainMenu");
    const double beach = loudness(30);
    EXPECT_GT(beach, 0.02) << "the sea and the wind";
    engine.scene().find("Ambience")->setActive(false);
    EXPECT_LT(loudness(10), 0.001) << "without the ambience, looking at no button, the menu is silent";
    head = headRotationToward(engine, engine.scene().find("loadlevelMenu/Chapters")->transform().position());
    const unsigned long fires = GazeButton::fireCount();
    EXPECT_GT(loudness(60), 0.002) << "the bar ticks while it fills";
    for (int i = 0; i < 60 && GazeButton::fireCount() == fires; ++i) engine.runFrame(1.0f / 60);
    ASSERT_NE(fires, GazeButton::fireCount()) << "the button fired";
    EXPECT_GT(loudness(20), 0.02) << "the chime of the choice";
    head = Quat{1, 0, 0, 0};
    startFirstScene(engine, "splash");
    EXPECT_GT(loudness(90), 0.005) << "the splash's voice";
  }
  std::filesystem::remove_all(root);
}

// Opening the sound device prints nothing on standard error: what ALSA and OpenAL say there (much, on a
// machine without a sound card) goes to the log as debug lines.
TEST(WindowAudioTest, TheSoundLibrariesSpeakIntoTheLogNotOntoStandardError) {
  EngineConfig c;
  c.headless = false;
  Engine engine(c);
  LogCapture log(engine.log());
  ::testing::internal::CaptureStderr();
  AudioModule* audio = engine.module<AudioModule>();
  ASSERT_NE(nullptr, audio);
  audio->device();
  const std::string spilled = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(spilled, "");
  for (const LogLine& line : log.lines()) {
    if (line.text.rfind("Sound system: ", 0) == 0) {
      EXPECT_EQ(line.level, LogLevel::Debug) << line.text;
    }
  }
  if (audio->device() && audio->device()->isLoopback()) {
    EXPECT_TRUE(log.contains("Sound system: ")) << "without a sound card the libraries complain, into the log";
  }
}

}  // namespace
}  // namespace somnia
