/*
 * Passes a component's requests on to the engine, which it reaches through its object, so the
 * component itself keeps only flags and back pointers. setEnabled and isActiveAndEnabled accept a
 * component that has no object yet; the routine, delayed-call and destroy methods dereference it
 * and must wait until it is attached.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace somnia {

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }
const std::string& Component::typeName() const { return type_->name; }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Outside a live scene only the flag changes; the engine reads it when it activates the object.
  if (object_ && object_->scene().live()) engine().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

RoutineHandle Component::startRoutine(Routine routine, std::string_view name) {
  return engine().startRoutine(*this, std::move(routine), name);
}
// The false makes the engine compare names; otherwise all of this component's routines would stop.
void Component::stopRoutine(std::string_view name) { engine().stopRoutines(*this, name, false); }
void Component::stopRoutine(const RoutineHandle& handle) { engine().stopRoutine(handle); }
void Component::stopAllRoutines() { engine().stopRoutines(*this); }

// A rate that is not above zero marks a single call.
void Component::invoke(std::string_view method, float delay) { engine().addInvoke(*this, method, delay, -1.0f); }
void Component::invokeRepeating(std::string_view method, float delay, float rate) {
  engine().addInvoke(*this, method, delay, rate);
}
void Component::cancelInvoke(std::string_view method) { engine().cancelInvokes(*this, method, false); }
void Component::cancelInvoke() { engine().cancelInvokes(*this); }
bool Component::isInvoking(std::string_view method) const { return engine().isInvoking(*this, method); }

void Component::destroy() {
  // Repeated calls end here, so this method queues the component once at most.
  if (destroyRequested_) return;
  if (object_->scene().live()) engine().requestDestroy(*this);
  destroyRequested_ = true;
}

}  // namespace somnia
