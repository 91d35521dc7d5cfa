#pragma once
// The legacy Animation component: clips played by name on its object and the objects below it.
//
//   - name: Door
//     components:
//       - type: Animation
//         clip: anim/door_open.anim.yaml          # the default clip
//         clips: [anim/door_open.anim.yaml, anim/door_shut.anim.yaml]
//         playAutomatically: true                  # play the default clip whenever the component is enabled
//         wrapMode: Default                        # Default keeps each clip's own; else Once, Loop, PingPong, ClampForever
//
// Clip events call a named message on this object, with the event's argument; a missing receiver is logged.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/components/animation_module.h"
#include "platform/animation/components/clip_assets.h"
#include "platform/animation/components/object_binder.h"
#include "platform/animation/legacy_player.h"
#include "platform/core/registry.h"

namespace somnia {

class Animation : public AnimatedComponent {
 public:
  enum class Wrap { Default, Once, Loop, PingPong, ClampForever };

  Asset<AnimationClipAsset> clip;          // the default clip; also held under its name
  List<Asset<AnimationClipAsset>> clips;   // every clip held, by name
  bool playAutomatically = true;
  Wrap wrapMode = Wrap::Default;           // applied to every clip held, unless Default

  // Stops every other clip and plays this one from its start; false, with a warning, for an unknown name.
  bool play(std::string_view name);
  bool play();  // the default clip
  void stop();
  void stop(std::string_view name);
  bool isPlaying() const;
  bool isPlaying(std::string_view name) const;
  // Writes the playing clips at their current times without moving them.
  void sample();

  // A clip's playing state: speed, time, normalizedTime, length, wrapMode override, weight, enabled.
  // An unknown name raises the engine's failure (logged for the calling callback); findState gives null.
  AnimationState& state(std::string_view name);
  AnimationState* findState(std::string_view name);

  // Clips may also be added in code; `name` defaults to the clip's own name.
  void addClip(const Asset<AnimationClipAsset>& clip, std::string name = {});
  void addClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
  void removeClip(std::string_view name);
  bool hasClip(std::string_view name) const;
  size_t clipCount() const;
  // Looks every animated property up again (after objects below were added, renamed or moved).
  void rebind();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void advanceAnimation(float scaledDelta) override;

  static void describe(TypeBuilder<Animation>& t);

 private:
  // The player is made on first need: the scene sets the fields after construction, code after awake.
  LegacyAnimationPlayer& player() const;
  void takeNewClips() const;
  void hold(const std::shared_ptr<const AnimationClip>& clip, std::string name) const;
  std::optional<WrapMode> wrapOverride() const;

  mutable std::unique_ptr<ObjectBinder> binder_;
  mutable std::unique_ptr<LegacyAnimationPlayer> player_;
  mutable const AnimationClipAsset* heldDefault_ = nullptr;
  mutable std::vector<const AnimationClipAsset*> heldList_;
};

}  // namespace somnia
