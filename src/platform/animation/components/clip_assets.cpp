#include "platform/animation/components/clip_assets.h"

#include "platform/core/assets.h"

namespace somnia {

std::shared_ptr<const AnimationClip> AnimatorControllerAsset::clip(std::string_view reference) const {
  const auto found = clips_.find(reference);
  return found == clips_.end() ? nullptr : found->second;
}

ClipSource AnimatorControllerAsset::clipSource() const {
  // The map is copied by pointer only: the runtime keeps the source past this asset's handle.
  auto clips = std::make_shared<const decltype(clips_)>(clips_);
  return [clips](std::string_view reference) -> std::shared_ptr<const AnimationClip> {
    const auto found = clips->find(reference);
    return found == clips->end() ? nullptr : found->second;
  };
}

std::shared_ptr<AnimationClipAsset> loadClipAsset(const std::filesystem::path& file) {
  auto loaded = loadClipFile(file);
  if (!loaded) throw AssetError(loaded.error().describe());
  return std::make_shared<AnimationClipAsset>(std::move(loaded).value());
}

std::shared_ptr<AnimatorControllerAsset> loadControllerAsset(const std::filesystem::path& file) {
  auto loaded = loadControllerFile(file);
  if (!loaded) throw AssetError(loaded.error().describe());
  auto controller = std::make_shared<const AnimatorController>(std::move(loaded).value());

  // Every layer's clips are read, so a broken or missing file shows when the scene loads, not when a
  // state is first entered.
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;
  for (const AnimatorLayer& layer : controller->layers) {
    for (const AnimatorStateDefinition& state : layer.states) {
      if (state.clip.empty() || clips.count(state.clip)) continue;
      const std::string where = file.string() + ": layer '" + layer.name + "', state '" + state.name + "': clip '" +
                                state.clip + "'";
      const std::filesystem::path reference(state.clip);
      if (reference.is_absolute()) throw AssetError(where + ": must be relative to the controller's folder");
      auto clip = loadClipFile((file.parent_path() / reference).lexically_normal());
      if (!clip) throw AssetError(where + ": " + clip.error().describe());
      clips.emplace(state.clip, std::make_shared<const AnimationClip>(std::move(clip).value()));
    }
  }
  return std::make_shared<AnimatorControllerAsset>(std::move(controller), std::move(clips));
}

// Called by the area's register function.
void registerClipLoaders() {
  AssetLibrary::registerLoader<AnimationClipAsset>(loadClipAsset);
  AssetLibrary::registerLoader<AnimatorControllerAsset>(loadControllerAsset);
}

}  // namespace somnia
