/*
 * Connects the engine's component callbacks and fields to a LegacyAnimationPlayer that does the
 * actual playing. Calls from outside go through player(), which builds the binder and the player
 * on first use and then takes up changes in the clip fields. The helpers below it work on
 * `player_` directly, so they need player() to have run first and must not call it themselves, or
 * they would recurse.
 */
#include "platform/animation/components/animation_component.h"

#include <algorithm>

#include "platform/animation/components/event_messages.h"

namespace somnia {

// No value means that each clip keeps its own wrap mode.
std::optional<WrapMode> Animation::wrapOverride() const {
  switch (wrapMode) {
    case Wrap::Default: return std::nullopt;
    case Wrap::Once: return WrapMode::Once;
    case Wrap::Loop: return WrapMode::Loop;
    case Wrap::PingPong: return WrapMode::PingPong;
    case Wrap::ClampForever: return WrapMode::ClampForever;
  }
  return std::nullopt;
}

void Animation::hold(const std::shared_ptr<const AnimationClip>& held, std::string name) const {
  if (name.empty()) name = held->name();
  // Asked before addClip(), because afterwards the name would be known in any case. Only a name
  // new to the player gets the component's wrap mode, so a name that is added again does not have
  // its override set anew.
  const bool known = player_->hasClip(name);
  player_->addClip(held, name);
  if (!known)
    if (auto o = wrapOverride()) player_->clipState(name)->setWrapModeOverride(o);
}

// Clips put in the fields after the player was made (in code, after awake) are taken up here.
void Animation::takeNewClips() const {
  // True when the player already has this very clip under its own name, which spares adding it
  // again when it appears in both `clip` and `clips`.
  auto holding = [this](const AnimationClipAsset* c) {
    const AnimationState* s = player_->clipState(c->name());
    return s && &s->clip() == c;
  };
  // Compares the fields with the pointers seen last time, so an unchanged list costs only a walk
  // over it. One difference makes the whole list be gone through again. Clips that have left the
  // list stay in the player until removeClip().
  bool changed = heldList_.size() != clips.size();
  for (size_t i = 0; !changed && i < clips.size(); ++i) changed = heldList_[i] != clips[i].get();
  if (changed) {
    heldList_.clear();
    for (const auto& c : clips) {
      heldList_.push_back(c.get());
      if (c && !holding(c.get())) hold(c.shared(), {});
    }
  }
  if (clip.get() != heldDefault_) {
    // Recorded before use, so the default is set again only when the field changes. Clearing the
    // field passes an empty name, which onEnable() checks for.
    heldDefault_ = clip.get();
    if (clip && !holding(clip.get())) hold(clip.shared(), {});
    player_->setDefaultClip(clip ? clip->name() : std::string());
  }
}

LegacyAnimationPlayer& Animation::player() const {
  if (!player_) {
    auto* self = const_cast<Animation*>(this);
    // The binder comes first because the player is given a reference to it. It is also declared
    // first in the class, so it is destroyed after the player.
    binder_ = std::make_unique<ObjectBinder>(self->gameObject());
    player_ = std::make_unique<LegacyAnimationPlayer>(*binder_, warningsToLog(*self));
    player_->setEventHandler(eventsAsMessages(*self));
  }
  takeNewClips();
  return *player_;
}

bool Animation::play(std::string_view name) { return player().play(name); }
bool Animation::play() { return player().play(); }
void Animation::stop() { player().stop(); }
void Animation::stop(std::string_view name) { player().stop(name); }
bool Animation::isPlaying() const { return player().isPlaying(); }
bool Animation::isPlaying(std::string_view name) const { return player().isPlaying(name); }
void Animation::sample() { player().sample(); }
AnimationState* Animation::findState(std::string_view name) { return player().clipState(name); }

AnimationState& Animation::state(std::string_view name) {
  if (AnimationState* s = findState(name)) return *s;
  throw EngineFailure("the Animation of \"" + gameObject().path() + "\" has no clip \"" + std::string(name) + "\"");
}

void Animation::addClip(const Asset<AnimationClipAsset>& added, std::string name) {
  if (!added) throw EngineFailure("addClip: no clip given");
  // Called for its effect: hold() uses `player_` without checking it.
  player();
  hold(added.shared(), std::move(name));
}

void Animation::addClip(std::shared_ptr<const AnimationClip> added, std::string name) {
  if (!added) throw EngineFailure("addClip: no clip given");
  player();
  hold(added, std::move(name));
}

void Animation::removeClip(std::string_view name) { player().removeClip(name); }
bool Animation::hasClip(std::string_view name) const { return player().hasClip(name); }
size_t Animation::clipCount() const { return player().clipCount(); }
void Animation::rebind() { player().rebind(); }

void Animation::awake() { player(); }

void Animation::onEnable() {
  LegacyAnimationPlayer& p = player();
  startAnimating();
  // Runs on each enabling, not just the first. The name check skips play() when no default clip is
  // set.
  if (playAutomatically && !p.defaultClip().empty()) p.play();
}

void Animation::onDisable() { stopAnimating(); }

void Animation::advanceAnimation(float scaledDelta) {
  // Uses the pointer directly, so advancing neither creates a player nor compares the clip fields.
  // A change to those fields is taken up by the next call that goes through player().
  if (player_) player_->advance(scaledDelta);
}

void Animation::describe(TypeBuilder<Animation>& t) {
  t.field("clip", &Animation::clip)
      .field("clips", &Animation::clips)
      .field("playAutomatically", &Animation::playAutomatically)
      .enumField("wrapMode", &Animation::wrapMode,
                 {{"Default", Wrap::Default},
                  {"Once", Wrap::Once},
                  {"Loop", Wrap::Loop},
                  {"PingPong", Wrap::PingPong},
                  {"ClampForever", Wrap::ClampForever}});
}


}  // namespace somnia
