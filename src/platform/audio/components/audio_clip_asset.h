#pragma once
// Audio clips as scene assets: `clip: sounds/door.wav` in a scene file, or a clip made at run time.
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/assets.h"

namespace somnia {

// A WAV or Ogg Vorbis file under the content folder, decoded once and shared by every scene that names it.
// Clips made at run time (a microphone's recording, a generated tone) are wrapped with fromClip().
struct AudioClipAsset {
  static constexpr const char* kAssetKind = "audio clip";

  std::shared_ptr<AudioClip> clip;

  // Wraps a clip made at run time; its asset path is empty, as it comes from no file.
  static Asset<AudioClipAsset> fromClip(std::shared_ptr<AudioClip> clip);

  double length() const { return clip ? clip->length() : 0.0; }  // seconds
  int channels() const { return clip ? clip->channels() : 0; }
  int frequency() const { return clip ? clip->frequency() : 0; }
  int64_t frames() const { return clip ? clip->frames() : 0; }
};

// The clip behind an asset handle, or null for an empty one.
inline std::shared_ptr<AudioClip> clipOf(const Asset<AudioClipAsset>& asset) {
  return asset ? asset.get()->clip : nullptr;
}

}  // namespace somnia
