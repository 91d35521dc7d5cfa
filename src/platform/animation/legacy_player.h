#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/binding_table.h"
#include "platform/animation/clip.h"
#include "platform/animation/warnings.h"

namespace somnia {

class LegacyAnimationPlayer;

// One clip held by a LegacyAnimationPlayer and how it is playing.
class AnimationState {
 public:
  const std::string& name() const { return name_; }
  const AnimationClip& clip() const { return *clip_; }
  float length() const { return clip_->length(); }

  // Seconds since the clip started, not wrapped: a loop keeps counting up.
  float time() const { return static_cast<float>(time_); }
  // Moves the clip there; an event exactly at the new time fires on the next advance.
  void setTime(float seconds);
  // time / length, so 2.5 means halfway through the third pass. 0 for a clip of length 0.
  float normalizedTime() const;
  void setNormalizedTime(float value);

  float speed() const { return speed_; }  // negative plays backwards
  void setSpeed(float speed);
  // Relative share when several clips play at once; a clip playing alone shows fully.
  float weight() const { return weight_; }
  void setWeight(float weight);

  // Enabled means playing.
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // The clip's own wrap mode unless overridden.
  WrapMode wrapMode() const { return wrapOverride_.value_or(clip_->wrapMode()); }
  std::optional<WrapMode> wrapModeOverride() const { return wrapOverride_; }
  void setWrapModeOverride(std::optional<WrapMode> mode) { wrapOverride_ = mode; }

 private:
  friend class LegacyAnimationPlayer;
  AnimationState(LegacyAnimationPlayer& player, std::string name, std::shared_ptr<const AnimationClip> clip)
      : player_(&player), name_(std::move(name)), clip_(std::move(clip)) {}
  bool acceptable(float value, std::string_view what) const;
  void moveTo(double time) {
    time_ = time;
    timeIsStart_ = true;
  }

  LegacyAnimationPlayer* player_;
  std::string name_;
  std::shared_ptr<const AnimationClip> clip_;
  double time_ = 0.0;
  float speed_ = 1.0f;
  float weight_ = 1.0f;
  bool enabled_ = false;
  bool timeIsStart_ = true;  // events exactly at time_ are still to fire
  std::optional<WrapMode> wrapOverride_;
  std::vector<int> slots_;
  bool bound_ = false;
};

// Plays clips by name on whatever the binder connects them to: the engine's legacy "Animation"
// component. The binder must outlive the player.
class LegacyAnimationPlayer {
 public:
  explicit LegacyAnimationPlayer(AnimationBinder& binder, WarningSink warn = warningsToStandardError());
  LegacyAnimationPlayer(const LegacyAnimationPlayer&) = delete;
  LegacyAnimationPlayer& operator=(const LegacyAnimationPlayer&) = delete;
  ~LegacyAnimationPlayer();

  // Holds the clip under `name` (the clip's own name when empty), replacing one of that name.
  void addClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
  void removeClip(std::string_view name);
  bool hasClip(std::string_view name) const { return find(name) != nullptr; }
  std::size_t clipCount() const { return states_.size(); }
  std::vector<std::string> clipNames() const;

  // The clip played by play() with no name, and whether the component starts it by itself.
  void setDefaultClip(std::string name) { defaultClip_ = std::move(name); }
  const std::string& defaultClip() const { return defaultClip_; }
  void setPlayAutomatically(bool on) { playAutomatically_ = on; }
  bool playAutomatically() const { return playAutomatically_; }
  // What the component does when it starts: plays the default clip if it is set to play automatically.
  void start();

  // Stops every other clip and plays this one from its start; false (and a warning) if unknown.
  bool play(std::string_view name);
  bool play();  // the default clip
  void stop();  // every clip, back to its start
  void stop(std::string_view name);
  bool isPlaying() const;
  bool isPlaying(std::string_view name) const;

  // Moves every playing clip on by dt (already scaled by the caller) times its speed, writes the
  // blended values through the binder, then fires the events passed on the way.
  void advance(float dt);
  // Writes the playing clips at their current times, without moving them or firing events.
  void sample();

  // Null for a name the player does not hold.
  AnimationState* clipState(std::string_view name) { return find(name); }
  const AnimationState* clipState(std::string_view name) const { return find(name); }

  // Called with the method name and argument of each event passed during advance(). It may call
  // back into the player (play another clip, say), or even destroy it.
  void setEventHandler(EventHandler handler) { handler_ = std::move(handler); }

  // Looks every property up through the binder again, e.g. after objects were added or removed.
  void rebind();

 private:
  friend class AnimationState;
  AnimationState* find(std::string_view name) const;
  void warn(const std::string& message) const;
  void sampleEnabled();

  WarningSink warn_;
  animation_internal::BindingTable table_;
  std::vector<std::unique_ptr<AnimationState>> states_;
  std::string defaultClip_;
  bool playAutomatically_ = true;
  EventHandler handler_;
  std::shared_ptr<bool> alive_;
};

}  // namespace somnia
