#pragma once
// Ray casters find what lies under a screen point for the event system: GraphicRaycaster, on a canvas, finds
// its controls; PhysicsRaycaster, on a camera, finds colliders through the physics world.
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/event_data.h"
#include "platform/ui/world_raycast.h"

namespace somnia {

template <class T>
class TypeBuilder;
class Camera;
class Canvas;

class BaseRaycaster : public Component {
 public:
  // Appends what lies under the pointer's position, topmost first.
  virtual void raycast(const PointerEventData& pointer, std::vector<RaycastResult>& results) = 0;
  // The camera the rays come from; null for screen-space overlays.
  virtual Camera* eventCamera() const = 0;
  // Ordering between ray casters: higher comes first (overlay canvases use their sorting order).
  virtual int sortOrderPriority() const { return INT_MIN; }
  virtual int renderOrderPriority() const { return INT_MIN; }

  void onEnable() override;
  void onDisable() override;

  // Every enabled ray caster of an engine, in the order they were enabled.
  static const std::vector<BaseRaycaster*>& all(Engine& engine);
};

class GraphicRaycaster : public BaseRaycaster {
 public:
  bool ignoreReversedGraphics = true;  // world space: graphics seen from behind are not hit

  void raycast(const PointerEventData& pointer, std::vector<RaycastResult>& results) override;
  Camera* eventCamera() const override;
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;
  static void describe(TypeBuilder<GraphicRaycaster>& t);

 private:
  Canvas* canvas() const;
  struct Hit {
    int entry;
    int depth;
    float distance;
  };
  std::vector<Hit> hits_;
};

class PhysicsRaycaster : public BaseRaycaster {
 public:
  int eventMask = -1;  // layers that can be hit, also limited by the camera's culling mask

  void raycast(const PointerEventData& pointer, std::vector<RaycastResult>& results) override;
  Camera* eventCamera() const override;
  static void describe(TypeBuilder<PhysicsRaycaster>& t);

 private:
  std::vector<WorldHit> hits_;
};

}  // namespace somnia
