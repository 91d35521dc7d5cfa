#include "platform/audio/components/audio_clip_asset.h"

#include "platform/audio/audio_error.h"

namespace somnia {

Asset<AudioClipAsset> AudioClipAsset::fromClip(std::shared_ptr<AudioClip> clip) {
  if (!clip) return {};
  auto asset = std::make_shared<AudioClipAsset>();
  asset->clip = std::move(clip);
  return Asset<AudioClipAsset>(std::move(asset), "");
}

// Called by the area's register function.
void registerAudioClipLoader() {
  AssetLibrary::registerLoader<AudioClipAsset>([](const std::filesystem::path& file) {
    auto asset = std::make_shared<AudioClipAsset>();
    try {
      asset->clip = AudioClip::load(file);  // the layer's errors name the file
    } catch (const AudioError& e) {
      throw AssetError(e.what());
    }
    return asset;
  });
}

}  // namespace somnia
