#pragma once
// The screen pointer over 3D objects: each frame, after the input step and before the event system, a ray
// from the main camera through the pointer finds the nearest collider, and the components of its object
// (the rigid body's object for a collider of a body) get onMouseEnter / onMouseExit when the pointer starts
// or stops being over it, onMouseDown when the button goes down over it, onMouseDrag every frame while the
// button stays held after that down, and onMouseUp when it is released, wherever the pointer then is.
// Layer 2 (ignore ray casts) is never hit; the camera's culling mask limits the rest.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/ui/mouse_handler.h"
#include "platform/ui/world_raycast.h"

namespace somnia {

class PointerMessagesModule : public EngineModule {
 public:
  explicit PointerMessagesModule(Engine& engine) : engine_(engine) {}
  void afterInput() override;
  void sceneEnding(Scene&) override;

  GameObject* hovered() const { return over_.get(); }
  GameObject* pressed() const { return down_.get(); }

 private:
  GameObject* objectUnderPointer();
  void sendToAll(GameObject* object, void (IMouseHandler::*callback)(), const char* name);
  Engine& engine_;
  ObjectRef over_;
  ObjectRef down_;
  std::vector<WorldHit> hits_;
  std::vector<Ref<Component>> targets_;
};

}  // namespace somnia
