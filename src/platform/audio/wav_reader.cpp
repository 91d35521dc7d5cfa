/*
 * Turns WAV bytes into interleaved floats, and picks the WAV or Ogg decoder from a file's first
 * four bytes. decodeWav walks the chunks, checking each against the bytes that remain, and
 * converts only after the walk, so 'fmt ' and 'data' may come in either order. parseFormat refuses
 * every layout readSample cannot convert, which is why readSample has no error path. Problems are
 * thrown as AudioError with the file's name.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/audio/audio_error.h"
#include "platform/audio/sound_file.h"

namespace somnia {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

[[noreturn]] void fail(const std::string& name, const std::string& what) {
  throw AudioError("WAV file '" + name + "': " + what);
}

// Little-endian, built byte by byte so that neither alignment nor the host's byte order matters:
// 0x44 0xAC gives 0xAC44, or 44100. The caller makes sure the bytes exist.
uint16_t readU16(const std::byte* p) {
  return static_cast<uint16_t>(std::to_integer<uint16_t>(p[0]) | (std::to_integer<uint16_t>(p[1]) << 8));
}

uint32_t readU32(const std::byte* p) {
  return std::to_integer<uint32_t>(p[0]) | (std::to_integer<uint32_t>(p[1]) << 8) |
         (std::to_integer<uint32_t>(p[2]) << 16) | (std::to_integer<uint32_t>(p[3]) << 24);
}

// Compares exactly four bytes, since tags in the file have no terminating zero; the caller must
// have checked that four are there.
bool hasTag(const std::byte* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

struct Format {
  uint16_t tag = 0;  // PCM or float once the extensible wrapper is resolved
  int channels = 0;
  int frequency = 0;
  int blockAlign = 0;
  int bits = 0;
};

Format parseFormat(std::span<const std::byte> chunk, const std::string& name) {
  if (chunk.size() < 16) fail(name, "'fmt ' chunk is " + std::to_string(chunk.size()) + " bytes, needs at least 16");
  Format f;
  f.tag = readU16(chunk.data());
  f.channels = readU16(chunk.data() + 2);
  // Capped before the cast so a huge rate cannot turn negative; the range check below then refuses
  // it.
  f.frequency = static_cast<int>(std::min<uint32_t>(readU32(chunk.data() + 4), 0x7fffffff));
  f.blockAlign = readU16(chunk.data() + 12);
  f.bits = readU16(chunk.data() + 14);
  if (f.tag == kFormatExtensible) {
    // The real format is the first two bytes of the sub-format GUID, after cbSize, valid bits and channel mask.
    if (chunk.size() < 40)
      fail(name, "extensible 'fmt ' chunk is " + std::to_string(chunk.size()) + " bytes, needs 40");
    // The 16 plain bytes plus 2, 2 and 4 for those three fields put the GUID at 24, and its 16
    // bytes end at the 40 required above. If this code is again the extensible one, the next check
    // refuses it.
    f.tag = readU16(chunk.data() + 24);
  }
  if (f.tag != kFormatPcm && f.tag != kFormatFloat)
    fail(name, "format code " + std::to_string(f.tag) + " is not supported (only integer PCM and 32-bit float)");
  if (f.channels < 1 || f.channels > kMaxClipChannels)
    fail(name, std::to_string(f.channels) + " channels; only mono and stereo are supported");
  if (f.frequency < kMinClipFrequency || f.frequency > kMaxClipFrequency)
    fail(name, "sample rate " + std::to_string(f.frequency) + " Hz is outside " + std::to_string(kMinClipFrequency) +
                   ".." + std::to_string(kMaxClipFrequency));
  const bool intOk = f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  const bool floatOk = f.tag == kFormatFloat && f.bits == 32;
  if (!intOk && !floatOk)
    fail(name, std::to_string(f.bits) + "-bit " + (f.tag == kFormatFloat ? "float" : "integer") +
                   " samples are not supported");
  // Ensures that samples are packed without gaps, as decodeWav steps by bits / 8: 16-bit stereo
  // must give 4. It also rules out a zero block align, which decodeWav divides by.
  if (f.blockAlign != f.channels * f.bits / 8)
    fail(name, "block align " + std::to_string(f.blockAlign) + " does not match " + std::to_string(f.channels) +
                   " channels of " + std::to_string(f.bits) + " bits");
  return f;
}

float sanitize(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

// Reads bits / 8 bytes at p and scales by half the integer range, so the lowest value becomes -1.
float readSample(const std::byte* p, const Format& f) {
  switch (f.bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
      // about 0.992.
      return (std::to_integer<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<int16_t>(readU16(p)) / 32768.0f;
    case 24: {
      int32_t v = static_cast<int32_t>(std::to_integer<uint32_t>(p[0]) | (std::to_integer<uint32_t>(p[1]) << 8) |
                                       (std::to_integer<uint32_t>(p[2]) << 16));
      // Extends the sign from bit 23: 0xFFFFFF is 16777215, less 16777216 makes -1.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
    // Only 32-bit samples get here, integer or float, as parseFormat lets no other size through.
    default: {
      const uint32_t bits = readU32(p);
      if (f.tag == kFormatFloat) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return sanitize(v);
      }
      return static_cast<float>(static_cast<double>(static_cast<int32_t>(bits)) / 2147483648.0);
    }
  }
}

}  // namespace

DecodedSound decodeWav(std::span<const std::byte> bytes, const std::string& name) {
  if (bytes.size() < 12) fail(name, "too short for a RIFF header (" + std::to_string(bytes.size()) + " bytes)");
  if (!hasTag(bytes.data(), "RIFF") || !hasTag(bytes.data() + 8, "WAVE")) fail(name, "not a RIFF/WAVE file");

  // The RIFF size is often wrong in the wild, so chunks are walked against the real data size.
  std::optional<Format> format;
  std::span<const std::byte> data;
  bool haveData = false;
  size_t pos = 12;
  // Fewer than eight bytes left over cannot hold a chunk header and are ignored.
  while (pos + 8 <= bytes.size()) {
    const std::byte* header = bytes.data() + pos;
    const uint32_t size = readU32(header + 4);
    const size_t bodyStart = pos + 8;
    // Compared with what remains, not by adding size to the position, so a huge claimed size
    // cannot overflow the sum.
    if (size > bytes.size() - bodyStart) {
      fail(name, "chunk '" + std::string(reinterpret_cast<const char*>(header), 4) + "' at byte " +
                     std::to_string(pos) + " claims " + std::to_string(size) + " bytes but only " +
                     std::to_string(bytes.size() - bodyStart) + " remain");
    }
    const auto body = bytes.subspan(bodyStart, size);
    // Chunks with other tags are stepped over, but their sizes must still fit.
    if (hasTag(header, "fmt ")) {
      if (format) fail(name, "more than one 'fmt ' chunk");
      format = parseFormat(body, name);
    } else if (hasTag(header, "data")) {
      if (haveData) fail(name, "more than one 'data' chunk");
      data = body;
      haveData = true;
    }
    // A 5-byte body moves on by 6. If the last chunk lacks its pad byte, pos ends one past the
    // data and the loop simply stops.
    pos = bodyStart + size + (size & 1);  // chunks are padded to an even size
  }
  if (!format) fail(name, "no 'fmt ' chunk");
  if (!haveData) fail(name, "no 'data' chunk");

  // Rounds down, so an incomplete last frame is dropped: 10 bytes at a block align of 4 make 2
  // frames.
  const size_t frames = data.size() / static_cast<size_t>(format->blockAlign);
  if (frames == 0) fail(name, "contains no sample frames");
  DecodedSound out;
  out.channels = format->channels;
  out.frequency = format->frequency;
  out.samples.resize(frames * static_cast<size_t>(format->channels));
  const size_t step = static_cast<size_t>(format->bits / 8);
  // The file is interleaved already, so samples are converted in order. In 16-bit stereo, sample 3
  // is the right channel of frame 1 and starts at byte 6.
  for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = readSample(data.data() + i * step, *format);
  return out;
}

DecodedSound decodeSound(std::span<const std::byte> bytes, const std::string& name) {
  // The length is tested first because hasTag reads four bytes; shorter input falls through to the
  // error.
  if (bytes.size() >= 4 && hasTag(bytes.data(), "RIFF")) return decodeWav(bytes, name);
  if (bytes.size() >= 4 && hasTag(bytes.data(), "OggS")) return decodeOggVorbis(bytes, name);
  throw AudioError("sound file '" + name + "': not a WAV or Ogg Vorbis file");
}

}  // namespace somnia
