/*
 * Decodes a whole Ogg Vorbis file held in memory into interleaved floats with stb_vorbis. The
 * stream is opened and its channels and rate are checked against the limits shared by all clips
 * before any audio is decoded. Blocks are then pulled until the decoder returns no more, and the
 * samples are brought into range at the end. Failures found here leave through fail() as an
 * AudioError naming the file.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/audio/audio_error.h"
#include "platform/audio/sound_file.h"

// Debian ships stb_vorbis prebuilt in libstb; only its declarations are wanted here.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace somnia {
namespace {

[[noreturn]] void fail(const std::string& name, const std::string& what) {
  throw AudioError("Ogg Vorbis file '" + name + "': " + what);
}

std::string describe(int error) {
  switch (error) {
    case VORBIS_outofmem:
      return "out of memory while decoding";
    case VORBIS_feature_not_supported:
      return "uses a Vorbis feature that is not supported (floor type 0)";
    case VORBIS_too_many_channels:
      return "has too many channels";
    case VORBIS_unexpected_eof:
      return "is truncated";
    case VORBIS_invalid_setup:
      return "has an invalid Vorbis setup header";
    case VORBIS_invalid_stream:
      return "has an invalid Vorbis stream";
    case VORBIS_missing_capture_pattern:
      return "is not an Ogg stream (missing capture pattern)";
    case VORBIS_invalid_first_page:
      return "has an invalid first page";
    case VORBIS_bad_packet_type:
      return "has a bad packet type (not Vorbis?)";
    case VORBIS_ogg_skeleton_not_supported:
      return "holds an Ogg skeleton stream, which is not supported";
    default:
      return "could not be decoded (stb_vorbis error " + std::to_string(error) + ")";
  }
}

// Lets unique_ptr own the decoder, so it is closed also when fail() throws after opening.
struct Closer {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

}  // namespace

DecodedSound decodeOggVorbis(std::span<const std::byte> bytes, const std::string& name) {
  if (bytes.empty()) fail(name, "is empty");
  // stb_vorbis takes the length as an int, so anything above 2147483647 bytes would be mangled by
  // the cast below.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) fail(name, "is too large");
  int error = 0;
  std::unique_ptr<stb_vorbis, Closer> vorbis(stb_vorbis_open_memory(
      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), &error, nullptr));
  if (!vorbis) fail(name, describe(error));

  const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
  if (info.channels < 1 || info.channels > kMaxClipChannels)
    fail(name, std::to_string(info.channels) + " channels; only mono and stereo are supported");
  if (info.sample_rate < static_cast<unsigned>(kMinClipFrequency) ||
      info.sample_rate > static_cast<unsigned>(kMaxClipFrequency))
    fail(name, "sample rate " + std::to_string(info.sample_rate) + " Hz is not supported");

  DecodedSound out;
  out.channels = info.channels;
  out.frequency = static_cast<int>(info.sample_rate);
  // The length from the last page is a hint only: a damaged file may claim anything.
  const unsigned hint = stb_vorbis_stream_length_in_samples(vorbis.get());
  // The reservation is capped at 67108864 frames. A longer sound still decodes, as the vector
  // grows while blocks are inserted.
  out.samples.reserve(std::min<size_t>(hint, size_t{1} << 26) * static_cast<size_t>(info.channels));
  std::vector<float> block(4096 * static_cast<size_t>(info.channels));
  for (;;) {
    // The size passed in counts floats, but the result counts frames per channel. A full stereo
    // block is 8192 floats and returns at most 4096, hence the multiplication when copying.
    const int frames = stb_vorbis_get_samples_float_interleaved(vorbis.get(), info.channels, block.data(),
                                                                static_cast<int>(block.size()));
    if (frames <= 0) break;
    out.samples.insert(out.samples.end(), block.begin(), block.begin() + frames * info.channels);
  }
  // Valid headers can be followed by no audio at all, which only shows once the loop has ended.
  if (out.samples.empty()) fail(name, "contains no audio");
  // Decoded peaks can overshoot, so 1.2 becomes 1. NaN and infinity become 0; they are tested
  // first because clamp would let NaN through.
  for (float& v : out.samples) v = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
  return out;
}

}  // namespace somnia
