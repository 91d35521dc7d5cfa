/*
 * Gives a camera its pixel area, its matrices and the conversions between world, viewport and
 * screen points. Screen points pass through viewport space, where 0 to 1 spans the camera's
 * rectangle, and z carries the distance along the camera's forward axis throughout. Conversions in
 * both directions share the same clamped field of view and aspect, so they undo each other for
 * ordinary points in front of the camera. While enabled, a camera is registered with the render
 * module, if there is one, which answers the lookups for the main camera and the full list.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/render/render_module.h"

namespace somnia {

Camera* Camera::main(Engine& engine) {
  RenderModule* m = engine.module<RenderModule>();
  return m ? m->mainCamera() : nullptr;
}

std::vector<Camera*> Camera::allCameras(Engine& engine) {
  RenderModule* m = engine.module<RenderModule>();
  return m ? m->cameras() : std::vector<Camera*>{};
}

Vec4 Camera::pixelRect() const {
  const Screen& s = engine().screen();
  float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  // The corners are clamped rather than the size, so a rectangle reaching past the screen is cut
  // off, not shifted. On an 800 by 600 screen, rect (0.5, 0, 1, 1) gives x from 0.5 to 1 and the
  // result (400, 0, 400, 600).
  float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
  return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().z)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().w)); }

float Camera::aspect() const {
  Vec4 r = pixelRect();
  // An empty rectangle has no ratio; 1 keeps the projection free of a division by zero.
  return r.w > 0 && r.z > 0 ? r.z / r.w : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
  // The camera's pose without its scale: scaling a camera object does not zoom.
  Mat4 pose = glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::inverse(pose);
}

namespace {
// Values a scene may write but no projection can use are drawn with the nearest usable ones.
float usableFieldOfView(float degrees) { return std::isfinite(degrees) ? std::clamp(degrees, 0.01f, 179.0f) : 60.0f; }
float usableNear(float near) { return std::isfinite(near) && near > 1e-4f ? near : 1e-4f; }
float usableFar(float near, float far) { return std::isfinite(far) && far > near + 1e-3f ? far : near + 1e-3f; }
}  // namespace

Mat4 Camera::projectionMatrix() const {
  float near = usableNear(nearClipPlane);
  // Left-handed, so the camera looks along +z, with depth mapped to -1 to 1.
  return glm::perspectiveLH_NO(glm::radians(usableFieldOfView(fieldOfView)), aspect(), near, usableFar(near, farClipPlane));
}

namespace {
// Keeps the divisor away from zero for points level with the camera, and keeps its sign so that
// points just behind stay on the negative side.
float safeW(float w) {
  constexpr float kTiny = 1e-7f;
  if (std::abs(w) >= kTiny) return w;
  return w < 0 ? -kTiny : kTiny;
}
}  // namespace

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  Vec3 c = Vec3(worldToCameraMatrix() * Vec4(world, 1.0f));
  float t = std::tan(glm::radians(usableFieldOfView(fieldOfView)) * 0.5f);
  float w = safeW(c.z);
  // With a 90 degree field of view and aspect 1, t is 1, so camera point (1, 0, 2) has ndcX 0.5
  // and lands at viewport (0.75, 0.5). The z returned is the undivided camera depth, negative
  // behind the camera.
  float ndcX = c.x / (w * t * aspect()), ndcY = c.y / (w * t);
  return {(ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, c.z};
}

Vec3 Camera::viewportToCamera(const Vec3& v) const {
  float t = std::tan(glm::radians(usableFieldOfView(fieldOfView)) * 0.5f);
  // Reverses the mapping above: viewport (0.75, 0.5, 2) with t and aspect 1 gives (1, 0, 2) again.
  return {(v.x * 2.0f - 1.0f) * v.z * t * aspect(), (v.y * 2.0f - 1.0f) * v.z * t, v.z};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& viewport) const {
  // Applies position and rotation but no scale, matching worldToCameraMatrix().
  return transform().position() + transform().rotation() * viewportToCamera(viewport);
}

Vec3 Camera::screenToViewportPoint(const Vec3& s) const {
  Vec4 r = pixelRect();
  return {r.z > 0 ? (s.x - r.x) / r.z : 0.0f, r.w > 0 ? (s.y - r.y) / r.w : 0.0f, s.z};
}

Vec3 Camera::viewportToScreenPoint(const Vec3& v) const {
  Vec4 r = pixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const { return viewportToWorldPoint(screenToViewportPoint(screen)); }

Ray Camera::viewportPointToRay(const Vec3& viewport) const {
  // The ray starts on the near plane, not at the camera itself, and the z passed in is ignored.
  // The local point doubles as the direction because the camera is the origin of its own space.
  Vec3 local = viewportToCamera({viewport.x, viewport.y, usableNear(nearClipPlane)});
  Ray ray;
  ray.origin = transform().position() + transform().rotation() * local;
  ray.direction = glm::normalize(transform().rotation() * local);
  return ray;
}

Ray Camera::screenPointToRay(const Vec3& screen) const { return viewportPointToRay(screenToViewportPoint(screen)); }

void Camera::onEnable() {
  // The module is remembered so that onDisable() removes the camera from the same one it was added
  // to.
  module_ = engine().module<RenderModule>();
  if (module_) module_->add(*this);
}

void Camera::onDisable() {
  if (module_) module_->remove(*this);
}

void Camera::describe(TypeBuilder<Camera>& t) {
  // Enum fields are registered with a table of names, so a new enumerator needs an entry here as
  // well.
  t.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("rect", &Camera::rect)
      .field("depth", &Camera::depth)
      .enumField("stereoEye", &Camera::stereoEye,
                 {{"None", StereoEye::None}, {"Left", StereoEye::Left}, {"Right", StereoEye::Right}})
      .enumField("clearFlags", &Camera::clearFlags,
                 {{"Skybox", ClearFlags::Skybox},
                  {"SolidColor", ClearFlags::SolidColor},
                  {"Depth", ClearFlags::Depth},
                  {"Nothing", ClearFlags::Nothing}})
      .field("backgroundColor", &Camera::backgroundColor)
      .field("cullingMask", &Camera::cullingMask);
}


}  // namespace somnia
