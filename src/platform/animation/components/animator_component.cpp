/*
 * Plays an animator controller on a scene object by passing parameter calls, state queries and
 * frame steps on to an AnimatorRuntime. The runtime is built lazily by runtime(), which also picks
 * up changes to the public controller and speed fields at the next call. Calls that need a
 * controller go through forCall, and layer arguments through layerPlays, and each of the two warns
 * once per component.
 */
#include "platform/animation/components/animator_component.h"

#include "platform/animation/components/event_messages.h"

namespace somnia {

bool Animator::StateInfo::isName(std::string_view n) const {
  // Stops an empty info, as returned outside a transition, from matching an empty query.
  if (name.empty()) return false;
  if (n == name) return true;
  // The size test comes first and keeps n[layer.size()] in range. With layer "Base" and name
  // "Open" the text must have 4 + 1 + 4 = 9 characters, with the dot at index 4.
  return n.size() == layer.size() + 1 + name.size() && n.starts_with(layer) && n[layer.size()] == '.' &&
         n.ends_with(name);
}

// Made on first need, and again when the controller is changed in code.
AnimatorRuntime* Animator::runtime() const {
  // builtFor_ starts null, so a null controller builds nothing, and clearing the field later drops
  // the old runtime.
  if (controller.get() != builtFor_) {
    auto* self = const_cast<Animator*>(this);
    runtime_.reset();
    builtFor_ = controller.get();
    if (controller) {
      // The binder is tied to the object, not to the controller, so one serves each runtime built
      // here. Declared before runtime_, it is also destroyed after it.
      if (!binder_) binder_ = std::make_unique<ObjectBinder>(self->gameObject());
      runtime_ = std::make_unique<AnimatorRuntime>(controller->controller(), controller->clipSource(), *binder_,
                                                   warningsToLog(*self));
      runtime_->setEventHandler(eventsAsMessages(*self));
    }
  }
  // speed is a plain field with no setter, so a change is noticed by comparing on each access.
  if (runtime_ && runtime_->speed() != speed) runtime_->setSpeed(speed);
  return runtime_.get();
}

bool Animator::hasController() const { return runtime() != nullptr; }

// awake, rebind and the per-frame advance use runtime() instead, so an Animator without a
// controller stays quiet until something asks it for an answer.
AnimatorRuntime* Animator::forCall() const {
  AnimatorRuntime* r = runtime();
  if (!r && !warnedNoController_) {
    warnedNoController_ = true;
    engine().log().warning("The Animator of \"" + gameObject().path() + "\" has no controller", &gameObject());
  }
  return r;
}

bool Animator::layerPlays(int layer) const {
  if (layer == 0) return true;
  if (!warnedLayer_) {
    warnedLayer_ = true;
    engine().log().warning("The Animator of \"" + gameObject().path() + "\" plays layer 0 only; asked for layer " +
                               std::to_string(layer),
                           &gameObject());
  }
  return false;
}

void Animator::setBool(std::string_view name, bool value) {
  if (auto* r = forCall()) r->setBool(name, value);
}
void Animator::setFloat(std::string_view name, float value) {
  if (auto* r = forCall()) r->setFloat(name, value);
}
void Animator::setInteger(std::string_view name, int value) {
  if (auto* r = forCall()) r->setInteger(name, value);
}
void Animator::setTrigger(std::string_view name) {
  if (auto* r = forCall()) r->setTrigger(name);
}
void Animator::resetTrigger(std::string_view name) {
  if (auto* r = forCall()) r->resetTrigger(name);
}
bool Animator::getBool(std::string_view name) const {
  auto* r = forCall();
  return r && r->getBool(name);
}
float Animator::getFloat(std::string_view name) const {
  auto* r = forCall();
  return r ? r->getFloat(name) : 0.0f;
}
int Animator::getInteger(std::string_view name) const {
  auto* r = forCall();
  return r ? r->getInteger(name) : 0;
}

// Reads runtime_ directly, which relies on both callers having just had a non-null result from
// forCall.
Animator::StateInfo Animator::describeState(const AnimatorStateInfo& info) const {
  StateInfo out;
  static_cast<AnimatorStateInfo&>(out) = info;
  const AnimatorController* c = runtime_->controller();
  // The empty info keeps an empty layer as well. Index 0 is right because layerPlays turns other
  // layers away.
  if (c && !info.name.empty()) out.layer = c->layers[0].name;
  return out;
}

Animator::StateInfo Animator::currentStateInfo(int layer) const {
  auto* r = forCall();
  if (!r || !layerPlays(layer)) return {};
  return describeState(r->currentStateInfo());
}

Animator::StateInfo Animator::nextStateInfo(int layer) const {
  auto* r = forCall();
  if (!r || !layerPlays(layer)) return {};
  return describeState(r->nextStateInfo());
}

bool Animator::isInTransition(int layer) const {
  auto* r = forCall();
  return r && layerPlays(layer) && r->isInTransition();
}

float Animator::transitionProgress() const {
  auto* r = forCall();
  return r ? r->transitionProgress() : 0.0f;
}

bool Animator::play(std::string_view state, float normalizedTime) {
  auto* r = forCall();
  return r && r->play(state, normalizedTime);
}

void Animator::reset() {
  if (auto* r = forCall()) r->reset();
}

void Animator::rebind() {
  if (auto* r = runtime()) r->rebind();
}

// Called for its side effect: the runtime is built now and not in the first frame.
void Animator::awake() { runtime(); }

void Animator::onEnable() { startAnimating(); }

void Animator::onDisable() {
  stopAnimating();
  // Uses runtime_ as it stands, so disabling does not build a runtime just to reset it.
  if (!keepStateOnDisable && runtime_) runtime_->reset();
}

void Animator::advanceAnimation(float scaledDelta) {
  if (auto* r = runtime()) r->advance(scaledDelta);
}

void Animator::describe(TypeBuilder<Animator>& t) {
  t.field("controller", &Animator::controller)
      .field("speed", &Animator::speed)
      .field("applyRootMotion", &Animator::applyRootMotion)
      .field("keepStateOnDisable", &Animator::keepStateOnDisable);
}


}  // namespace somnia
