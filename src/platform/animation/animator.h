#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/animation/binding_table.h"
#include "platform/animation/clip.h"
#include "platform/animation/clip_file.h"
#include "platform/animation/warnings.h"

namespace somnia {

struct AnimatorStateInfo {
  std::string name;  // empty when there is no such state (no next state outside a transition)
  std::uint32_t shortNameHash = 0;  // AnimatorRuntime::stringToHash(name)
  float normalizedTime = 0.0f;      // time / length, counting up over passes: 1.5 is halfway through the second
  float length = 0.0f;              // seconds; 1 for a state without a clip or with an empty one
  float speed = 0.0f;
};

// Plays an AnimatorController's first layer on whatever the binder connects it to: the engine's
// "Animator" component. The binder must outlive the runtime.
class AnimatorRuntime {
 public:
  // Clips are looked up once, here, through `clips`; states whose clip is not found play nothing.
  AnimatorRuntime(std::shared_ptr<const AnimatorController> controller, const ClipSource& clips,
                  AnimationBinder& binder, WarningSink warn = warningsToStandardError());
  AnimatorRuntime(const AnimatorRuntime&) = delete;
  AnimatorRuntime& operator=(const AnimatorRuntime&) = delete;

  // 32-bit FNV-1a of the name's bytes: the hash game code compares state names by.
  static std::uint32_t stringToHash(std::string_view name);

  // Unknown names and the wrong type are reported (once per name) and otherwise ignored.
  void setBool(std::string_view name, bool value);
  void setFloat(std::string_view name, float value);
  void setInteger(std::string_view name, int value);
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool getBool(std::string_view name) const;  // also reads whether a trigger is set
  float getFloat(std::string_view name) const;
  int getInteger(std::string_view name) const;

  // Moves the state machine on by dt (already scaled by the caller) times speed(): checks
  // transitions, blends the clips through the binder, then fires the events passed on the way.
  void advance(float dt);

  float speed() const { return speed_; }
  void setSpeed(float speed);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  AnimatorStateInfo currentStateInfo() const;
  AnimatorStateInfo nextStateInfo() const;  // empty outside a transition
  bool isInTransition() const { return inTransition_; }
  float transitionProgress() const;  // 0..1 through the current transition; 0 outside one

  // Jumps straight to a state, dropping any transition; false (and a warning) if unknown.
  bool play(std::string_view state, float normalizedTime = 0.0f);
  // Back to the default state with every parameter at its default.
  void reset();

  void setEventHandler(EventHandler handler) { handler_ = std::move(handler); }
  // Looks every property up through the binder again.
  void rebind();

  const AnimatorController* controller() const { return controller_.get(); }

 private:
  struct StateClip {
    std::shared_ptr<const AnimationClip> clip;
    std::vector<int> slots;
    bool bound = false;
  };
  struct Value {
    bool b = false;
    float f = 0.0f;
    int i = 0;
  };
  struct Playing {
    int state = -1;
    double time = 0.0;          // seconds, not wrapped
    double previousTime = 0.0;  // before the last advance
    bool timeIsStart = true;    // events and exit times exactly at `time` are still to come
    bool previousWasStart = false;
  };
  struct Fired {
    std::shared_ptr<const AnimationClip> clip;
    const ClipEvent* event;
  };

  const AnimatorLayer* layer() const;
  double stateLength(int state) const;
  Playing enter(int state, double normalizedTime) const;
  void advanceState(Playing& playing, double step, std::vector<Fired>& fired);
  bool exitTimeReached(const AnimatorTransition& t, const Playing& playing) const;
  bool conditionsHold(const AnimatorTransition& t) const;
  const AnimatorTransition* chooseTransition() const;
  void startTransition(const AnimatorTransition& t);
  void addToSample(const Playing& playing, float weight);
  AnimatorStateInfo info(const Playing& playing) const;
  int parameter(std::string_view name, ParameterType type, bool triggerReadsAsBool = false) const;
  void warnOnce(const std::string& message) const;

  std::shared_ptr<const AnimatorController> controller_;
  WarningSink warn_;
  animation_internal::BindingTable table_;
  std::vector<StateClip> clips_;
  std::vector<std::uint32_t> hashes_;
  std::vector<Value> values_;
  Playing current_;
  Playing next_;
  bool inTransition_ = false;
  float transitionDuration_ = 0.0f;
  double transitionElapsed_ = 0.0;
  float speed_ = 1.0f;
  bool enabled_ = true;
  EventHandler handler_;
  std::shared_ptr<bool> alive_;
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace somnia
