#pragma once
// What the event system hands to handlers: pointer event records, ray cast results, and the handler
// interfaces a component inherits (besides Component) to receive events.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace somnia {

class EventSystem;
class BaseInputModule;
class BaseRaycaster;

// One thing under a screen point, as found by a ray caster.
struct RaycastResult {
  ObjectRef gameObject;             // what was hit
  BaseRaycaster* module = nullptr;  // the ray caster that found it
  float distance = 0;               // along the ray from the camera's near plane (0 for overlay controls)
  int index = 0;                    // position in the list of all results of that cast
  int depth = 0;                    // drawing order within the canvas: higher is on top
  int sortingOrder = 0;             // the canvas's sorting order
  Vec3 worldPosition{0, 0, 0};
  Vec3 worldNormal{0, 0, 0};
  Vec2 screenPosition{0, 0};        // pixels, origin bottom left

  bool isValid() const { return module != nullptr && gameObject.get() != nullptr; }
  void clear() { *this = RaycastResult{}; }
};

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* system) : eventSystem(system) {}
  virtual ~BaseEventData() = default;
  EventSystem* eventSystem;
  BaseInputModule* currentInputModule() const;
  GameObject* selectedObject() const;
  // A handler may mark the event used; the input modules read it for submit and cancel.
  bool used() const { return used_; }
  void use() { used_ = true; }
  void reset() { used_ = false; }

 private:
  bool used_ = false;
};

// The record of one pointer (the mouse, a touch, or the gaze), kept across frames by its input module.
class PointerEventData : public BaseEventData {
 public:
  enum class Button { Left, Right, Middle };
  using BaseEventData::BaseEventData;

  int pointerId = -1;
  Button button = Button::Left;
  Vec2 position{0, 0};       // pixels, origin bottom left
  Vec2 delta{0, 0};          // since the last frame
  Vec2 pressPosition{0, 0};  // where the last press happened
  Vec2 scrollDelta{0, 0};

  ObjectRef pointerEnter;     // the object the pointer is over (the ray cast result's object)
  ObjectRef pointerPress;     // the object that took the press (a down or click handler)
  ObjectRef rawPointerPress;  // the object under the pointer at the press
  ObjectRef lastPress;        // the previous press, for counting clicks
  ObjectRef pointerDrag;      // the drag handler of the press
  std::vector<ObjectRef> hovered;  // every object entered: the enter object and its ancestors up to a common root

  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;

  bool eligibleForClick = false;
  int clickCount = 0;
  double clickTime = 0;  // unscaled seconds of the last press
  bool useDragThreshold = true;
  bool dragging = false;

  bool isPointerMoving() const { return delta.x != 0 || delta.y != 0; }
  bool isScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }
};

// --- handler interfaces: inherit them beside Component ---

class IPointerEnterHandler { public: virtual ~IPointerEnterHandler() = default; virtual void onPointerEnter(PointerEventData&) = 0; };
class IPointerExitHandler { public: virtual ~IPointerExitHandler() = default; virtual void onPointerExit(PointerEventData&) = 0; };
class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void onPointerDown(PointerEventData&) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void onPointerUp(PointerEventData&) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void onPointerClick(PointerEventData&) = 0; };
class IInitializePotentialDragHandler { public: virtual ~IInitializePotentialDragHandler() = default; virtual void onInitializePotentialDrag(PointerEventData&) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void onBeginDrag(PointerEventData&) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void onDrag(PointerEventData&) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void onEndDrag(PointerEventData&) = 0; };
class IDropHandler { public: virtual ~IDropHandler() = default; virtual void onDrop(PointerEventData&) = 0; };
class ISelectHandler { public: virtual ~ISelectHandler() = default; virtual void onSelect(BaseEventData&) = 0; };
class IDeselectHandler { public: virtual ~IDeselectHandler() = default; virtual void onDeselect(BaseEventData&) = 0; };
class ISubmitHandler { public: virtual ~ISubmitHandler() = default; virtual void onSubmit(BaseEventData&) = 0; };
class ICancelHandler { public: virtual ~ICancelHandler() = default; virtual void onCancel(BaseEventData&) = 0; };

}  // namespace somnia
