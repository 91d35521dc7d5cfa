/*
 * Turns the registered cameras, lights and renderers into the snapshot of a frame, and picks the
 * main camera and the per-pixel lights. render() builds the snapshot and passes it to the drawer,
 * if one is set. The snapshot is a single member rebuilt in place, so each frameSnapshot() call
 * overwrites what the previous one returned.
 */
#include "platform/render/render_module.h"

#include <algorithm>
#include <memory>

#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/camera_filter.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"

namespace somnia {

namespace {

// Reuses the items (and the capacity of the lists inside them) of earlier frames.
template <class T>
T& next(std::vector<T>& list, size_t& used) {
  // An item comes back with its old values, so the caller must set every field and clear its inner
  // lists. Growing may move the list, so a reference from an earlier call must not be kept across
  // this one.
  if (used == list.size()) list.emplace_back();
  return list[used++];
}
}  // namespace

Camera* RenderModule::mainCamera() const {
  for (Camera* c : cameras_)
    if (c->gameObject().compareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<const Light*> RenderModule::pixelLightsAt(const Vec3& point) const {
  std::vector<const Light*> out, automatic;
  for (const Light* l : lights_) {
    // Important lights are taken whatever their strength at the point, even beyond the pixel light
    // count.
    if (l->renderMode == Light::RenderMode::Important) out.push_back(l);
    else if (l->renderMode == Light::RenderMode::Auto && l->strengthAt(point) > 0) automatic.push_back(l);
  }
  // The sort is stable, so equally strong lights keep their enabling order.
  std::stable_sort(automatic.begin(), automatic.end(),
                   [&](const Light* a, const Light* b) { return a->strengthAt(point) > b->strengthAt(point); });
  size_t room = static_cast<size_t>(quality_.pixelLightCount());
  // The test keeps the unsigned subtraction from wrapping. With a count of 4, one Important light
  // leaves room for 3 Auto lights; six leave 0, and all six are still returned.
  room = room > out.size() ? room - out.size() : 0;
  for (size_t i = 0; i < automatic.size() && i < room; ++i) out.push_back(automatic[i]);
  return out;
}

const FrameSnapshot& RenderModule::frameSnapshot() {
  FrameSnapshot& s = snapshot_;
  size_t views = 0, lights = 0, meshes = 0, sprites = 0, texts = 0;

  for (Camera* c : cameras_) {
    FrameSnapshot::View& v = next(s.views, views);
    v.camera = c;
    v.view = c->worldToCameraMatrix();
    v.projection = c->projectionMatrix();
    v.pixelRect = c->pixelRect();
    v.filters.clear();
    for (auto& comp : c->gameObject().components())
      if (auto* f = dynamic_cast<const CameraFilter*>(comp.get()); f && f->enabled() && !f->gameObject().destroyRequested())
        v.filters.push_back(f);
  }
  // Drops views left from a frame with more cameras. This must come before the sort, which would
  // otherwise read their old camera pointers.
  s.views.resize(views);
  std::stable_sort(s.views.begin(), s.views.end(),
                   [](const FrameSnapshot::View& a, const FrameSnapshot::View& b) { return a.camera->depth < b.camera->depth; });

  for (Light* l : lights_) {
    FrameSnapshot::LightItem& item = next(s.lights, lights);
    item.light = l;
    item.position = l->transform().position();
    item.direction = l->transform().forward();
  }
  s.lights.resize(lights);

  for (Renderer* r : renderers_) {
    const int layer = r->gameObject().layer();
    const Material* first = r->slots_.empty() ? nullptr : r->slots_[0].get();
    if (auto* sr = dynamic_cast<SpriteRenderer*>(r)) {
      if (!sr->sprite) continue;
      FrameSnapshot::SpriteItem& item = next(s.sprites, sprites);
      item = {sr, sr->sprite.get(), sr->transform().localToWorld(), first, layer};
    } else if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      // A renderer tied to a text yields a text item or nothing: when the text is disabled, its
      // mesh is not drawn instead.
      if (TextMesh* t = mr->textMesh()) {
        if (!t->enabled()) continue;
        FrameSnapshot::TextItem& item = next(s.texts, texts);
        item = {t, mr, mr->transform().localToWorld(), first, layer};
        continue;
      }
      MeshFilter* f = mr->filter();
      // Skipping has to happen before next(), which would count an item still filled from an
      // earlier frame.
      if (!f || !f->sharedMesh()) continue;
      FrameSnapshot::MeshItem& item = next(s.meshes, meshes);
      item.renderer = mr;
      item.mesh = f->sharedMesh();
      item.world = mr->transform().localToWorld();
      item.layer = layer;
      item.materials.clear();
      for (auto& slot : mr->slots_) item.materials.push_back(slot.get());
    }
  }
  s.meshes.resize(meshes);
  s.sprites.resize(sprites);
  s.texts.resize(texts);
  return s;
}

void RenderModule::sceneEnding(Scene&) {
  lightmaps_.clear();
  lightmapsMode_ = LightmapsMode::NonDirectional;
}

void RenderModule::render() {
  if (drawer_) drawer_->draw(frameSnapshot(), *this);
}

}  // namespace somnia
