/*
 * Runs an animator state machine. Calls to advance move the playing state's time on, start or
 * progress a transition, mix the clip values through the binding table and finally hand out the
 * clip events passed on the way. The setters only store parameter values, which transition
 * conditions read at the next advance. States, clips, hashes and parameter values live in parallel
 * vectors indexed as in the controller, so the controller must not change while it plays. Without
 * a usable controller the pointer is dropped and playing becomes a no-op.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/clip_events.h"

namespace somnia {

// The cast to unsigned char keeps bytes from 0x80 up from being sign-extended where char is
// signed: 0xC3 would otherwise be mixed in as 0xFFFFFFC3 and give a platform-dependent hash. The
// multiplication wraps modulo 2^32 by design, and an empty name yields the starting value.
std::uint32_t AnimatorRuntime::stringToHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// The table is given the member warn_, not the parameter, which has already been moved from. This
// relies on warn_ being declared before table_.
AnimatorRuntime::AnimatorRuntime(std::shared_ptr<const AnimatorController> controller, const ClipSource& clips,
                                 AnimationBinder& binder, WarningSink warn)
    : controller_(std::move(controller)),
      warn_(std::move(warn)),
      table_(binder, warn_),
      alive_(std::make_shared<bool>(true)) {
  if (!controller_ || controller_->layers.empty() || controller_->layers[0].states.empty()) {
    warnOnce("animator: the controller has no states to play");
    controller_.reset();
    return;
  }
  const std::string controllerName = "controller '" + controller_->name + "'";
  if (controller_->layers.size() > 1) {
    warnOnce(controllerName + ": only the first layer plays; " + std::to_string(controller_->layers.size() - 1) +
             " more are ignored");
  }
  for (const AnimatorStateDefinition& state : layer()->states) {
    StateClip entry;
    if (!state.clip.empty()) {
      if (clips) entry.clip = clips(state.clip);
      if (!entry.clip) warnOnce(controllerName + ": state '" + state.name + "': clip '" + state.clip + "' was not found");
    }
    // One entry is pushed for each state, even when its clip is absent, so a state index is valid
    // in clips_ and hashes_ too.
    clips_.push_back(std::move(entry));
    hashes_.push_back(stringToHash(state.name));
  }
  // Has to come after the loop: reset() enters the default state, which looks up its length in
  // clips_.
  reset();
}

const AnimatorLayer* AnimatorRuntime::layer() const {
  return controller_ ? &controller_->layers[0] : nullptr;
}

// The whole message text is the key, so one parameter can still be reported for two different
// mistakes. The set is mutable so that const getters can report as well.
void AnimatorRuntime::warnOnce(const std::string& message) const {
  if (!warned_.insert(message).second) return;
  if (warn_) warn_(message);
}

// ---- parameters

int AnimatorRuntime::parameter(std::string_view name, ParameterType type, bool triggerReadsAsBool) const {
  // Gives the index into values_, or -1 after a warning. Callers must test for -1 before indexing;
  // the setters then do nothing and the getters return false or zero. With no controller it stays
  // quiet, as the constructor has already warned.
  if (!controller_) return -1;
  const int index = controller_->findParameter(name);
  if (index < 0) {
    warnOnce("animator: there is no parameter named '" + std::string(name) + "'");
    return -1;
  }
  const ParameterType actual = controller_->parameters[static_cast<std::size_t>(index)].type;
  if (actual != type && !(triggerReadsAsBool && actual == ParameterType::Trigger)) {
    auto article = [](ParameterType t) { return std::string(t == ParameterType::Int ? "an " : "a ") + std::string(parameterTypeName(t)); };
    warnOnce("animator: parameter '" + std::string(name) + "' is " + article(actual) + ", not " + article(type));
    return -1;
  }
  return index;
}

void AnimatorRuntime::setBool(std::string_view name, bool value) {
  if (const int i = parameter(name, ParameterType::Bool); i >= 0) values_[static_cast<std::size_t>(i)].b = value;
}

void AnimatorRuntime::setFloat(std::string_view name, float value) {
  // Checked before the lookup, so a NaN or infinity leaves the old value in place and never
  // reaches a comparison in conditionsHold.
  if (!std::isfinite(value)) {
    warnOnce("animator: parameter '" + std::string(name) + "' must be set to a finite number");
    return;
  }
  if (const int i = parameter(name, ParameterType::Float); i >= 0) values_[static_cast<std::size_t>(i)].f = value;
}

void AnimatorRuntime::setInteger(std::string_view name, int value) {
  if (const int i = parameter(name, ParameterType::Int); i >= 0) values_[static_cast<std::size_t>(i)].i = value;
}

void AnimatorRuntime::setTrigger(std::string_view name) {
  if (const int i = parameter(name, ParameterType::Trigger); i >= 0) values_[static_cast<std::size_t>(i)].b = true;
}

void AnimatorRuntime::resetTrigger(std::string_view name) {
  if (const int i = parameter(name, ParameterType::Trigger); i >= 0) values_[static_cast<std::size_t>(i)].b = false;
}

bool AnimatorRuntime::getBool(std::string_view name) const {
  // The third argument lets a trigger be read as a bool. setBool does not pass it, so triggers
  // change only through setTrigger, resetTrigger, reset and a transition that uses them.
  const int i = parameter(name, ParameterType::Bool, true);
  return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}

float AnimatorRuntime::getFloat(std::string_view name) const {
  const int i = parameter(name, ParameterType::Float);
  return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.0f;
}

int AnimatorRuntime::getInteger(std::string_view name) const {
  const int i = parameter(name, ParameterType::Int);
  return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}

// ---- states

double AnimatorRuntime::stateLength(int state) const {
  const auto& clip = clips_[static_cast<std::size_t>(state)].clip;
  // A state with nothing to play still lets exit times come round.
  return clip && clip->length() > 0.0f ? clip->length() : 1.0;
}

// Time is kept in seconds, so entering at 0.5 on a 2 second clip gives 1.0. timeIsStart keeps its
// default of true, which lets an event or exit time lying exactly there count on the first
// advance.
AnimatorRuntime::Playing AnimatorRuntime::enter(int state, double normalizedTime) const {
  Playing p;
  p.state = state;
  p.time = p.previousTime = normalizedTime * stateLength(state);
  return p;
}

void AnimatorRuntime::reset() {
  if (!controller_) return;
  values_.clear();
  for (const AnimatorParameter& p : controller_->parameters) values_.push_back({p.defaultBool, p.defaultFloat, p.defaultInt});
  current_ = enter(layer()->defaultState, 0.0);
  next_ = Playing{};
  inTransition_ = false;
}

bool AnimatorRuntime::play(std::string_view state, float normalizedTime) {
  const int index = layer() ? layer()->findState(state) : -1;
  if (index < 0) {
    warnOnce("animator: there is no state named '" + std::string(state) + "'");
    return false;
  }
  // Negative values and values above 1 are kept as they are; only non-finite ones fall back to the
  // start. Parameters and set triggers survive the jump, unlike in reset().
  if (!std::isfinite(normalizedTime)) normalizedTime = 0.0f;
  current_ = enter(index, normalizedTime);
  next_ = Playing{};
  inTransition_ = false;
  return true;
}

void AnimatorRuntime::setSpeed(float speed) {
  if (!std::isfinite(speed)) {
    warnOnce("animator: speed must be a finite number");
    return;
  }
  speed_ = speed;
}

void AnimatorRuntime::advanceState(Playing& playing, double step, std::vector<Fired>& fired) {
  const double stateStep = step * layer()->states[static_cast<std::size_t>(playing.state)].speed;
  playing.previousTime = playing.time;
  // Saved before the flag is cleared: the step that leaves the starting point includes that point,
  // and later steps exclude theirs so nothing is counted twice.
  playing.previousWasStart = playing.timeIsStart;
  playing.time += stateStep;
  playing.timeIsStart = false;
  const auto& clip = clips_[static_cast<std::size_t>(playing.state)].clip;
  if (!clip) return;
  std::vector<const ClipEvent*> passed;
  animation_internal::collectPassedEvents(*clip, clip->wrapMode(), playing.previousTime, playing.time,
                                          playing.previousWasStart, passed);
  // The clip pointer travels with the event so that the event stays valid even if a handler
  // destroys the runtime.
  for (const ClipEvent* e : passed) fired.push_back({clip, e});
}

bool AnimatorRuntime::exitTimeReached(const AnimatorTransition& t, const Playing& playing) const {
  const double length = stateLength(playing.state);
  const double from = playing.previousTime / length;
  const double to = playing.time / length;
  const double exit = *t.exitTime;
  if (to < from) return false;  // exit times count forward playback only
  // From 1 up the exit time is a threshold, not a recurring point: 1.5 on a 2 second clip holds
  // from 3.0 seconds on, so conditions may still come true later.
  if (exit >= 1.0) return to >= exit;
  // The first k + exit (k = 0, 1, ...) not already passed on an earlier step.
  double point = std::max(0.0, std::ceil(from - exit)) + exit;
  if (point < from || (point == from && !playing.previousWasStart)) point += 1.0;
  return point <= to;
}

// An empty list holds, leaving the exit time alone to decide. Parameter indices are used
// unchecked, so they must come from the same controller.
bool AnimatorRuntime::conditionsHold(const AnimatorTransition& t) const {
  for (const TransitionCondition& c : t.conditions) {
    const Value& v = values_[static_cast<std::size_t>(c.parameter)];
    const bool isInt = controller_->parameters[static_cast<std::size_t>(c.parameter)].type == ParameterType::Int;
    const double number = isInt ? static_cast<double>(v.i) : static_cast<double>(v.f);
    bool holds = false;
    switch (c.test) {
      case ConditionTest::IsTrue: holds = v.b; break;
      case ConditionTest::IsFalse: holds = !v.b; break;
      case ConditionTest::TriggerSet: holds = v.b; break;
      case ConditionTest::Greater: holds = number > c.threshold; break;
      case ConditionTest::Less: holds = number < c.threshold; break;
      case ConditionTest::Equals: holds = number == c.threshold; break;
      case ConditionTest::NotEqual: holds = number != c.threshold; break;
    }
    if (!holds) return false;
  }
  return true;
}

// The first ready transition wins, with any-state ones ahead of the state's own. The returned
// pointer refers into the controller, which outlives its use in advance().
const AnimatorTransition* AnimatorRuntime::chooseTransition() const {
  auto ready = [&](const AnimatorTransition& t) {
    return (!t.exitTime || exitTimeReached(t, current_)) && conditionsHold(t);
  };
  for (const AnimatorTransition& t : layer()->anyStateTransitions) {
    if (t.target == current_.state && !t.canTransitionToSelf) continue;
    if (ready(t)) return &t;
  }
  for (const AnimatorTransition& t : layer()->states[static_cast<std::size_t>(current_.state)].transitions) {
    if (ready(t)) return &t;
  }
  return nullptr;
}

void AnimatorRuntime::startTransition(const AnimatorTransition& t) {
  // Only triggers named by the chosen transition are consumed; others stay set for a later one.
  for (const TransitionCondition& c : t.conditions) {
    if (c.test == ConditionTest::TriggerSet) values_[static_cast<std::size_t>(c.parameter)].b = false;
  }
  const Playing target = enter(t.target, t.offset);
  if (t.duration <= 0.0f) {
    current_ = target;
    inTransition_ = false;
    return;
  }
  next_ = target;
  inTransition_ = true;
  transitionDuration_ = t.duration;
  transitionElapsed_ = 0.0;
}

void AnimatorRuntime::addToSample(const Playing& playing, float weight) {
  StateClip& entry = clips_[static_cast<std::size_t>(playing.state)];
  if (!entry.clip) return;
  // Binding waits until a state is first sampled, so states that never play look nothing up.
  if (!entry.bound) {
    entry.slots = table_.bind(*entry.clip);
    entry.bound = true;
  }
  table_.add(*entry.clip, entry.slots, playing.time, entry.clip->wrapMode(), weight);
}

void AnimatorRuntime::advance(float dt) {
  if (!enabled_ || !controller_) return;
  if (!std::isfinite(dt)) {
    warnOnce("animator: the time step must be a finite number; ignored");
    return;
  }
  const double step = static_cast<double>(dt) * speed_;
  std::vector<Fired> fired;

  advanceState(current_, step, fired);
  // While a transition runs no other is considered, not even on the step that completes it, so
  // triggers set meanwhile stay set. Both states advance and both collect events, whatever their
  // weights.
  if (inTransition_) {
    advanceState(next_, step, fired);
    // The absolute value lets a blend finish when playing backwards. At speed zero it stands
    // still.
    transitionElapsed_ += std::abs(step);
    if (transitionElapsed_ >= transitionDuration_) {
      current_ = next_;
      next_ = Playing{};
      inTransition_ = false;
    }
  } else if (const AnimatorTransition* t = chooseTransition()) {
    startTransition(*t);
  }

  if (inTransition_) {
    // A transition of 0.4 seconds that is 0.1 in gives w = 0.25, so the weights are 0.75 and 0.25.
    // On the step that starts it, w is 0 and the target is still at its offset.
    const float w = static_cast<float>(transitionProgress());
    addToSample(current_, 1.0f - w);
    addToSample(next_, w);
  } else {
    addToSample(current_, 1.0f);
  }
  table_.apply();

  // Events go out last, when the state is settled and the values are applied, so a handler may
  // call play() or a setter. No member is touched after the first call.
  if (fired.empty() || !handler_) return;
  // Copies, because the handler may replace itself or destroy this runtime.
  const EventHandler handler = handler_;
  const std::weak_ptr<bool> alive = alive_;
  for (const Fired& f : fired) {
    // The weak pointer expires with the runtime, so the remaining events are dropped once a
    // handler destroys it.
    if (alive.expired()) return;
    handler(f.event->method, f.event->argument);
  }
}

float AnimatorRuntime::transitionProgress() const {
  if (!inTransition_ || !(transitionDuration_ > 0.0f)) return 0.0f;
  return static_cast<float>(std::clamp(transitionElapsed_ / transitionDuration_, 0.0, 1.0));
}

AnimatorStateInfo AnimatorRuntime::info(const Playing& playing) const {
  if (!controller_ || playing.state < 0) return {};
  const AnimatorStateDefinition& def = layer()->states[static_cast<std::size_t>(playing.state)];
  const double length = stateLength(playing.state);
  return {def.name, hashes_[static_cast<std::size_t>(playing.state)], static_cast<float>(playing.time / length),
          static_cast<float>(length), def.speed};
}

AnimatorStateInfo AnimatorRuntime::currentStateInfo() const { return info(current_); }

AnimatorStateInfo AnimatorRuntime::nextStateInfo() const { return inTransition_ ? info(next_) : AnimatorStateInfo{}; }

void AnimatorRuntime::rebind() {
  // Slots held in clips_ are stale once the table is cleared, so both steps belong together.
  // Lookup happens again at each clip's next sample.
  table_.clear();
  for (StateClip& entry : clips_) entry.bound = false;
}

}  // namespace somnia
