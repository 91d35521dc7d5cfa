/*
 * Turns a screen point into a list of what lies under it. Both ray casters check the point against
 * the pixel area, build a ray and append to the caller's list without clearing it.
 * GraphicRaycaster crosses the ray with the plane of each candidate graphic that UiModule keeps,
 * while PhysicsRaycaster hands it to the world ray cast that UiModule holds. Ray casters register
 * with UiModule while they are enabled.
 */
#include "platform/ui/raycasters.h"

#include <algorithm>
#include <cmath>

#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_module.h"

namespace somnia {

namespace {
bool insidePixelRect(Vec4 r, Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.z && p.y < r.y + r.w; }

// The ray's crossing with the x-y plane of `toWorld`: the point in those local units and the ray parameter.
bool crossPlane(const Mat4& toWorld, const Ray& ray, Vec2& local, float& t) {
  if (std::abs(glm::determinant(toWorld)) < 1e-12f) return false;
  Mat4 toLocal = glm::inverse(toWorld);
  // The point takes w = 1 and the direction w = 0, so translation moves only the point. With o.z =
  // -1 and d.z = 1 the plane z = 0 is crossed at t = 1.
  Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1)), d = Vec3(toLocal * Vec4(ray.direction, 0));
  if (std::abs(d.z) < 1e-9f) return false;
  t = -o.z / d.z;
  local = Vec2(o) + Vec2(d) * t;
  return true;
}
}  // namespace

// --- BaseRaycaster ---

void BaseRaycaster::onEnable() {
  if (auto* m = engine().module<UiModule>()) m->addRaycaster(*this);
}

void BaseRaycaster::onDisable() {
  if (auto* m = engine().module<UiModule>()) m->removeRaycaster(*this);
}

const std::vector<BaseRaycaster*>& BaseRaycaster::all(Engine& engine) {
  // Returned by reference when there is no UI module, so it must outlive the call.
  static const std::vector<BaseRaycaster*> none;
  auto* m = engine.module<UiModule>();
  return m ? m->raycasters() : none;
}

// --- GraphicRaycaster ---

Canvas* GraphicRaycaster::canvas() const {
  for (auto* c : gameObject().getComponents<Canvas>())
    if (c->enabled()) return c;
  return nullptr;
}

Camera* GraphicRaycaster::eventCamera() const {
  Canvas* c = canvas();
  return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
  Canvas* c = canvas();
  // Only canvases that act as overlays rank by sorting order; with an event camera or in world
  // space the lowest value is returned.
  if (!c || !c->isScreenSpace() || c->eventCamera()) return INT_MIN;
  return c->rootCanvas()->sortingOrder;
}

int GraphicRaycaster::renderOrderPriority() const {
  Canvas* c = canvas();
  if (!c || !c->isScreenSpace() || c->eventCamera()) return INT_MIN;
  auto* m = engine().module<UiModule>();
  return m ? m->renderOrderOf(*c) : INT_MIN;
}

void GraphicRaycaster::raycast(const PointerEventData& pointer, std::vector<RaycastResult>& results) {
  Canvas* c = canvas();
  auto* ui = engine().module<UiModule>();
  if (!c || !c->isActiveAndEnabled() || !ui) return;
  const auto* graphics = ui->graphicsOf(*c);
  if (!graphics) return;
  Canvas* root = c->rootCanvas();
  bool world = root->renderMode == Canvas::RenderMode::WorldSpace;
  Camera* camera = c->eventCamera();
  Vec2 p = pointer.position;
  const Screen& screen = engine().screen();
  if (camera ? !insidePixelRect(camera->pixelRect(), p)
             : !insidePixelRect({0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)}, p))
    return;
  if (world && !camera) return;
  Ray ray;
  if (world) {
    ray = camera->screenPointToRay({p, 0});
  } else {
    // Screen canvases lie at z = 0 in pixel units, so a ray from z = -1 straight ahead passes
    // through the pointer's pixel and needs no camera.
    ray.origin = {p, -1};
    ray.direction = {0, 0, 1};
  }
  hits_.clear();
  for (size_t i = 0; i < graphics->size(); ++i) {
    const auto& e = (*graphics)[i];
    // The list covers the whole tree under the root, so graphics of a nested canvas are left to
    // the ray caster on that canvas.
    if (e.canvas != c || !e.blocksRaycasts || !e.graphic->raycastTarget || !e.graphic->isActiveAndEnabled()) continue;
    const Transform& t = e.graphic->transform();
    Vec2 local;
    float along = 0;
    if (!crossPlane(t.localToWorld(), ray, local, along)) continue;
    if (!e.rect.contains(local) || !e.graphic->hitsLocalPoint(local)) continue;
    float distance = 0;
    if (world) {
      if (along < 0) continue;  // behind the camera
      // A graphic faces the viewer when its forward axis points the same way as the camera's; a
      // product of zero, edge on, also counts as reversed.
      if (ignoreReversedGraphics && glm::dot(camera->transform().forward(), t.forward()) <= 0) continue;
      distance = along;
    } else if (camera) {
      distance = root->planeDistance;
    }
    hits_.push_back({static_cast<int>(i), e.depth, distance});
  }
  // Later entries are drawn on top, so the highest depth comes first.
  std::stable_sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) { return a.depth > b.depth; });
  for (const Hit& h : hits_) {
    const Graphic& g = *(*graphics)[static_cast<size_t>(h.entry)].graphic;
    RaycastResult r;
    r.gameObject = const_cast<GameObject*>(&g.gameObject());
    r.module = this;
    r.distance = h.distance;
    r.index = static_cast<int>(results.size());
    r.depth = h.depth;
    r.sortingOrder = root->sortingOrder;
    // For screen canvases the ray starts at z = -1 with unit length, so a parameter of 1 gives the
    // point at z = 0; planeDistance serves only as the reported distance.
    r.worldPosition = ray.origin + ray.direction * (world ? h.distance : 1.0f);
    r.worldNormal = -g.transform().forward();
    r.screenPosition = p;
    results.push_back(r);
  }
}

void GraphicRaycaster::describe(TypeBuilder<GraphicRaycaster>& t) {
  t.field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
}

// --- PhysicsRaycaster ---

Camera* PhysicsRaycaster::eventCamera() const {
  for (auto* c : gameObject().getComponents<Camera>())
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

void PhysicsRaycaster::raycast(const PointerEventData& pointer, std::vector<RaycastResult>& results) {
  Camera* camera = eventCamera();
  auto* ui = engine().module<UiModule>();
  if (!camera || !ui || !ui->worldRaycast()) return;
  Vec2 p = pointer.position;
  if (!insidePixelRect(camera->pixelRect(), p)) return;
  Ray ray = camera->screenPointToRay({p, 0});
  // As far as the far plane, measured along the ray.
  float along = glm::dot(ray.direction, camera->transform().forward());
  float reach = along > 1e-6f ? (camera->farClipPlane - camera->nearClipPlane) / along : INFINITY;
  hits_.clear();
  // A layer must be in both masks; an eventMask of -1 has every bit set and leaves the camera's
  // mask as it is.
  ui->worldRaycast()(ray, reach, static_cast<std::uint32_t>(camera->cullingMask & eventMask), hits_);
  for (const WorldHit& h : hits_) {
    if (!h.collider) continue;
    RaycastResult r;
    r.gameObject = h.collider;
    r.module = this;
    r.distance = h.distance;
    r.index = static_cast<int>(results.size());
    r.worldPosition = h.point;
    r.worldNormal = h.normal;
    r.screenPosition = p;
    results.push_back(r);
  }
}

void PhysicsRaycaster::describe(TypeBuilder<PhysicsRaycaster>& t) { t.field("eventMask", &PhysicsRaycaster::eventMask); }

}  // namespace somnia
