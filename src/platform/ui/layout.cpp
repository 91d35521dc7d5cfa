/*
 * Computes where controls sit and answers questions about the canvas above them. UiModule lays out
 * parents before children, because layOut needs the parent's finished rectangle; the result stays
 * in rect_ until the next layout. Canvas queries walk up the parents afresh on each call instead
 * of caching a root. Enabling or disabling either component tells UiModule, if the engine has one.
 */
#include "platform/ui/layout.h"

#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_module.h"

namespace somnia {

namespace {
void notifyLayoutChanged(const Component& c) {
  if (auto* m = c.engine().module<UiModule>()) m->canvasChanged();
}
}  // namespace

// --- UIRect ---

Rect UIRect::layOut(const Rect& parent) {
  Vec2 span = (anchorMax - anchorMin) * parent.size();
  Vec2 size = span + sizeDelta;
  // The pivot also picks the point within the anchor span. For a parent of {-400, -300, 800, 600},
  // anchors (0, 0) to (1, 0), sizeDelta (-20, 40) and a centred pivot, the span is (800, 0), the
  // size (780, 40) and the anchor point (0, -300).
  Vec2 anchorPoint = parent.min() + parent.size() * (anchorMin + (anchorMax - anchorMin) * pivot);
  Vec3 local = transform().localPosition();
  // Someone moved the transform since the last layout: the move wins, as an offset from the anchors.
  if (hasWritten_ && Vec2(local) != written_) anchoredPosition = Vec2(local) - anchorPoint;
  Vec2 want = anchorPoint + anchoredPosition;
  if (want != Vec2(local)) transform().setLocalPosition({want.x, want.y, local.z});
  // Kept for the next layout's exact comparison, so it must equal what the transform holds; any
  // difference counts as a move from elsewhere.
  written_ = want;
  hasWritten_ = true;
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  return rect_;
}

void UIRect::worldCorners(Vec3 out[4]) const {
  Mat4 m = transform().localToWorld();
  auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
  out[0] = at(rect_.x, rect_.y);
  out[1] = at(rect_.x, rect_.yMax());
  out[2] = at(rect_.xMax(), rect_.yMax());
  out[3] = at(rect_.xMax(), rect_.y);
}

Rect UIRect::localRectOf(const GameObject& object) {
  if (auto* r = object.getComponent<UIRect>()) return r->rect();
  return defaultRect();
}

void UIRect::onEnable() { notifyLayoutChanged(*this); }
void UIRect::onDisable() { notifyLayoutChanged(*this); }

void UIRect::describe(TypeBuilder<UIRect>& t) {
  t.field("anchorMin", &UIRect::anchorMin)
      .field("anchorMax", &UIRect::anchorMax)
      .field("pivot", &UIRect::pivot)
      .field("anchoredPosition", &UIRect::anchoredPosition)
      .field("sizeDelta", &UIRect::sizeDelta);
}

// --- Canvas ---

bool Canvas::isRootCanvas() const {
  // The search starts at the parent, so the canvas itself does not count, and a disabled canvas
  // above leaves this one a root.
  for (GameObject* o = gameObject().parent(); o; o = o->parent())
    for (auto* c : o->getComponents<Canvas>())
      if (c->enabled()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (GameObject* o = gameObject().parent(); o; o = o->parent())
    for (auto* c : o->getComponents<Canvas>())
      if (c->enabled()) {
        // The break leaves only the inner loop; the climb goes on, so the outermost enabled canvas
        // wins.
        root = c;
        break;
      }
  return root;
}

bool Canvas::isScreenSpace() const {
  return const_cast<Canvas*>(this)->rootCanvas()->renderMode != RenderMode::WorldSpace;
}

Camera* Canvas::eventCamera() const {
  const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
  switch (root->renderMode) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return root->worldCamera.get();
    case RenderMode::WorldSpace: return root->worldCamera ? root->worldCamera.get() : Camera::main(engine());
  }
  return nullptr;
}

void Canvas::onEnable() {
  if (auto* m = engine().module<UiModule>()) m->addCanvas(*this);
}
void Canvas::onDisable() {
  if (auto* m = engine().module<UiModule>()) m->removeCanvas(*this);
}

void Canvas::describe(TypeBuilder<Canvas>& t) {
  t.enumField("renderMode", &Canvas::renderMode,
              {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
               {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
               {"WorldSpace", RenderMode::WorldSpace}})
      .field("worldCamera", &Canvas::worldCamera)
      .field("planeDistance", &Canvas::planeDistance)
      .field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace somnia
