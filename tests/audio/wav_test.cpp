/*
 * Checks decodeWav against WAV files built in memory by the shared audio helpers. One table of
 * formats encodes known samples, decodes them again and compares within a tolerance. A second
 * table spoils a sound file in one way per case and looks for the file name and the fault in the
 * AudioError. Single tests cover skipped chunks, float samples out of range and files cut at every
 * length. The tests share only constant samples and builder functions, so they can run in any
 * order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "audio_test_util.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/sound_file.h"

namespace somnia {
namespace {

using test::dataBody;
using test::fmtBody;
using test::kWavFloat;
using test::kWavPcm;
using test::makeWav;
using test::riffWave;
using testing::HasSubstr;

// Eight interleaved samples make eight mono or four stereo frames; the count must divide by the
// channel count of each format case. The values lie within -1 to 1, so clamping does not change
// them.
const std::vector<float> kStereoSamples = {0.0f, 0.5f, -0.5f, 0.25f, 0.99f, -1.0f, 0.125f, -0.75f};

struct FormatCase {
  const char* label;
  uint16_t format;
  int bits;
  int channels;
  bool extensible;
  // Largest allowed difference per sample. An 8-bit step is 1/128, about 0.0078, so 1/100 allows
  // one step; a 16-bit step is 1/32768, well under 1/10000. Float cases use 0 because they must
  // come back exactly.
  float tolerance;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.label; }

class WavFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(WavFormats, DecodesEverySampleOfEachFormat) {
  const FormatCase& c = GetParam();
  std::vector<float> samples = kStereoSamples;
  const auto bytes = makeWav(c.format, c.channels, 22050, c.bits, samples, c.extensible);
  const DecodedSound sound = decodeWav(bytes, c.label);
  EXPECT_EQ(sound.channels, c.channels);
  EXPECT_EQ(sound.frequency, 22050);
  EXPECT_EQ(sound.frames(), static_cast<int64_t>(samples.size()) / c.channels);
  // An assertion, not an expectation: it ends the test before the loop could index past too few
  // decoded samples.
  ASSERT_EQ(sound.samples.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(sound.samples[i], samples[i], c.tolerance) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(All, WavFormats,
                         testing::Values(FormatCase{"pcm8_mono", kWavPcm, 8, 1, false, 1.0f / 100},
                                         FormatCase{"pcm16_stereo", kWavPcm, 16, 2, false, 1.0f / 10000},
                                         FormatCase{"pcm24_mono", kWavPcm, 24, 1, false, 1e-6f},
                                         FormatCase{"pcm32_stereo", kWavPcm, 32, 2, false, 1e-6f},
                                         FormatCase{"float32_stereo", kWavFloat, 32, 2, false, 0.0f},
                                         FormatCase{"extensible_pcm16", kWavPcm, 16, 2, true, 1.0f / 10000},
                                         FormatCase{"extensible_float", kWavFloat, 32, 1, true, 0.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Wav, SkipsUnknownChunksAndOddPadding) {
  std::vector<std::byte> list{std::byte{'x'}, std::byte{'y'}, std::byte{'z'}};  // odd size: padded
  // The 3-byte LIST chunk takes 4 bytes in the file. A decoder that moved on by 3 would read the
  // next chunk header from the padding byte and miss the fmt chunk.
  const auto bytes = riffWave({{"LIST", list},
                               {"fmt ", fmtBody(kWavPcm, 1, 8000, 16)},
                               {"fact", std::vector<std::byte>(4)},
                               {"data", dataBody(kWavPcm, 16, {0.5f, -0.5f})}});
  const DecodedSound sound = decodeWav(bytes, "padded.wav");
  ASSERT_EQ(sound.samples.size(), 2u);
  EXPECT_NEAR(sound.samples[0], 0.5f, 1e-4f);
}

TEST(Wav, FloatSamplesOutOfRangeAreTamed) {
  const float nan = std::nanf("");
  const DecodedSound sound = decodeWav(makeWav(kWavFloat, 1, 8000, 32, {2.0f, nan, -3.0f}), "loud.wav");
  // ElementsAre compares with ==, which is false for NaN, so this also proves that the NaN became
  // 0 and was not passed on.
  EXPECT_THAT(sound.samples, testing::ElementsAre(1.0f, 0.0f, -1.0f));
}

// Each case breaks a good file in one way; the error must name the file and the fault.
struct BadCase {
  const char* label;
  std::function<std::vector<std::byte>()> make;
  const char* expected;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

std::vector<std::byte> goodWav() { return makeWav(kWavPcm, 2, 44100, 16, kStereoSamples); }

// The data chunk stays 16-bit whatever fmt says, so a case passes only if the fault in fmt is what
// gets reported.
std::vector<std::byte> withFmt(std::vector<std::byte> fmt) {
  return riffWave({{"fmt ", std::move(fmt)}, {"data", dataBody(kWavPcm, 16, kStereoSamples)}});
}

// Overwrites bytes of a good file from offset at. In this layout the size of the fmt chunk is at
// 16 and its block align at 32, both little-endian. out.at() throws when a patch runs past the
// end, so a wrong offset cannot go unnoticed.
std::vector<std::byte> patched(size_t at, std::initializer_list<uint8_t> bytes) {
  auto out = goodWav();
  for (uint8_t b : bytes) out.at(at++) = std::byte{b};
  return out;
}

class WavErrors : public testing::TestWithParam<BadCase> {};

TEST_P(WavErrors, ReportsTheFaultAndTheFile) {
  const BadCase& c = GetParam();
  const auto bytes = c.make();
  try {
    decodeWav(bytes, "sounds/broken.wav");
    FAIL() << "no error for " << c.label;
  } catch (const AudioError& e) {
    EXPECT_THAT(e.what(), HasSubstr("sounds/broken.wav"));
    EXPECT_THAT(e.what(), HasSubstr(c.expected));
  }
}

INSTANTIATE_TEST_SUITE_P(
    All, WavErrors,
    testing::Values(
        BadCase{"empty", [] { return std::vector<std::byte>{}; }, "too short"},
        BadCase{"not_riff",
                [] {
                  return patched(0, {'R', 'I', 'F', 'X'});
                },
                "not a RIFF/WAVE"},
        BadCase{"not_wave",
                [] {
                  return patched(8, {'A', 'V', 'I', ' '});
                },
                "not a RIFF/WAVE"},
        BadCase{"header_only",
                [] {
                  auto b = goodWav();
                  b.resize(12);
                  return b;
                },
                "no 'fmt ' chunk"},
        BadCase{"no_data",
                [] {
                  return riffWave({{"fmt ", fmtBody(kWavPcm, 1, 8000, 16)}});
                },
                "no 'data' chunk"},
        BadCase{"no_fmt",
                [] {
                  return riffWave({{"data", std::vector<std::byte>(8)}});
                },
                "no 'fmt ' chunk"},
        BadCase{"truncated_data",
                [] {
                  auto b = goodWav();
                  // Leaves 13 of the 16 data bytes while the chunk header still says 16.
                  b.resize(b.size() - 3);
                  return b;
                },
                "claims"},
        BadCase{"huge_chunk",
                [] {
                  // Makes the fmt chunk claim 4294967295 bytes, the largest 32-bit size, where
                  // position plus size could wrap in 32-bit arithmetic.
                  return patched(16, {0xff, 0xff, 0xff, 0xff});
                },
                "claims"},
        BadCase{"short_fmt",
                [] {
                  auto f = fmtBody(kWavPcm, 1, 8000, 16);
                  f.resize(14);
                  return withFmt(f);
                },
                "needs at least 16"},
        BadCase{"short_extensible",
                [] {
                  auto f = fmtBody(kWavPcm, 1, 8000, 16, true);
                  f.resize(30);
                  return withFmt(f);
                },
                "needs 40"},
        BadCase{"compressed", [] { return withFmt(fmtBody(2, 1, 8000, 4)); }, "format code 2"},
        BadCase{"twelve_bit", [] { return withFmt(fmtBody(kWavPcm, 1, 8000, 12)); }, "12-bit integer"},
        BadCase{"double_float", [] { return withFmt(fmtBody(kWavFloat, 1, 8000, 64)); }, "64-bit float"},
        BadCase{"three_channels", [] { return withFmt(fmtBody(kWavPcm, 3, 8000, 16)); }, "3 channels"},
        BadCase{"no_channels", [] { return withFmt(fmtBody(kWavPcm, 0, 8000, 16)); }, "0 channels"},
        BadCase{"zero_rate", [] { return withFmt(fmtBody(kWavPcm, 1, 0, 16)); }, "sample rate 0"},
        BadCase{"bad_block_align",
                [] {
                  // A stereo 16-bit frame needs a block align of 4.
                  return patched(32, {3, 0});
                },
                "block align 3"},
        BadCase{"no_frames",
                [] {
                  // Three bytes are less than one 4-byte frame, so the chunk is present but yields
                  // no sound.
                  return riffWave({{"fmt ", fmtBody(kWavPcm, 2, 8000, 16)}, {"data", std::vector<std::byte>(3)}});
                },
                "no sample frames"},
        BadCase{"two_fmt",
                [] {
                  return riffWave({{"fmt ", fmtBody(kWavPcm, 1, 8000, 16)},
                                   {"fmt ", fmtBody(kWavPcm, 1, 8000, 16)},
                                   {"data", std::vector<std::byte>(2)}});
                },
                "more than one 'fmt '"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Wav, EveryTruncationIsAnErrorOrAShorterSound) {
  // Cutting a file anywhere must never read past the end.
  const auto whole = goodWav();
  for (size_t size = 0; size < whole.size(); ++size) {
    // The copy ends at the cut, so the bytes after it are not there to be read by mistake.
    std::vector<std::byte> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size));
    try {
      const DecodedSound sound = decodeWav(cut, "cut.wav");
      EXPECT_LE(sound.samples.size(), kStereoSamples.size());
    } catch (const AudioError&) {
    }
  }
}

}  // namespace
}  // namespace somnia
