// The real output device path (mixing thread, device clock), run against the mixer library's
// wave-file writer so that it works without a sound card. A separate program, since the writer is
// chosen by configuration read when the library is first used.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "audio_test_util.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/sound_file.h"

namespace somnia {
namespace {

// Plays sounds through an output device that runs by its own clock and writes what it plays to a
// temporary wave file. The configuration has to be written and named in the environment before a
// device is opened, so the fixture and the standalone test both begin with that step. Tests then
// start a source and poll its state, since they cannot push time forward themselves. The last test
// closes its device and reads the file back to see that sound arrived. Process ids in the file
// names keep programs running at the same time apart.
const std::filesystem::path kOutputFile =
    std::filesystem::temp_directory_path() / ("somnia-audio-output-" + std::to_string(getpid()) + ".wav");

const std::filesystem::path kConfigFile =
    std::filesystem::temp_directory_path() / ("somnia-audio-output-" + std::to_string(getpid()) + ".conf");

// Must run before the first call into the mixer library.
bool configure() {
  // The static local runs the lambda once, however many tests call this function. The temporary
  // stream is closed at the end of its statement, so the file is complete before the variable
  // points to it.
  static const bool done = [] {
    std::ofstream(kConfigFile) << "[general]\ndrivers = wave\n[wave]\nfile = " << kOutputFile.string() << "\n";
    setenv("ALSOFT_CONF", kConfigFile.c_str(), 1);
    return true;
  }();
  return done;
}

class RemoveFiles : public testing::Environment {
 public:
  // Runs once after all tests. Removing a file that is already gone is not an error, which matters
  // because the last test deletes the wave file itself.
  void TearDown() override {
    std::filesystem::remove(kConfigFile);
    std::filesystem::remove(kOutputFile);
  }
};
// Registered during static initialization, so it is in place before the tests run. The test
// framework takes ownership of the object and deletes it.
const auto* const removeFiles = testing::AddGlobalTestEnvironment(new RemoveFiles);

// Waits (in wall-clock time, as the device plays in real time) until `done` or a generous limit.
template <class F>
bool waitFor(F done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so something that comes true during the last
  // sleep still counts.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class OutputDevice : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(configure());
    device = AudioDevice::openOutput({"", 0, true});
  }
  std::unique_ptr<AudioDevice> device;
};

TEST_F(OutputDevice, OpensAndReportsItself) {
  EXPECT_FALSE(device->isLoopback());
  EXPECT_GT(device->frequency(), 0);
  EXPECT_FALSE(device->name().empty());
  EXPECT_FALSE(device->hrtfStatus().empty());
  std::cout << "HRTF: " << device->hrtfStatus() << "\n";
  EXPECT_THAT(AudioDevice::outputDeviceNames(), testing::Not(testing::IsEmpty()));
  const int64_t before = device->renderedFrames();
  // The frame count has to rise without any call from the test, which shows that the device runs
  // by itself.
  EXPECT_TRUE(waitFor([&] { return device->renderedFrames() > before; }));
}

TEST_F(OutputDevice, PlaysClipsToTheEnd) {
  AudioSource source = device->createSource();
  source.setClip(test::loadedCopy(test::sineClip(440, 0.2)));
  source.play();
  EXPECT_TRUE(source.isPlaying());
  EXPECT_TRUE(waitFor([&] { return !source.isPlaying(); }));
}

TEST_F(OutputDevice, StreamsFilteredClipsOnTheMixingThread) {
  const int frames = 20000;
  std::vector<float> ramp(frames);
  for (int i = 0; i < frames; ++i) ramp[i] = static_cast<float>(i) / frames;
  // These are declared before the source, so they are destroyed after it, and the filter's
  // references hold for as long as the source exists. The filter writes them on another thread,
  // and the test reads them only after the wait.
  std::vector<float> seen;
  std::thread::id filterThread;
  AudioSource source = device->createSource();
  source.setClip(test::loadedCopy(AudioClip::fromSamples("ramp", 1, device->frequency(), ramp)));
  source.setFilter([&](std::span<float> block, int channels) {
    EXPECT_EQ(channels, 1);
    filterThread = std::this_thread::get_id();
    seen.insert(seen.end(), block.begin(), block.end());
  });
  source.play();
  EXPECT_TRUE(waitFor([&] { return !source.isPlaying(); }));
  // The ramp's values are all different, so a lost, repeated or swapped block would break the
  // equality.
  EXPECT_EQ(seen, ramp);
  EXPECT_NE(filterThread, std::this_thread::get_id());
}

TEST_F(OutputDevice, DelayedPlayStartsAndEnds) {
  AudioSource source = device->createSource();
  source.setClip(test::sineClip(440, 0.1));
  // Taken before the play call, so that the difference below covers the whole delay. A tenth of
  // the frequency is 0.1 s in frames, for example 4800 at 48000 Hz.
  const int64_t asked = device->renderedFrames();
  source.playDelayed(0.1);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_TRUE(waitFor([&] { return source.time() > 0.0; }));
  EXPECT_GE(device->renderedFrames() - asked, device->frequency() / 10);
  EXPECT_TRUE(waitFor([&] { return !source.isPlaying(); }));
}

TEST(OutputFile, WhatWasPlayedReachesTheOutput) {
  ASSERT_TRUE(configure());
  {
    auto device = AudioDevice::openOutput();
    AudioSource source = device->createSource();
    source.setClip(test::loadedCopy(test::sineClip(440, 0.3)));
    source.play();
    ASSERT_TRUE(waitFor([&] { return !source.isPlaying(); }));
  }
  std::ifstream in(kOutputFile, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  // The bytes are already in memory, so the file can go before they are decoded.
  std::filesystem::remove(kOutputFile);
  const DecodedSound written = decodeWav(bytes, kOutputFile.string());
  EXPECT_GT(test::peak(written.samples, written.channels), 0.1f);
}

}  // namespace
}  // namespace somnia
