/*
 * Tests sources and devices by rendering sound into memory and measuring it. On the loopback
 * device time passes only when a test asks for frames, so positions, delays and endings can be
 * checked against exact amounts of rendered sound. Clips reach the output either as whole buffers
 * or as a stream, and several tests run the same steps on both paths. Clips made by the helpers
 * stream as they are, a loaded copy plays from a buffer, and a filter makes a loaded clip stream
 * too. Later tests cover position in space, misuse, and devices that run by their own clock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_error.h"

namespace somnia {
namespace {

using test::constantClip;
using test::loadedCopy;
using test::peak;
using test::renderSeconds;
using test::sineClip;

constexpr int kRate = 48000;
constexpr float kSilent = 1e-6f;
constexpr float kAudible = 1e-2f;

class Loopback : public testing::Test {
 protected:
  std::unique_ptr<AudioDevice> device = AudioDevice::openLoopback({kRate, 2, false});

  // Renders in steps the size of one 60 Hz frame, as the headless engine does, until the source
  // stops or `limit` seconds pass; returns the rendered time in seconds at which it stopped.
  double secondsUntilStopped(AudioSource& source, double limit) {
    const int64_t step = kRate / 60;
    int64_t rendered = 0;
    while (source.isPlaying() && rendered < static_cast<int64_t>(limit * kRate)) {
      device->render(step);
      rendered += step;
    }
    return static_cast<double>(rendered) / kRate;
  }
};

TEST_F(Loopback, ReportsItsFormat) {
  EXPECT_TRUE(device->isLoopback());
  EXPECT_EQ(device->frequency(), kRate);
  EXPECT_EQ(device->channels(), 2);
  EXPECT_FALSE(device->hrtfEnabled());
  // Samples are interleaved, so 100 stereo frames are 200 floats, while the frame counter rises by
  // 100.
  EXPECT_EQ(device->render(100).size(), 200u);
  EXPECT_EQ(device->renderedFrames(), 100);
}

TEST_F(Loopback, RenderSecondsKeepsTheFractionOfAFrame) {
  for (int i = 0; i < 70; ++i) device->renderSeconds(1.0 / 70);  // 685.71... frames each
  // Dropping the fraction each time would give 70 * 685 = 47950 frames, 50 short of a second.
  EXPECT_EQ(device->renderedFrames(), kRate);
  EXPECT_EQ(device->renderSeconds(0.5 / kRate).size(), 0u);
  // The first half frame was carried over, so this one completes a frame of two samples.
  EXPECT_EQ(device->renderSeconds(0.5 / kRate).size(), 2u);
  EXPECT_THROW(device->renderSeconds(-1.0), AudioError);
}

TEST_F(Loopback, PlayingSourceIsHeardAndStopSilencesIt) {
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(sineClip(440, 1.0)));
  source.play();
  EXPECT_TRUE(source.isPlaying());
  EXPECT_GT(peak(renderSeconds(*device, 0.1), 2), 0.2f);
  source.stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_LT(peak(renderSeconds(*device, 0.1), 2), kSilent);
}

TEST_F(Loopback, NothingPlayingIsSilent) { EXPECT_LT(peak(renderSeconds(*device, 0.1), 2), kSilent); }

TEST_F(Loopback, ZeroVolumeIsSilent) {
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(sineClip(440, 1.0)));
  source.setVolume(0.0f);
  source.play();
  EXPECT_LT(peak(renderSeconds(*device, 0.1), 2), kSilent);
  // A source at zero volume keeps running, so turning it up later is heard partway through the
  // clip.
  EXPECT_TRUE(source.isPlaying());
  source.setVolume(1.0f);
  EXPECT_GT(peak(renderSeconds(*device, 0.1), 2), 0.2f);
  device->setMasterVolume(0.0f);
  renderSeconds(*device, 0.01);  // gain changes are smoothed over a few samples
  EXPECT_LT(peak(renderSeconds(*device, 0.1), 2), kSilent);
}

TEST_F(Loopback, VolumeScalesTheOutput) {
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(constantClip(0.5f, 2.0)));
  source.play();
  // This stretch is thrown away so that the peak is measured on a settled level. The same is done
  // after the volume change.
  renderSeconds(*device, 0.05);
  const float full = peak(renderSeconds(*device, 0.05), 2);
  source.setVolume(0.25f);
  renderSeconds(*device, 0.05);
  EXPECT_NEAR(peak(renderSeconds(*device, 0.05), 2), full * 0.25f, full * 0.01f);
}

// How long a clip plays, in rendered time, for a range of pitches and clip rates, on both the
// whole-buffer path and the stream path.
struct LengthCase {
  const char* label;
  float pitch;
  int clipRate;
  bool streamed;
  // The clips last one second at any clip rate, so this is 1 / pitch.
  double expected;  // seconds of rendered time
};
// Found by the test framework through the argument's namespace, so failures show the label instead
// of raw bytes.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.label; }

class PlaybackLength : public Loopback, public testing::WithParamInterface<LengthCase> {};

TEST_P(PlaybackLength, EndsAfterTheClipLengthOverThePitch) {
  const LengthCase& c = GetParam();
  AudioSource source = device->createSource();
  auto clip = sineClip(440, 1.0, c.clipRate);
  // The choice of clip selects the path, and the check after play() makes sure that it was really
  // taken.
  source.setClip(c.streamed ? clip : loadedCopy(clip));
  source.setPitch(c.pitch);
  source.play();
  EXPECT_EQ(source.isStreamed(), c.streamed);
  const double stopped = secondsUntilStopped(source, 10.0);
  // The measured end is rounded up to a whole step, hence the tolerance of one step, plus a little
  // for floating point error. At pitch 3 the clip should last 16000 frames, which is 20 steps.
  EXPECT_NEAR(stopped, c.expected, 1.0 / 60 + 1e-9) << c.label;
}

// The labels become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(All, PlaybackLength,
                         testing::Values(LengthCase{"pitch1", 1.0f, kRate, false, 1.0},
                                         LengthCase{"pitch2", 2.0f, kRate, false, 0.5},
                                         LengthCase{"pitch2_resampled", 2.0f, 22050, false, 0.5},
                                         LengthCase{"half_pitch", 0.5f, kRate, false, 2.0},
                                         LengthCase{"pitch2_streamed", 2.0f, kRate, true, 0.5},
                                         LengthCase{"pitch3_streamed_resampled", 3.0f, 44100, true, 1.0 / 3}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Loopback, LoopingNeverEnds) {
  for (bool streamed : {false, true}) {
    AudioSource source = device->createSource();
    auto clip = sineClip(440, 0.2);
    source.setClip(streamed ? clip : loadedCopy(clip));
    source.setLoop(true);
    source.play();
    // Exact equality works here because the limit of one second is precisely 60 steps of 800
    // frames.
    EXPECT_EQ(secondsUntilStopped(source, 1.0), 1.0) << "streamed " << streamed;
    EXPECT_GT(peak(renderSeconds(*device, 0.05), 2), 0.2f);
    // The time is the place within the clip and not the total played: after 1.05 s in a clip of
    // 0.2 s it is about 0.05.
    EXPECT_LT(source.time(), 0.2);
    source.setLoop(false);
    // Clearing the loop flag lets the current pass finish, so at most one clip length remains,
    // plus one step of rounding.
    EXPECT_LE(secondsUntilStopped(source, 1.0), 0.2 + 1.0 / 60);
  }
}

TEST_F(Loopback, PlayDelayedStartsOnTheExactFrame) {
  for (bool streamed : {false, true}) {
    AudioSource source = device->createSource();
    // A constant clip is at full level from its first sample, so the start shows at once. A sine
    // would begin near zero.
    auto clip = constantClip(0.5f, 0.5);
    source.setClip(streamed ? clip : loadedCopy(clip));
    source.playDelayed(0.25);
    EXPECT_TRUE(source.isPlaying());
    // A source waiting for its delay counts as playing, but its time stands at zero.
    EXPECT_EQ(source.time(), 0.0);
    const auto out = renderSeconds(*device, 0.5);
    const size_t start = kRate / 4;
    EXPECT_LT(peak(out, 2, 0, start), kSilent) << "streamed " << streamed;
    // The first 12000 frames are the delay, and sound must appear within the next 64.
    EXPECT_GT(peak(out, 2, start, start + 64), 0.1f) << "streamed " << streamed;
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.25, 1e-3);
    source.stop();
  }
}

TEST_F(Loopback, StopCancelsADelayedPlay) {
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(constantClip(0.5f, 0.5)));
  source.playDelayed(0.1);
  source.stop();
  EXPECT_FALSE(source.isPlaying());
  // Renders well past the 0.1 s at which the cancelled sound would have begun.
  EXPECT_LT(peak(renderSeconds(*device, 0.3), 2), kSilent);
}

TEST_F(Loopback, OneShotsOverlapAndEndIndependently) {
  AudioSource source = device->createSource();
  auto longShot = loadedCopy(constantClip(0.25f, 0.5));
  auto shortShot = constantClip(0.25f, 0.2);  // a runtime clip: goes the stream path
  ASSERT_TRUE(source.playOneShot(longShot));
  renderSeconds(*device, 0.05);
  const float one = peak(renderSeconds(*device, 0.05), 2);
  ASSERT_TRUE(source.playOneShot(shortShot));
  EXPECT_EQ(source.oneShotsPlaying(), 2);
  EXPECT_FALSE(source.isPlaying());  // one-shots are not the main clip
  renderSeconds(*device, 0.01);
  EXPECT_NEAR(peak(renderSeconds(*device, 0.05), 2), 2 * one, one * 0.02f);
  // The short shot began at 0.10 s and ends at 0.30 s, and this brings the rendered time to 0.31
  // s. The long one ends at 0.50 s, before the last measurement starts at 0.61 s.
  renderSeconds(*device, 0.15);  // the short one has ended, the long one goes on
  EXPECT_EQ(source.oneShotsPlaying(), 1);
  EXPECT_NEAR(peak(renderSeconds(*device, 0.05), 2), one, one * 0.02f);
  renderSeconds(*device, 0.25);
  EXPECT_EQ(source.oneShotsPlaying(), 0);
  EXPECT_LT(peak(renderSeconds(*device, 0.05), 2), kSilent);
}

TEST_F(Loopback, OneShotsDoNotDisturbTheMainClip) {
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(constantClip(0.25f, 1.0)));
  source.play();
  renderSeconds(*device, 0.1);
  const auto shot = loadedCopy(constantClip(0.25f, 0.1));
  ASSERT_TRUE(source.playOneShot(shot, 0.5f));
  ASSERT_TRUE(source.playOneShot(shot, 0.5f));  // the same clip twice at once
  EXPECT_EQ(source.oneShotsPlaying(), 2);
  renderSeconds(*device, 0.2);
  EXPECT_TRUE(source.isPlaying());
  // Main clip time counts on through the shots: 0.1 s before them and 0.2 s since.
  EXPECT_NEAR(source.time(), 0.3, 1e-3);
  EXPECT_EQ(source.oneShotsPlaying(), 0);
  source.stop();
  EXPECT_FALSE(source.playOneShot(nullptr));
}

TEST_F(Loopback, StopEndsOneShotsToo) {
  AudioSource source = device->createSource();
  source.playOneShot(loadedCopy(constantClip(0.25f, 1.0)));
  source.stop();
  EXPECT_EQ(source.oneShotsPlaying(), 0);
  EXPECT_LT(peak(renderSeconds(*device, 0.05), 2), kSilent);
}

TEST_F(Loopback, FilterReceivesEveryBlockInOrder) {
  // A stereo ramp, so any lost, repeated or reordered block shows.
  const int frames = 5000;
  std::vector<float> ramp(frames * 2);
  for (int i = 0; i < frames; ++i) {
    ramp[2 * i] = static_cast<float>(i) / frames;
    // The right channel is the left one negated, so swapped channels would show as well.
    ramp[2 * i + 1] = -static_cast<float>(i) / frames;
  }
  auto clip = loadedCopy(AudioClip::fromSamples("ramp", 2, kRate, ramp));
  std::vector<float> seen;
  std::vector<int> channelCounts;
  AudioSource source = device->createSource();
  source.setClip(clip);
  source.setFilter([&](std::span<float> block, int channels) {
    seen.insert(seen.end(), block.begin(), block.end());
    channelCounts.push_back(channels);
  });
  source.play();
  EXPECT_TRUE(source.isStreamed());
  secondsUntilStopped(source, 1.0);
  EXPECT_EQ(seen, ramp);
  EXPECT_THAT(channelCounts, testing::Each(2));
  EXPECT_GE(channelCounts.size(), 2u);  // the clip really went through in blocks
}

TEST_F(Loopback, FilterOfALoopingClipSeesItAgainFromTheStart) {
  std::vector<float> samples(3000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i) / 3000;
  std::vector<float> seen;
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(AudioClip::fromSamples("count", 1, kRate, samples)));
  source.setLoop(true);
  source.setFilter([&](std::span<float> block, int channels) {
    EXPECT_EQ(channels, 1);
    seen.insert(seen.end(), block.begin(), block.end());
  });
  source.play();
  renderSeconds(*device, 0.2);  // 9600 frames: more than three times round
  // The filter may run ahead of what is heard, because blocks are queued, so it can have seen more
  // than the 9600 rendered frames.
  ASSERT_GE(seen.size(), 9600u);
  // The expected value restarts at every multiple of 3000, so a gap or padding where the clip
  // wraps would fail here.
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<float>(i % 3000) / 3000) << "at " << i;
}

TEST_F(Loopback, FilterChangesAreHeard) {
  auto clip = loadedCopy(constantClip(0.5f, 1.0));
  AudioSource plain = device->createSource();
  plain.setClip(clip);
  plain.play();
  renderSeconds(*device, 0.05);
  // The same clip without a filter gives the reference level, so the check does not depend on how
  // the device scales a mono clip.
  const float unfiltered = peak(renderSeconds(*device, 0.1), 2);
  plain.stop();

  AudioSource halved = device->createSource();
  halved.setClip(clip);
  halved.setFilter([](std::span<float> block, int) {
    for (float& v : block) v *= 0.5f;
  });
  halved.play();
  renderSeconds(*device, 0.05);
  EXPECT_NEAR(peak(renderSeconds(*device, 0.1), 2), unfiltered * 0.5f, unfiltered * 0.01f);

  halved.setFilter([](std::span<float> block, int) { std::fill(block.begin(), block.end(), 0.0f); });
  renderSeconds(*device, 0.1);  // what was queued before the change plays out
  EXPECT_LT(peak(renderSeconds(*device, 0.1), 2), kSilent);
  EXPECT_TRUE(halved.isPlaying());
}

TEST_F(Loopback, FailingFilterIsRemovedAndReported) {
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(constantClip(0.5f, 1.0)));
  source.setFilter([](std::span<float>, int) { throw std::runtime_error("bad coefficients"); });
  source.play();
  // An exception from the filter must not come out of the render call. The clip plays on without
  // the filter, and the message waits in the device's error list.
  EXPECT_NO_THROW(renderSeconds(*device, 0.1));
  EXPECT_FALSE(source.hasFilter());
  EXPECT_TRUE(source.isPlaying());
  EXPECT_GT(peak(renderSeconds(*device, 0.1), 2), 0.1f);
  const auto errors = device->takeErrors();
  // One message is expected because the filter is removed at its first failure and not called for
  // later blocks. Taking the errors also empties the list.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], testing::HasSubstr("bad coefficients"));
  EXPECT_TRUE(device->takeErrors().empty());
}

TEST_F(Loopback, AddingAFilterWhilePlayingKeepsThePosition) {
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(sineClip(440, 1.0)));
  source.play();
  renderSeconds(*device, 0.3);
  int blocks = 0;
  source.setFilter([&](std::span<float>, int) { ++blocks; });
  // Adding the filter moves a playing source from its buffer to the stream. The place in the clip
  // must survive the move to within 1 ms, which is 48 frames.
  EXPECT_TRUE(source.isStreamed());
  EXPECT_NEAR(source.time(), 0.3, 1e-3);
  renderSeconds(*device, 0.1);
  EXPECT_GT(blocks, 0);
  EXPECT_NEAR(source.time(), 0.4, 1e-3);
  // Moves the source back to the buffer path. It also drops the filter's reference to the counter,
  // which is declared after the source and so is destroyed before it.
  source.setFilter({});
  EXPECT_FALSE(source.isStreamed());
  EXPECT_NEAR(source.time(), 0.4, 1e-3);
}

TEST_F(Loopback, TimeFollowsRenderedTimeAndCanBeSet) {
  for (bool streamed : {false, true}) {
    AudioSource source = device->createSource();
    auto clip = sineClip(440, 2.0);
    source.setClip(streamed ? clip : loadedCopy(clip));
    source.setTime(0.5);  // while stopped: where play() starts
    EXPECT_DOUBLE_EQ(source.time(), 0.5);
    source.play();
    renderSeconds(*device, 0.25);
    EXPECT_NEAR(source.time(), 0.75, 1e-3) << "streamed " << streamed;
    source.setTime(1.5);
    EXPECT_NEAR(source.time(), 1.5, 1e-3);
    // 1.5 s at 48000 Hz is 72000 frames. The clip lasts 2 s, so 0.5 s is left to play.
    EXPECT_EQ(source.timeFrames(), 72000);
    EXPECT_NEAR(secondsUntilStopped(source, 2.0), 0.5, 1.0 / 60) << "streamed " << streamed;
    // A source that has reached its end goes back to time zero.
    EXPECT_EQ(source.time(), 0.0);
  }
}

TEST_F(Loopback, PauseHoldsThePlaceAndUnpauseGoesOn) {
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(constantClip(0.5f, 1.0)));
  source.play();
  renderSeconds(*device, 0.2);
  source.pause();
  EXPECT_TRUE(source.isPaused());
  EXPECT_FALSE(source.isPlaying());
  EXPECT_LT(peak(renderSeconds(*device, 0.5), 2), kSilent);
  EXPECT_NEAR(source.time(), 0.2, 1e-3);
  source.unpause();
  EXPECT_TRUE(source.isPlaying());
  EXPECT_GT(peak(renderSeconds(*device, 0.1), 2), 0.1f);
  // 0.2 s was played before the pause and 0.1 s after it, so 0.7 s of the one second remains. The
  // 0.5 s rendered during the pause does not count.
  EXPECT_NEAR(secondsUntilStopped(source, 2.0), 0.7, 1.0 / 60);
}

TEST_F(Loopback, PausingADelayedPlayHoldsTheDelay) {
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(constantClip(0.5f, 1.0)));
  source.playDelayed(0.2);
  renderSeconds(*device, 0.1);
  source.pause();
  EXPECT_LT(peak(renderSeconds(*device, 0.5), 2), kSilent);
  source.unpause();
  const auto out = renderSeconds(*device, 0.2);
  // Half of the 0.2 s delay ran before the pause, so another 4800 frames of silence must come
  // before the sound.
  EXPECT_LT(peak(out, 2, 0, kRate / 10), kSilent);
  EXPECT_GT(peak(out, 2, kRate / 10, kRate / 10 + 64), 0.1f);
}

TEST_F(Loopback, RuntimeClipWritesAreHeardWhilePlaying) {
  // A new clip of 24000 frames, half a second, which is silent until data is written to it.
  auto clip = AudioClip::create("live", 1, kRate, kRate / 2);
  AudioSource source = device->createSource();
  source.setClip(clip);
  source.setLoop(true);
  source.play();
  EXPECT_LT(peak(renderSeconds(*device, 0.1), 2), kSilent);
  clip->setData(std::vector<float>(clip->frames(), 0.5f), 0);
  // Lets sound queued before the write play out, so the next measurement sees the new data.
  renderSeconds(*device, 0.1);
  EXPECT_GT(peak(renderSeconds(*device, 0.1), 2), 0.1f);
}

TEST_F(Loopback, LoadedClipChangedBetweenPlaysIsHeardChanged) {
  auto clip = loadedCopy(constantClip(0.5f, 0.2));
  AudioSource source = device->createSource();
  source.setClip(clip);
  source.play();
  // Goes past the clip's end, so the second play starts afresh. It must use the new samples and
  // not those of the first play.
  renderSeconds(*device, 0.3);
  clip->setData(std::vector<float>(clip->frames(), 0.0f), 0);
  source.play();
  EXPECT_LT(peak(renderSeconds(*device, 0.1), 2), kSilent);
}

// Loudness of the left and right channel for a source at a point around the listener.
struct Balance {
  double left;
  double right;
};

class Spatial : public Loopback {
 protected:
  // Plays a fresh source at the given place and returns the level of each channel after a short
  // settling time. The source is destroyed on return with most of its clip unplayed, and tests
  // that measure twice count on it no longer being heard.
  Balance measure(float blend, glm::vec3 position) {
    AudioSource source = device->createSource();
    source.setClip(loadedCopy(sineClip(300, 1.0)));
    source.setSpatialBlend(blend);
    source.setPosition(position);
    source.play();
    renderSeconds(*device, 0.05);
    const auto out = renderSeconds(*device, 0.2);
    return {test::channelRms(out, 0), test::channelRms(out, 1)};
  }
};

TEST_F(Spatial, FullyPositionedSourcesPanToTheirSide) {
  // With the listener at its default, positive x is to the right.
  const Balance right = measure(1.0f, {2, 0, 0});
  EXPECT_GT(right.right, 5 * right.left);
  const Balance left = measure(1.0f, {-2, 0, 0});
  EXPECT_GT(left.left, 5 * left.right);
}

TEST_F(Spatial, PlainTwoDIgnoresPosition) {
  // At 50 units a positioned source would be much fainter, so the level check shows that distance
  // is ignored as well as direction.
  const Balance b = measure(0.0f, {50, 0, 0});
  EXPECT_NEAR(b.left, b.right, 1e-6);
  EXPECT_GT(b.left, 0.1);
}

TEST_F(Spatial, BlendSitsBetweenTwoDAndThreeD) {
  const Balance half = measure(0.5f, {1, 0, 0});
  const Balance full = measure(1.0f, {1, 0, 0});
  EXPECT_GT(half.right, half.left * 1.2);
  // The left level of the fully positioned source may be zero, so the divisor is kept above it.
  EXPECT_LT(half.right / half.left, full.right / std::max(full.left, 1e-9));
}

TEST_F(Spatial, ListenerTurningSwapsTheSides) {
  device->setListener({0, 0, 0}, {0, 0, -1}, {0, 1, 0});  // facing back
  const Balance b = measure(1.0f, {2, 0, 0});
  EXPECT_GT(b.left, 5 * b.right);
  // The turn of 90 degrees about y takes +z, the default facing, to +x. The source at x = 8 is
  // then straight ahead of the listener at x = 4, so both sides must match.
  device->setListener({4, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // facing +x
  const Balance ahead = measure(1.0f, {8, 0, 0});
  EXPECT_NEAR(ahead.left, ahead.right, ahead.left * 0.01);
}

TEST_F(Spatial, DistanceAttenuatesBeyondMinDistance) {
  const Balance near = measure(1.0f, {0, 0, 1});
  const Balance far = measure(1.0f, {0, 0, 10});
  // Level falls with the inverse of distance: ten times as far gives a tenth. Closer than the
  // minimum distance it does not rise further, so 0.5 sounds like 1.
  EXPECT_NEAR(far.left, near.left / 10, near.left * 0.01);
  const Balance inside = measure(1.0f, {0, 0, 0.5f});
  EXPECT_NEAR(inside.left, near.left, near.left * 0.01);
}

TEST_F(Loopback, RenderingIsDeterministic) {
  // Each run opens its own device and mixes a delayed, pitched and positioned source with a
  // filtered stream. The 20 parts of 797 frames make 15940 frames, about 0.33 s, which covers both
  // sources to their ends. The outputs must match sample for sample.
  auto run = [] {
    auto d = AudioDevice::openLoopback({kRate, 2, false});
    AudioSource a = d->createSource();
    a.setClip(loadedCopy(sineClip(330, 0.3)));
    a.setSpatialBlend(0.7f);
    a.setPosition({1, 0, 2});
    a.setPitch(1.3f);
    a.playDelayed(0.01);
    AudioSource b = d->createSource();
    b.setClip(sineClip(550, 0.3));
    b.setFilter([](std::span<float> block, int) {
      for (float& v : block) v = -v;
    });
    b.play();
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) {
      auto part = d->render(797);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

TEST_F(Loopback, EmptyAndClipLessSourcesDoNothing) {
  // A source made without a device accepts calls and does nothing.
  AudioSource empty;
  empty.play();
  EXPECT_FALSE(empty.isPlaying());
  EXPECT_FALSE(empty.playOneShot(constantClip(0.5f, 0.1)));
  AudioSource clipless = device->createSource();
  clipless.play();
  EXPECT_FALSE(clipless.isPlaying());
  AudioSource moved = std::move(clipless);
  // Moving hands over the device's source, so the old object tests false, just like one that never
  // had a device.
  EXPECT_FALSE(static_cast<bool>(clipless));
  EXPECT_TRUE(static_cast<bool>(moved));
}

TEST_F(Loopback, SourcesMayOutliveTheirDevice) {
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(constantClip(0.5f, 0.5)));
  source.play();
  // The source must keep its state after the device is gone and still accept calls.
  device.reset();
  EXPECT_TRUE(source.isPlaying());
  source.stop();
}

TEST(AudioDeviceErrors, BadLoopbackOptionsAndRenderSizes) {
  EXPECT_THROW(AudioDevice::openLoopback({kRate, 6, false}), AudioError);
  EXPECT_THROW(AudioDevice::openLoopback({100, 2, false}), AudioError);
  auto device = AudioDevice::openLoopback({kRate, 2, false});
  std::vector<float> odd(3);
  // Three floats are not a whole number of stereo frames.
  EXPECT_THROW(device->render(odd), AudioError);
  EXPECT_THROW(device->render(-1), AudioError);
}

TEST(AudioDeviceErrors, MonoLoopbackWorks) {
  auto device = AudioDevice::openLoopback({22050, 1, false});
  AudioSource source = device->createSource();
  source.setClip(loadedCopy(constantClip(0.5f, 0.5)));
  source.play();
  const auto out = device->render(1000);
  EXPECT_EQ(out.size(), 1000u);
  EXPECT_GT(peak(out, 1, 100), 0.1f);
}

TEST(AudioDeviceErrors, RealOutputOpensOrFailsCleanly) {
  const auto names = AudioDevice::outputDeviceNames();  // may be empty
  std::unique_ptr<AudioDevice> device;
  try {
    device = AudioDevice::openOutput();
  } catch (const AudioError& e) {
    EXPECT_THAT(e.what(), testing::HasSubstr("output device"));
    // A machine without a sound card passes here, as long as the error mentions the output device.
    return;
  }
  EXPECT_FALSE(device->isLoopback());
  EXPECT_GT(device->frequency(), 0);
  EXPECT_FALSE(device->hrtfStatus().empty());
  // Only a loopback device can be rendered by hand, since a real one is driven by its own clock.
  EXPECT_THROW(device->render(16), AudioError);
}

TEST(AudioDeviceErrors, NamedOutputThatDoesNotExistFails) {
  try {
    AudioDevice::openOutput({"no such sound card", 0, true});
    FAIL();
  } catch (const AudioError& e) {
    EXPECT_THAT(e.what(), testing::HasSubstr("'no such sound card'"));
  }
}

}  // namespace
}  // namespace somnia
