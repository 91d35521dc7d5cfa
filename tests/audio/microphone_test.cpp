/*
 * Tests recording from a microphone into an audio clip, with real devices and with a scripted
 * feed. Tests on real devices accept a machine without one, and check that a failed start leaves
 * the object idle. The scripted feed is handed to the microphone, and each update then pulls one
 * batch from it into the clip. As the feed counts upwards, a sample's value tells when it was
 * recorded, so wrapping and stopping can be checked exactly. The ring that does the wrapping is
 * also tested by itself.
 */
#include "platform/audio/microphone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <numeric>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_error.h"

namespace somnia {
namespace {

// Hands out the numbers 0, 1, 2, ... in the batch sizes it is given, one batch per read.
class CountingFeed : public SampleFeed {
 public:
  explicit CountingFeed(std::deque<size_t> batches) : batches_(std::move(batches)) {}
  // Appends to the output without clearing it, and adds nothing once the batches have run out.
  void read(std::vector<float>& out) override {
    if (batches_.empty()) return;
    for (size_t i = 0; i < batches_.front(); ++i) out.push_back(static_cast<float>(next_++));
    batches_.pop_front();
  }

 private:
  std::deque<size_t> batches_;
  int next_ = 0;
};

TEST(Microphone, DeviceListCanBeAskedFor) {
  const auto names = Microphone::deviceNames();
  const auto fallback = Microphone::defaultDeviceName();
  // A machine may have no microphone at all, so the default is looked up in the list only when
  // both exist.
  if (!fallback.empty() && !names.empty()) {
    EXPECT_THAT(names, testing::Contains(fallback));
  }
}

TEST(Microphone, MissingDeviceFailsCleanly) {
  Microphone mic;
  try {
    mic.start("no such microphone", true, 1, 16000);
    FAIL() << "opened a device that does not exist";
  } catch (const AudioError& e) {
    EXPECT_THAT(e.what(), testing::HasSubstr("'no such microphone'"));
  }
  EXPECT_FALSE(mic.isRecording());
  EXPECT_EQ(mic.position(), 0);
  EXPECT_EQ(mic.clip(), nullptr);
}

TEST(Microphone, DefaultDeviceRecordsOrFailsCleanly) {
  Microphone mic;
  // Either outcome passes: a recording that starts and stops, or an error that mentions the
  // microphone. Both must end with nothing recording.
  try {
    auto clip = mic.start("", true, 1, 16000);
    EXPECT_TRUE(mic.isRecording());
    EXPECT_EQ(clip->frames(), 16000);
    mic.stop();
  } catch (const AudioError& e) {
    EXPECT_THAT(e.what(), testing::HasSubstr("microphone"));
  }
  EXPECT_FALSE(mic.isRecording());
}

TEST(Microphone, BadArgumentsAreErrors) {
  Microphone mic;
  // The three calls break one argument each: a length of zero, a rate of 5 and a null feed.
  EXPECT_THROW(mic.start("", true, 0, 16000), AudioError);
  EXPECT_THROW(mic.start("", true, 1, 5), AudioError);
  EXPECT_THROW(mic.start(std::unique_ptr<SampleFeed>(), true, 1, 16000), AudioError);
  EXPECT_FALSE(mic.isRecording());
}

TEST(Microphone, LoopingRecordingWrapsRoundTheClip) {
  Microphone mic;
  auto clip = mic.start(std::make_unique<CountingFeed>(std::deque<size_t>{400, 700, 400}), true, 1, 1000);
  EXPECT_EQ(clip->frames(), 1000);
  EXPECT_TRUE(clip->isRuntime());
  EXPECT_EQ(mic.position(), 0);
  mic.update();
  EXPECT_EQ(mic.position(), 400);
  mic.update();
  // 400 + 700 = 1100 samples, which is 100 past the end of a clip of 1000 frames.
  EXPECT_EQ(mic.position(), 100);
  mic.update();
  EXPECT_EQ(mic.position(), 500);
  EXPECT_TRUE(mic.isRecording());
  // Samples 1000..1499 overwrote the start; 500..999 are still in place.
  const auto samples = clip->samples();
  for (int i = 0; i < 500; ++i) ASSERT_EQ(samples[i], 1000 + i);
  for (int i = 500; i < 1000; ++i) ASSERT_EQ(samples[i], i);
  mic.stop();
  EXPECT_FALSE(mic.isRecording());
  EXPECT_EQ(mic.clip(), clip);  // keeps what was recorded
}

TEST(Microphone, OneShotRecordingStopsWhenTheClipIsFull) {
  Microphone mic;
  auto clip = mic.start(std::make_unique<CountingFeed>(std::deque<size_t>{600, 600, 600}), false, 1, 1000);
  mic.update();
  EXPECT_EQ(mic.position(), 600);
  EXPECT_TRUE(mic.isRecording());
  mic.update();
  EXPECT_FALSE(mic.isRecording());
  // The second batch would reach 1200, so only its first 400 samples are kept. The position stays
  // at the clip's length instead of wrapping to 0.
  EXPECT_EQ(mic.position(), 1000);
  const auto samples = clip->samples();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(samples[i], i);
}

TEST(CaptureRing, BatchLargerThanTheClipKeepsTheNewest) {
  auto clip = AudioClip::create("ring", 1, 1000, 1000);
  CaptureRing ring(clip, true);
  std::vector<float> batch(2500);
  std::iota(batch.begin(), batch.end(), 0.0f);
  // A looping ring reports the whole batch as taken, though only its last 1000 samples can remain.
  // Sample k lands at k modulo 1000, so 1500 is at index 500, 2000 at index 0 and 2499 at index
  // 499.
  EXPECT_EQ(ring.write(batch), 2500u);
  EXPECT_EQ(ring.position(), 500);
  const auto samples = clip->samples();
  EXPECT_EQ(samples[0], 2000);
  EXPECT_EQ(samples[499], 2499);
  EXPECT_EQ(samples[500], 1500);

  CaptureRing once(AudioClip::create("once", 1, 1000, 1000), false);
  // Without looping, the ring takes only what fits, and then nothing more once it is full.
  EXPECT_EQ(once.write(batch), 1000u);
  EXPECT_TRUE(once.full());
  EXPECT_EQ(once.write(batch), 0u);
  EXPECT_THROW(CaptureRing(AudioClip::create("stereo", 2, 1000, 10), true), AudioError);
}

}  // namespace
}  // namespace somnia
