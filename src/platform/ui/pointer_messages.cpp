/*
 * Turns the pointer's state after each input step into mouse callbacks on the object under it. A
 * frame looks for that object once, then handles the button first and the change of hovered object
 * second. over_ and down_ carry the hovered and pressed objects between frames, and both are
 * dropped when the scene ends.
 */
#include "platform/ui/pointer_messages.h"

#include <cmath>
#include <vector>

#include "platform/render/camera.h"
#include "platform/ui/mouse_handler.h"
#include "platform/ui/ui_module.h"

namespace somnia {

namespace {
constexpr std::uint32_t kIgnoreRaycastLayer = 1u << 2;
}

GameObject* PointerMessagesModule::objectUnderPointer() {
  auto* ui = engine_.module<UiModule>();
  if (!ui || !ui->worldRaycast()) return nullptr;
  Camera* camera = Camera::main(engine_);
  if (!camera) return nullptr;
  Vec2 p = engine_.input().mousePosition();
  Vec4 r = camera->pixelRect();
  if (p.x < r.x || p.y < r.y || p.x >= r.x + r.z || p.y >= r.y + r.w) return nullptr;
  Ray ray = camera->screenPointToRay({p, 0});
  float along = glm::dot(ray.direction, camera->transform().forward());
  // The clip depth is measured along the camera's forward axis, so a slanted ray must go further:
  // with near 1, far 101 and along 0.5 the reach is 200. A ray nearly square to forward gets no
  // limit.
  float reach = along > 1e-6f ? (camera->farClipPlane - camera->nearClipPlane) / along : INFINITY;
  hits_.clear();
  ui->worldRaycast()(ray, reach, static_cast<std::uint32_t>(camera->cullingMask) & ~kIgnoreRaycastLayer, hits_);
  for (const WorldHit& h : hits_)
    if (h.body || h.collider) return h.body ? h.body : h.collider;
  return nullptr;
}

void PointerMessagesModule::sendToAll(GameObject* object, void (IMouseHandler::*callback)(), const char* name) {
  if (!object || !object->activeInHierarchy()) return;
  // Collected first: a callback may add or remove components. Disabled components receive them too.
  targets_.clear();
  for (auto& c : object->components())
    if (dynamic_cast<IMouseHandler*>(c.get())) targets_.emplace_back(c.get());
  // Each reference is looked up again just before its call, so a component destroyed by an earlier
  // callback is skipped.
  for (auto& ref : targets_)
    if (Component* c = ref.get()) engine_.guard(*c, name, [&] { (dynamic_cast<IMouseHandler&>(*c).*callback)(); });
  targets_.clear();
}

void PointerMessagesModule::afterInput() {
  if (!engine_.hasScene()) return;
  const Input& input = engine_.input();
  GameObject* hit = objectUnderPointer();
  ObjectRef hitRef = hit;
  if (input.getMouseButtonDown()) {
    if (hit) {
      down_ = hit;
      sendToAll(hit, &IMouseHandler::onMouseDown, "onMouseDown");
    }
  } else if (input.getMouseButtonUp()) {
    // The release goes to what took the press, wherever the pointer is now.
    ObjectRef pressed = down_;
    // Cleared before the callback, so pressed() is already null inside onMouseUp.
    down_ = nullptr;
    sendToAll(pressed.get(), &IMouseHandler::onMouseUp, "onMouseUp");
  } else if (input.getMouseButton()) {
    sendToAll(down_.get(), &IMouseHandler::onMouseDrag, "onMouseDrag");
  }
  // Read through references, because the callbacks above may have destroyed either object.
  if (hitRef.get() != over_.get()) {
    ObjectRef left = over_;
    over_ = hitRef;
    sendToAll(left.get(), &IMouseHandler::onMouseExit, "onMouseExit");
    sendToAll(hitRef.get(), &IMouseHandler::onMouseEnter, "onMouseEnter");
  }
}

void PointerMessagesModule::sceneEnding(Scene&) {
  over_ = nullptr;
  down_ = nullptr;
}

}  // namespace somnia
