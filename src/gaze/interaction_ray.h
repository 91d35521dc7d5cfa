#pragma once
// The first-person interaction ray (the flashlight controls' ray): on the camera, every frame, a short ray
// along the view. When it rests on an object that carries InteractObject, that object's RaycastEmission
// components get `rayed` set; when it leaves the object (or the ray is disabled) they get it cleared.
// Trigger volumes are looked through, so that the volumes scenes put around props do not block the ray.
#include <vector>

#include "gaze/look_props.h"

namespace somnia {

class InteractionRay : public Component {
 public:
  float rayLength = 3;  // metres

  GameObject* current() const { return current_.get(); }

  void update() override;
  void onDisable() override;

  static void describe(TypeBuilder<InteractionRay>& t) { t.field("rayLength", &InteractionRay::rayLength); }

 private:
  void moveTo(GameObject* next);
  ObjectRef current_;
  std::vector<Ref<RaycastEmission>> emissions_;
};

}  // namespace somnia
