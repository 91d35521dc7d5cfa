#pragma once
// On the headset camera: every frame, a ray from the centre of the view tells the object it hits
// "lookedByCam_enter" (every frame while it is hit) and the object it stopped hitting "lookedByCam_exit"
// (every frame until something is hit again). Receivers treat both as idempotent.
#include "platform/core/registry.h"

namespace somnia {

class Camera;

class CameraRaycast : public Component {
 public:
  static constexpr float kRayLength = 1000;

  // The object that received the last enter; kept after the ray stops hitting it.
  GameObject* currentObject() const { return currentObject_.get(); }

  void start() override;
  void update() override;

  static void describe(TypeBuilder<CameraRaycast>&) {}

 private:
  Ref<Camera> cameraCompo_;
  ObjectRef currentObject_;
};

}  // namespace somnia
