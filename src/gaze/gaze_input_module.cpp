#include "gaze/gaze_input_module.h"

#include "platform/ui/execute_events.h"

namespace somnia {


void VRGazeInputModule::process() {
  PointerEventData& pointer = *pointerData(kGazePointerId, true);
  handleLook(pointer);
  handleSelection(pointer);
}

void VRGazeInputModule::handleLook(PointerEventData& pointer) {
  const Screen& screen = engine().screen();
  // Halved in integers, as the pixel under the centre: an odd size rounds down.
  pointer.position = {static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2)};
  pointer.delta = {0, 0};
  raycastPointer(pointer);
  CurrentRaycast = pointer.pointerCurrentRaycast;
  processMove(pointer);
}

void VRGazeInputModule::handleSelection(PointerEventData& pointer) {
  GameObject* entered = pointer.pointerEnter.get();
  if (!entered) {
    currentLookAtHandler_ = nullptr;
    return;
  }
  GameObject* handler = events::handlerFor<events::PointerClick>(entered);
  currentLookAtHandler_ = handler;
  if (!handler || !engine().input().getButtonDown("Fire1")) return;
  // Each event goes to the nearest handler of its own kind, from the click handler up. A handler that hides
  // the control ends the press there: its parents did not take it.
  ObjectRef target = handler;
  events::executeHierarchy<events::PointerDown>(target.get(), pointer);
  if (!target || !target->activeInHierarchy()) return;
  events::executeHierarchy<events::PointerUp>(target.get(), pointer);
  if (!target || !target->activeInHierarchy()) return;
  events::executeHierarchy<events::PointerClick>(target.get(), pointer);
}

}  // namespace somnia
