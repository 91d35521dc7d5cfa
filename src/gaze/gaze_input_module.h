#pragma once
// The gaze as the pointer of on-screen controls: an input module of the event system that puts its pointer
// at the centre of the screen every frame, so that whatever lies under the centre of the view gets pointer
// enter and exit, and turns a press of "Fire1" into down, up and click on the click handler under the gaze.
#include "platform/core/registry.h"
#include "platform/ui/event_system.h"

namespace somnia {

class VRGazeInputModule : public PointerInputModule {
 public:
  static constexpr int kGazePointerId = kMousePointerId;

  // The first result of the last gaze ray cast.
  RaycastResult CurrentRaycast;

  // The object that would receive a click under the gaze; null when nothing is under it.
  GameObject* currentLookAtHandler() const { return currentLookAtHandler_.get(); }
  // The gaze's pointer record (null before the first frame).
  PointerEventData* gazePointer() { return pointerData(kGazePointerId, false); }

  void process() override;

  static void describe(TypeBuilder<VRGazeInputModule>&) {}

 private:
  void handleLook(PointerEventData& pointer);
  void handleSelection(PointerEventData& pointer);
  ObjectRef currentLookAtHandler_;
};

}  // namespace somnia
