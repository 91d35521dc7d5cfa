#pragma once
// The Animator component: an animator controller's state machine playing on its object and the objects below.
//
//   - name: Door
//     components:
//       - type: Animator
//         controller: anim/door.controller.yaml
//         speed: 1                     # multiplies the frame's scaled delta
//         applyRootMotion: false       # accepted for scene files; there is no root motion
//         keepStateOnDisable: false    # false: disabling returns to the default state and parameters
//
// Only layer 0 plays. Clip events call a named message on this object, as for Animation.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/animator.h"
#include "platform/animation/components/animation_module.h"
#include "platform/animation/components/clip_assets.h"
#include "platform/animation/components/object_binder.h"
#include "platform/core/registry.h"

namespace somnia {

class Animator : public AnimatedComponent {
 public:
  Asset<AnimatorControllerAsset> controller;
  float speed = 1.0f;
  bool applyRootMotion = false;
  bool keepStateOnDisable = false;

  // What a layer is playing. Empty (name "", hash 0) for the next state outside a transition.
  struct StateInfo : AnimatorStateInfo {
    std::string layer;
    // The short name ("Open") or the full path ("Base.Open").
    bool isName(std::string_view name) const;
  };

  // The hash state names are compared by (see StateInfo::shortNameHash).
  static std::uint32_t stringToHash(std::string_view name) { return AnimatorRuntime::stringToHash(name); }

  // Unknown names and wrong types are logged once per name and otherwise ignored; getters then read false / 0.
  void setBool(std::string_view name, bool value);
  void setFloat(std::string_view name, float value);
  void setInteger(std::string_view name, int value);
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool getBool(std::string_view name) const;
  float getFloat(std::string_view name) const;
  int getInteger(std::string_view name) const;

  // Only layer 0 plays; other layers read as empty, with a warning.
  StateInfo currentStateInfo(int layer = 0) const;
  StateInfo nextStateInfo(int layer = 0) const;
  bool isInTransition(int layer = 0) const;
  float transitionProgress() const;
  // Jumps to a state of layer 0; false, with a warning, for an unknown state.
  bool play(std::string_view state, float normalizedTime = 0.0f);
  // Back to the default state with default parameters.
  void reset();
  // Looks every animated property up again (after objects below were added, renamed or moved).
  void rebind();

  bool hasController() const;
  // The state machine, null without a controller.
  AnimatorRuntime* runtime() const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void advanceAnimation(float scaledDelta) override;

  static void describe(TypeBuilder<Animator>& t);

 private:
  StateInfo describeState(const AnimatorStateInfo& info) const;
  bool layerPlays(int layer) const;
  AnimatorRuntime* forCall() const;  // the runtime, or a one-time warning that there is none

  mutable std::unique_ptr<ObjectBinder> binder_;
  mutable std::unique_ptr<AnimatorRuntime> runtime_;
  mutable const AnimatorControllerAsset* builtFor_ = nullptr;
  mutable bool warnedNoController_ = false;
  mutable bool warnedLayer_ = false;
};

}  // namespace somnia
