/*
 * Keeps one state per named clip and blends the enabled ones through a binding table. advance()
 * first moves the clock of each enabled state and collects the events passed, then writes the
 * pose, then switches off the clips that ran out, and calls the event handler last. Binding to
 * properties is lazy: replacing a clip or calling rebind() clears bound_, and the next sample asks
 * the table for slots again. The setters drop numbers that are not finite and leave the old value
 * in place.
 */
#include "platform/animation/legacy_player.h"

#include <cmath>

#include "platform/animation/clip_events.h"

namespace somnia {

bool AnimationState::acceptable(float value, std::string_view what) const {
  if (std::isfinite(value)) return true;
  player_->warn("clip '" + name_ + "': " + std::string(what) + " must be a finite number; ignored");
  return false;
}

void AnimationState::setTime(float seconds) {
  if (!acceptable(seconds, "time")) return;
  moveTo(seconds);
}

float AnimationState::normalizedTime() const {
  const float length = clip_->length();
  return length > 0.0f ? static_cast<float>(time_ / length) : 0.0f;
}

// 2.5 on a 4 second clip becomes 10 seconds. setTime() checks again, since the product can
// overflow to infinity even when the value itself was finite.
void AnimationState::setNormalizedTime(float value) {
  if (!acceptable(value, "normalized time")) return;
  setTime(value * clip_->length());
}

void AnimationState::setSpeed(float speed) {
  if (acceptable(speed, "speed")) speed_ = speed;
}

void AnimationState::setWeight(float weight) {
  if (!acceptable(weight, "weight")) return;
  if (weight < 0.0f) {
    player_->warn("clip '" + name_ + "': weight must not be negative; ignored");
    return;
  }
  weight_ = weight;
}

void AnimationState::setEnabled(bool enabled) { enabled_ = enabled; }

// The table is given warn_, not the parameter, which has been moved from by then. This relies on
// warn_ being declared before table_.
LegacyAnimationPlayer::LegacyAnimationPlayer(AnimationBinder& binder, WarningSink warn)
    : warn_(std::move(warn)), table_(binder, warn_), alive_(std::make_shared<bool>(true)) {}

LegacyAnimationPlayer::~LegacyAnimationPlayer() = default;

void LegacyAnimationPlayer::warn(const std::string& message) const {
  if (warn_) warn_(message);
}

AnimationState* LegacyAnimationPlayer::find(std::string_view name) const {
  for (const auto& state : states_) {
    if (state->name_ == name) return state.get();
  }
  return nullptr;
}

void LegacyAnimationPlayer::addClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
  if (!clip) {
    warn("addClip: no clip given");
    return;
  }
  if (name.empty()) name = clip->name();
  if (AnimationState* existing = find(name)) {
    // Same object, so pointers from clipState() stay good.
    existing->clip_ = std::move(clip);
    // Speed, weight, wrap override and the enabled flag carry over to the new clip; only the
    // position starts again.
    existing->moveTo(0.0);
    // The slots were bound for the old clip, so the next sample must bind the new one.
    existing->bound_ = false;
    return;
  }
  states_.push_back(std::unique_ptr<AnimationState>(new AnimationState(*this, std::move(name), std::move(clip))));
}

void LegacyAnimationPlayer::removeClip(std::string_view name) {
  // This destroys the state, so a pointer from clipState() for this name is dead afterwards. An
  // unknown name changes nothing.
  std::erase_if(states_, [name](const auto& state) { return state->name_ == name; });
}

std::vector<std::string> LegacyAnimationPlayer::clipNames() const {
  std::vector<std::string> names;
  for (const auto& state : states_) names.push_back(state->name_);
  return names;
}

void LegacyAnimationPlayer::start() {
  if (playAutomatically_ && !defaultClip_.empty()) play(defaultClip_);
}

bool LegacyAnimationPlayer::play(std::string_view name) {
  AnimationState* chosen = find(name);
  if (!chosen) {
    warn("play: there is no clip named '" + std::string(name) + "'");
    return false;
  }
  // The chosen clip is switched off here as well and enabled again below, so playing a clip that
  // is already running restarts it.
  for (const auto& state : states_) {
    state->enabled_ = false;
    state->moveTo(0.0);
  }
  chosen->enabled_ = true;
  // Backwards playback starts from the end.
  chosen->moveTo(chosen->speed_ < 0.0f ? chosen->clip_->length() : 0.0);
  return true;
}

bool LegacyAnimationPlayer::play() {
  if (defaultClip_.empty()) {
    warn("play: there is no default clip");
    return false;
  }
  return play(defaultClip_);
}

void LegacyAnimationPlayer::stop() {
  for (const auto& state : states_) {
    state->enabled_ = false;
    state->moveTo(0.0);
  }
}

void LegacyAnimationPlayer::stop(std::string_view name) {
  AnimationState* state = find(name);
  if (!state) {
    warn("stop: there is no clip named '" + std::string(name) + "'");
    return;
  }
  state->enabled_ = false;
  state->moveTo(0.0);
}

bool LegacyAnimationPlayer::isPlaying() const {
  for (const auto& state : states_) {
    if (state->enabled_) return true;
  }
  return false;
}

bool LegacyAnimationPlayer::isPlaying(std::string_view name) const {
  const AnimationState* state = find(name);
  return state && state->enabled_;
}

// Each enabled clip adds its share at its own time and weight, and apply() comes once after the
// loop, when all shares are in.
void LegacyAnimationPlayer::sampleEnabled() {
  for (const auto& state : states_) {
    if (!state->enabled_) continue;
    if (!state->bound_) {
      state->slots_ = table_.bind(*state->clip_);
      state->bound_ = true;
    }
    table_.add(*state->clip_, state->slots_, state->time_, state->wrapMode(), state->weight_);
  }
  table_.apply();
}

void LegacyAnimationPlayer::sample() { sampleEnabled(); }

void LegacyAnimationPlayer::advance(float dt) {
  if (!std::isfinite(dt)) {
    warn("advance: the time step must be a finite number; ignored");
    return;
  }
  struct Fired {
    std::shared_ptr<const AnimationClip> clip;  // keeps the event alive if the clip is removed meanwhile
    const ClipEvent* event;
  };
  std::vector<Fired> fired;
  std::vector<AnimationState*> ended;
  std::vector<const ClipEvent*> passed;

  for (const auto& state : states_) {
    if (!state->enabled_) continue;
    // The step is worked out in double because a loop's time is not wrapped and keeps growing.
    // Near 100000 seconds a float can only move in steps of about 0.008, which would distort a
    // frame's step.
    const double step = static_cast<double>(dt) * state->speed_;
    const double from = state->time_;
    double to = from + step;
    const WrapMode wrap = state->wrapMode();
    bool ends = false;
    // Only Once ends by itself. With length 2, time 1.9 and a step of 0.2, `to` becomes 2.1, is
    // cut to 2 and the clip is marked as ended. Backwards the same happens at 0.
    if (wrap == WrapMode::Once) {
      const double length = state->clip_->length();
      if (step >= 0.0 && to >= length) {
        to = length;
        ends = true;
      } else if (step < 0.0 && to <= 0.0) {
        to = 0.0;
        ends = true;
      }
    }
    passed.clear();
    animation_internal::collectPassedEvents(*state->clip_, wrap, from, to, state->timeIsStart_, passed);
    for (const ClipEvent* event : passed) fired.push_back({state->clip_, event});
    state->time_ = to;
    // The new time was reached by playing and not by a jump, so events exactly on it no longer
    // count as still to fire.
    state->timeIsStart_ = false;
    if (ends) ended.push_back(state.get());
  }

  sampleEnabled();  // a clip that ended shows its last frame before it stops
  for (AnimationState* state : ended) {
    state->enabled_ = false;
    state->moveTo(0.0);
  }

  // Without a handler the events passed are dropped, not kept for later.
  if (fired.empty() || !handler_) return;
  // Copies, because the handler may replace itself or destroy this player.
  const EventHandler handler = handler_;
  const std::weak_ptr<bool> alive = alive_;
  // Only the player owns alive_, so the weak pointer expires when a handler destroys the player.
  // The loop uses nothing but locals, which lets it notice this and leave.
  for (const Fired& f : fired) {
    if (alive.expired()) return;
    handler(f.event->method, f.event->argument);
  }
}

// Nothing is looked up here; that happens at the next sample. Disabled states are marked too,
// because their slots also came from the table just cleared.
void LegacyAnimationPlayer::rebind() {
  table_.clear();
  for (const auto& state : states_) state->bound_ = false;
}

}  // namespace somnia
