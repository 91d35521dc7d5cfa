/*
 * Checks clips made at run time, loaded from WAV bytes and decoded from Ogg fixtures. Run-time
 * clips are compared sample by sample; Vorbis is lossy, so decoded tones are judged by length,
 * peak and number of zero crossings, within tolerances. Failure cases mostly go through one helper
 * that turns an AudioError into its message, which must name the offending value or file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio_test_util.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_error.h"
#include "support/temp_folder.h"

namespace somnia {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::filesystem::path kData = AUDIO_TEST_DATA;

// A file that cannot be opened gives an empty vector rather than an error, so callers have to
// check the size.
std::vector<std::byte> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses stop this from being parsed as a function declaration.
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

// Gives an empty string when nothing is thrown, which then fails the caller's substring check.
// Exceptions of other types pass through and fail the test.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const AudioError& e) {
    return e.what();
  }
  return "";
}

TEST(RuntimeClip, HasTheShapeItWasMadeWith) {
  auto clip = AudioClip::create("tone", 2, 22050, 44100);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_EQ(clip->frames(), 44100);
  // Length counts frames, not samples: 44100 frames at 22050 Hz last 2 s, though the two channels
  // hold 88200 values.
  EXPECT_DOUBLE_EQ(clip->length(), 2.0);
  EXPECT_TRUE(clip->isRuntime());
  EXPECT_EQ(clip->samples().size(), 88200u);
}

TEST(RuntimeClip, RejectsBadShapes) {
  EXPECT_THAT(errorOf([] { AudioClip::create("a", 0, 48000, 10); }), HasSubstr("0 channels"));
  EXPECT_THAT(errorOf([] { AudioClip::create("a", 3, 48000, 10); }), HasSubstr("3 channels"));
  EXPECT_THAT(errorOf([] { AudioClip::create("a", 1, 10, 10); }), HasSubstr("frequency 10 Hz"));
  EXPECT_THAT(errorOf([] { AudioClip::create("a", 1, 48000, 0); }), HasSubstr("0 sample frames"));
  EXPECT_THAT(errorOf([] { AudioClip::create("a", 1, 48000, -5); }), HasSubstr("-5 sample frames"));
  // Three values cannot fill whole stereo frames.
  EXPECT_THAT(errorOf([] { AudioClip::fromSamples("odd", 2, 48000, {1, 2, 3}); }), HasSubstr("'odd'"));
}

TEST(RuntimeClip, ReadsAndWritesWrapPastTheEnd) {
  auto clip = AudioClip::fromSamples("ring", 2, 8000, {0, 0, 1, 1, 2, 2, 3, 3});
  const uint64_t before = clip->version();
  const std::vector<float> in = {9, 9, 8, 8, 7, 7};
  // The offset is in frames. The pair of 9s lands in frame 3, the last one, then the 8s and 7s
  // wrap to frames 0 and 1; frame 2 keeps its 2s.
  clip->setData(in, 3);  // frames 3, 0, 1
  EXPECT_GT(clip->version(), before);
  EXPECT_THAT(clip->samples(), ElementsAre(8, 8, 7, 7, 2, 2, 9, 9));
  // Ten values are five frames, one more than the clip has, so a single read may go all the way
  // round and return frame 2 twice.
  std::vector<float> out(10);
  clip->getData(out, 2);  // frames 2, 3, 0, 1, 2
  EXPECT_THAT(out, ElementsAre(2, 2, 9, 9, 8, 8, 7, 7, 2, 2));
}

TEST(RuntimeClip, BadReadsAndWritesAreErrors) {
  auto clip = AudioClip::create("ring", 2, 8000, 4);
  std::vector<float> three(3);
  std::vector<float> two(2);
  // Three values are one and a half stereo frames.
  EXPECT_THAT(errorOf([&] { clip->getData(three, 0); }), HasSubstr("not a whole number"));
  // Data may wrap but the starting offset may not: with four frames, 0 to 3 are valid and 4 is the
  // first one refused.
  EXPECT_THAT(errorOf([&] { clip->setData(two, 4); }), HasSubstr("offset 4"));
  EXPECT_THAT(errorOf([&] { clip->getData(two, -1); }), HasSubstr("offset -1"));
}

TEST(LoadedClip, LoadsAWavFileByPath) {
  testing::TempFolder folder;
  const auto path = folder / "clip.wav";
  const auto bytes = test::makeWav(test::kWavPcm, 1, 16000, 16, {0.25f, -0.25f, 0.5f});
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before load opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  auto clip = AudioClip::load(path);
  EXPECT_FALSE(clip->isRuntime());
  EXPECT_EQ(clip->frequency(), 16000);
  EXPECT_EQ(clip->frames(), 3);
  EXPECT_EQ(clip->name(), path.string());
  std::filesystem::remove(path);
}

TEST(LoadedClip, MissingAndUnknownFilesNameThemselves) {
  EXPECT_THAT(errorOf([] { AudioClip::load("/nonexistent/door_creak.wav"); }),
              HasSubstr("'/nonexistent/door_creak.wav' cannot be opened"));
  // These bytes begin with neither RIFF nor OggS.
  const std::vector<std::byte> mp3(64, std::byte{0xff});
  EXPECT_THAT(errorOf([&] { AudioClip::fromMemory(mp3, "music.mp3"); }),
              HasSubstr("'music.mp3': not a WAV or Ogg Vorbis file"));
}

TEST(OggClip, DecodesMonoFixture) {
  auto clip = AudioClip::load(kData / "tone_mono_22050.ogg");
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_NEAR(clip->length(), 0.5, 0.01);
  const auto samples = clip->samples();
  const float top = test::peak(samples, 1);
  EXPECT_NEAR(top, 0.5f, 0.05f);
  // 440 Hz over half a second crosses zero about 440 times.
  int crossings = 0;
  // Adds one for each change of sign between neighbours. Zero counts as positive, so a sample
  // exactly on zero is not counted twice.
  for (size_t i = 1; i < samples.size(); ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  EXPECT_NEAR(crossings, 440, 10);
}

TEST(OggClip, DecodesStereoFixtureWithDistinctChannels) {
  auto clip = AudioClip::load(kData / "tone_stereo_44100.ogg");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 44100);
  EXPECT_NEAR(clip->length(), 0.25, 0.01);
  const auto samples = clip->samples();
  int left = 0, right = 0;
  // Here i is the left sample of the current frame and i - 2 that of the previous one; the right
  // samples sit one further on. Swapped or mixed channels would miss the separate counts below.
  for (size_t i = 2; i < samples.size(); i += 2) {
    left += (samples[i - 2] < 0) != (samples[i] < 0);
    right += (samples[i - 1] < 0) != (samples[i + 1] < 0);
  }
  EXPECT_NEAR(left, 220, 8);   // 440 Hz for 0.25 s
  EXPECT_NEAR(right, 440, 8);  // 880 Hz
}

TEST(OggClip, DamagedFilesAreErrors) {
  const auto whole = readFile(kData / "tone_mono_22050.ogg");
  // Guards the fixed cuts below, which would otherwise run past the end of a missing or tiny
  // fixture.
  ASSERT_GT(whole.size(), 200u);
  // Only the capture pattern, then nonsense.
  std::vector<std::byte> garbage(whole.begin(), whole.begin() + 4);
  // The four kept bytes still mark the data as Ogg, so it gets past the file type check and has to
  // fail later.
  garbage.resize(300, std::byte{0x5a});
  EXPECT_THAT(errorOf([&] { AudioClip::fromMemory(garbage, "garbage.ogg"); }), HasSubstr("'garbage.ogg'"));
  // Cut inside the headers.
  std::vector<std::byte> headers(whole.begin(), whole.begin() + 100);
  EXPECT_THAT(errorOf([&] { AudioClip::fromMemory(headers, "cut.ogg"); }), HasSubstr("'cut.ogg'"));
  // Cut in the audio: either an error or a shorter sound, never a crash.
  for (size_t size = 200; size < whole.size(); size += 97) {
    // Cuts fall at 200, 297, 394 and so on, so they hit many different places in the stream.
    std::vector<std::byte> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size));
    try {
      auto clip = AudioClip::fromMemory(cut, "cut.ogg");
      // The whole fixture lasts about 0.5 s, so a cut one may not exceed that plus the 0.01 s
      // tolerance used above.
      EXPECT_LE(clip->length(), 0.51);
    } catch (const AudioError&) {
    }
  }
}

}  // namespace
}  // namespace somnia
