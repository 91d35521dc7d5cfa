#pragma once
// Canvases and the rectangle layout of controls.
//
// Every control sits under a Canvas. A screen-space canvas covers the screen: its object is placed at the
// screen centre with unit scale, so that world units under it are pixels from the bottom left. A world-space
// canvas is a flat rectangle in the scene, in the x-y plane of its object (its UIRect's size and pivot, in
// the object's local units, metres at unit scale).
//
// A UIRect places its object inside the rectangle of its parent: the anchors are fractions of the parent's
// rectangle (a single point when min equals max, a stretch otherwise); the size is the anchors' span plus
// sizeDelta; the pivot is the point of the rectangle at the object's position, and anchoredPosition is the
// pivot's offset from the anchor point. Layout writes the object's local x and y; moving the object's
// transform instead updates anchoredPosition. An object without a UIRect has the default one's rectangle
// (100 by 100 around its position) and keeps its transform.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/ui/rect.h"

namespace somnia {

template <class T>
class TypeBuilder;
class Camera;
class UiModule;

class UIRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // The rectangle after the last layout, in the object's local units, relative to its position.
  Rect rect() const { return rect_; }
  // Its corners in world space: bottom left, top left, top right, bottom right.
  void worldCorners(Vec3 out[4]) const;

  // The rectangle an object has: its UIRect's, or the default one's.
  static Rect localRectOf(const GameObject& object);
  static Rect defaultRect() { return {-50, -50, 100, 100}; }

  void onEnable() override;
  void onDisable() override;
  static void describe(TypeBuilder<UIRect>& t);

 private:
  friend class UiModule;
  // Places the object in `parent` (the parent's rectangle in its local units) and returns its own.
  Rect layOut(const Rect& parent);
  Rect rect_ = defaultRect();
  Vec2 written_{0, 0};
  bool hasWritten_ = false;
};

class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;    // screen-space camera: the camera it faces; world space: the camera for pointer rays (else the main camera)
  float planeDistance = 100;  // screen-space camera: its distance from the camera, for ordering against the scene
  int sortingOrder = 0;       // higher is drawn later (on top) and hit first

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The camera that pointer rays for this canvas come from: null for overlays, and for screen-space camera
  // canvases without a camera (they then act as overlays).
  Camera* eventCamera() const;
  bool isScreenSpace() const;

  void onEnable() override;
  void onDisable() override;
  static void describe(TypeBuilder<Canvas>& t);
};

}  // namespace somnia
