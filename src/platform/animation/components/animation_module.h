#pragma once
// Moves every enabled Animation and Animator on once per frame, after the late updates and before rendering,
// by the frame's scaled delta.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace somnia {

// The base of components the animation module moves on each frame.
class AnimatedComponent : public Component {
 public:
  // `scaledDelta` is the frame's scaled delta time.
  virtual void advanceAnimation(float scaledDelta) = 0;

 protected:
  // Called from onEnable / onDisable of the subclasses.
  void startAnimating();
  void stopAnimating();
};

class AnimationModule : public EngineModule {
 public:
  explicit AnimationModule(Engine& engine) : engine_(engine) {}

  void add(AnimatedComponent& c);
  void remove(AnimatedComponent& c);
  // In the order they were enabled.
  std::vector<AnimatedComponent*> animated() const;

  void beforeRender() override;

 private:
  Engine& engine_;
  std::vector<AnimatedComponent*> animated_;  // null where one was removed during a pass
  bool advancing_ = false;
  bool holes_ = false;
};

}  // namespace somnia
