/*
 * Casts one ray per frame from the middle of the view and turns its result into enter and exit
 * messages, remembering the last object hit so that it can be told when the gaze leaves.
 */
#include "gaze/camera_raycast.h"

#include "platform/physics/components/physics.h"
#include "platform/render/camera.h"

namespace somnia {


namespace {
const MessageId kEnter("lookedByCam_enter");
const MessageId kExit("lookedByCam_exit");
}  // namespace

void CameraRaycast::start() { cameraCompo_ = gameObject().getComponent<Camera>(); }

void CameraRaycast::update() {
  if (!cameraCompo_) cameraCompo_ = gameObject().getComponent<Camera>();
  Camera& camera = *cameraCompo_;
  const Screen& screen = engine().screen();
  // The ray starts on the near clip plane, so its length is measured from there.
  Vec3 origin = camera.screenToWorldPoint(
      {static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.5f, camera.nearClipPlane});
  std::optional<RaycastHit> hit = Physics::raycast(engine(), origin, transform().forward(), kRayLength);
  if (!hit) {
    if (GameObject* last = currentObject_.get()) last->send(kExit);
    return;
  }
  GameObject& object = hit->colliderObject();
  GameObject* last = currentObject_.get();
  if (last && last != &object) last->send(kExit);
  // Stored before the enter is sent, so a receiver asking for currentObject() already gets itself.
  currentObject_ = &object;
  object.send(kEnter);
}

}  // namespace somnia
