/*
 * Keeps the list of components to advance and walks it once per frame. Components join and leave
 * through startAnimating and stopAnimating, which do nothing when the engine has no
 * AnimationModule. A removal during the walk blanks its entry, and the end of the walk compacts
 * the list.
 */
#include "platform/animation/components/animation_module.h"

#include <algorithm>

namespace somnia {

void AnimatedComponent::startAnimating() {
  if (auto* m = engine().module<AnimationModule>()) m->add(*this);
}

void AnimatedComponent::stopAnimating() {
  if (auto* m = engine().module<AnimationModule>()) m->remove(*this);
}

void AnimationModule::add(AnimatedComponent& c) {
  if (std::find(animated_.begin(), animated_.end(), &c) == animated_.end()) animated_.push_back(&c);
}

void AnimationModule::remove(AnimatedComponent& c) {
  auto found = std::find(animated_.begin(), animated_.end(), &c);
  if (found == animated_.end()) return;
  if (advancing_) {
    *found = nullptr;  // the pass in progress holds indices into the list
    holes_ = true;
  } else {
    animated_.erase(found);
  }
}

std::vector<AnimatedComponent*> AnimationModule::animated() const {
  std::vector<AnimatedComponent*> out;
  for (auto* c : animated_)
    if (c) out.push_back(c);
  return out;
}

void AnimationModule::beforeRender() {
  const float dt = engine_.time().deltaTime;
  advancing_ = true;
  // Components enabled during the pass (by clip events, say) start with the next frame.
  const size_t count = animated_.size();
  // Indices stay valid when add grows the vector during a call, where iterators would not. Entries
  // are read afresh, so one nulled earlier in the pass is skipped.
  for (size_t i = 0; i < count; ++i)
    if (AnimatedComponent* c = animated_[i]) engine_.guard(*c, "animation", [&] { c->advanceAnimation(dt); });
  advancing_ = false;
  if (holes_) {
    std::erase(animated_, nullptr);
    holes_ = false;
  }
}

}  // namespace somnia
