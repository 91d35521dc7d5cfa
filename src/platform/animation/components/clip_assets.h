#pragma once
// Animation assets as scene files name them: clips and animator controllers, read with the animation
// layer's file formats and shared through the engine's asset library.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/animator_controller.h"
#include "platform/animation/clip.h"
#include "platform/animation/clip_file.h"

namespace somnia {

// A clip file (`*.anim.yaml`). It is the layer's clip itself, so `asset->name()` and `asset->length()` work.
class AnimationClipAsset : public AnimationClip {
 public:
  static constexpr const char* kAssetKind = "animation clip";
  explicit AnimationClipAsset(AnimationClip clip) : AnimationClip(std::move(clip)) {}
};

// A controller file with every clip its states name, read when the controller is. Clip references are
// paths relative to the controller file's folder.
class AnimatorControllerAsset {
 public:
  static constexpr const char* kAssetKind = "animator controller";
  AnimatorControllerAsset(std::shared_ptr<const AnimatorController> controller,
                          std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips)
      : controller_(std::move(controller)), clips_(std::move(clips)) {}

  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  const std::string& name() const { return controller_->name; }
  // The clip a state names, as written in the controller file; null for none.
  std::shared_ptr<const AnimationClip> clip(std::string_view reference) const;
  ClipSource clipSource() const;

 private:
  std::shared_ptr<const AnimatorController> controller_;
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
};

// The loaders the asset library uses; they throw AssetError with the file, line and field of the problem.
std::shared_ptr<AnimationClipAsset> loadClipAsset(const std::filesystem::path& file);
std::shared_ptr<AnimatorControllerAsset> loadControllerAsset(const std::filesystem::path& file);

}  // namespace somnia
