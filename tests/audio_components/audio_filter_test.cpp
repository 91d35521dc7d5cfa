// Per-source filters on the mixing thread: the chain takes no lock and allocates nothing, a component that
// leaves the chain is never called again, and on an output device the filter runs outside the device's lock,
// concurrently with the frame. Built once more under ThreadSanitizer by scripts/test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <thread>

#include "audio_components/wave_output.h"
#include "platform/audio/components/audio_filter_chain.h"
#include "platform/audio/components/audio_filter_handler.h"
#include "platform/audio/components/audio_module.h"
#include "platform/audio/components/audio_source_component.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"
#include "support/test_areas.h"

// Allocations made on a thread while it counts them. (g++ takes the replaced pair for a mismatch.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
thread_local bool countAllocations = false;
thread_local long allocations = 0;
}  // namespace
void* operator new(std::size_t size) {
  if (countAllocations) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace somnia {
namespace {

using namespace std::chrono_literals;

// Scales its block; notes whether it was called after it was told it had left its chain.
class Gain : public Component, public IAudioFilterHandler {
 public:
  float gain = 0.5f;
  std::atomic<bool> retired{false};
  std::atomic<bool> calledAfterRetired{false};
  std::atomic<long> blocks{0};
  bool fail = false;
  void onAudioFilterRead(std::span<float> samples, int) override {
    if (retired) calledAfterRetired = true;
    for (float& s : samples) s *= gain;
    ++blocks;
    if (fail) throw std::runtime_error("gain failed");
  }
};

TEST(AudioFilterChain, RunsItsComponentsInOrderAndReportsFailuresOnTheMainThread) {
  Gain half, quarter;
  quarter.gain = 0.25f;
  AudioFilterChain chain;
  chain.set({&half, &quarter});
  std::vector<float> block(8, 1.0f);
  chain.run(block, 2);
  EXPECT_THAT(block, ::testing::Each(0.125f));
  half.fail = true;
  chain.run(block, 2);
  chain.run(block, 2);
  auto failures = chain.takeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].error, "gain failed");
  EXPECT_EQ(failures[0].count, 2);
  EXPECT_EQ(quarter.blocks, 3);  // the others still ran
  EXPECT_TRUE(chain.takeFailures().empty());
  // Failures of components replaced before they were taken are carried over.
  chain.run(block, 2);
  chain.set({&quarter});
  EXPECT_EQ(chain.takeFailures().size(), 1u);
}

TEST(AudioFilterChain, TheMixingSideAllocatesNothing) {
  Gain gain;
  AudioFilterChain chain;
  chain.set({&gain});
  std::vector<float> block(2048, 1.0f);
  long counted = -1;
  std::thread mixer([&] {
    countAllocations = true;
    for (int i = 0; i < 1000; ++i) chain.run(block, 2);
    countAllocations = false;
    counted = allocations;
  });
  mixer.join();
  EXPECT_EQ(counted, 0);
  EXPECT_EQ(gain.blocks, 1000);
}

TEST(AudioFilterChain, AComponentThatLeftTheChainIsNeverCalledAgain) {
  AudioFilterChain chain;
  std::vector<std::unique_ptr<Gain>> gains;
  for (int i = 0; i < 4; ++i) gains.push_back(std::make_unique<Gain>());
  std::atomic<bool> stop{false};
  std::thread mixer([&] {
    std::vector<float> block(256, 1.0f);
    while (!stop) chain.run(block, 2);
  });
  for (int round = 0; round < 2000; ++round) {
    Gain& a = *gains[size_t(round % 4)];
    Gain& b = *gains[size_t((round + 1) % 4)];
    a.retired = false;
    b.retired = false;
    chain.set({&a, &b});
    chain.set({&b});
    a.retired = true;  // once set() has returned, `a` could be destroyed
  }
  chain.clear();
  for (auto& g : gains) g->retired = true;
  std::this_thread::sleep_for(5ms);
  stop = true;
  mixer.join();
  for (auto& g : gains) EXPECT_FALSE(g->calledAfterRetired);
}

// --- on an output device (the mixer library's wave-file writer, so no sound card is needed) ---

// Holds one block until the main thread has used the device, then lets the mixer go on.
class Gate : public Component, public IAudioFilterHandler {
 public:
  static inline std::atomic<int> blocks{0};
  static inline std::atomic<bool> inside{false};
  static inline std::atomic<bool> mainUsedTheDevice{false};
  static inline std::atomic<bool> heldOpen{false};  // the main thread got through while a block was held
  static inline std::atomic<long> allocationsInside{0};
  static inline std::thread::id mainThread;
  static inline std::atomic<bool> onMainThread{false};
  void onAudioFilterRead(std::span<float> samples, int) override {
    if (std::this_thread::get_id() == mainThread) onMainThread = true;
    const long before = allocations;
    countAllocations = true;
    for (float& s : samples) s *= 0.5f;
    countAllocations = false;
    allocationsInside += allocations - before;
    if (blocks++ == 20) {
      inside = true;
      const auto until = std::chrono::steady_clock::now() + 3s;
      while (!mainUsedTheDevice && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      heldOpen = mainUsedTheDevice.load();
      inside = false;
    }
  }
  static void describe(TypeBuilder<Gate>&) {}
};

using test::runUntil;

TEST(AudioFilterOnOutput, TheFilterRunsOnTheMixingThreadOutsideTheDeviceLock) {
  EngineConfig config;
  config.contentRoot = test::waveOutputRoot("audio_filter", 2);
  config.headless = false;
  Engine engine(config);
  LogCapture capture(engine.log());
  engine.setSettings(SettingsStore::openInMemory());
  auto& audio = *engine.module<AudioModule>();
  ASSERT_NE(audio.device(), nullptr);
  ASSERT_FALSE(audio.device()->isLoopback());
  Gate::mainThread = std::this_thread::get_id();
  engine.startScene(loadSceneText(engine.assets(), R"(
objects:
  - name: Speaker
    components:
      - type: AudioSource
        clip: sounds/tone.wav
        loop: true
      - type: Test_Gate
)",
                                  "test.yaml", "test", 0));
  auto& speaker = *engine.scene().find("Speaker")->getComponent<AudioSourceComponent>();
  ASSERT_TRUE(runUntil(engine, [] { return Gate::inside.load(); }));
  // The mixer is inside the filter: the frame still gets at the device, whose lock it does not hold.
  audio.device()->setMasterVolume(0.9f);
  EXPECT_TRUE(speaker.isPlaying());
  engine.runFrame(1.0f / 60.0f);
  Gate::mainUsedTheDevice = true;
  ASSERT_TRUE(runUntil(engine, [] { return Gate::blocks > 40; }));
  EXPECT_TRUE(Gate::heldOpen);
  EXPECT_FALSE(Gate::onMainThread);
  EXPECT_EQ(Gate::allocationsInside, 0);

  // Stopping, restarting and seeking while blocks are being filtered, then the filter leaving.
  for (int i = 0; i < 20; ++i) {
    speaker.stop();
    speaker.play();
    speaker.setTime(0.5f);
    engine.runFrame(1.0f / 60.0f);
    std::this_thread::sleep_for(3ms);
  }
  ASSERT_TRUE(runUntil(engine, [&] { return speaker.isPlaying(); }));
  const int before = Gate::blocks;
  ASSERT_TRUE(runUntil(engine, [&] { return Gate::blocks > before + 5; }));
  engine.scene().find("Speaker")->getComponent<Gate>()->destroy();
  engine.runFrame(1.0f / 60.0f);
  const int seen = Gate::blocks;
  const auto later = std::chrono::steady_clock::now() + 300ms;
  ASSERT_TRUE(runUntil(engine, [&] { return std::chrono::steady_clock::now() > later; }));
  EXPECT_EQ(Gate::blocks, seen);
  EXPECT_TRUE(speaker.isPlaying());
  EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
void registerAudioFilterTestComponents(ComponentRegistry& registry) { addTestComponent<Gate>(registry, "Gate"); }
}  // namespace somnia::testing
