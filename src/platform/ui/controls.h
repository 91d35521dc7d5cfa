#pragma once
// Interactive controls: buttons and sliders. Both react to the pointer only when `interactable` and every
// canvas group above them allow it.
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/event_data.h"
#include "platform/ui/message_call.h"

namespace somnia {

template <class T>
class TypeBuilder;
class Graphic;
class UIRect;

// Colours a target graphic by state and runs its calls when clicked or submitted.
class Button : public Component,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public ISubmitHandler,
               public ISelectHandler,
               public IDeselectHandler {
 public:
  bool interactable = true;
  List<MessageCall> onClick;
  Ref<Graphic> targetGraphic;  // none: the first graphic on the button's object
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Code listeners, run after the scene's calls.
  void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  // Runs the calls and listeners, if the button is interactable.
  void press();
  bool isInteractable() const;

  void onPointerEnter(PointerEventData&) override;
  void onPointerExit(PointerEventData&) override;
  void onPointerDown(PointerEventData&) override;
  void onPointerUp(PointerEventData&) override;
  void onPointerClick(PointerEventData&) override;
  void onSubmit(BaseEventData&) override;
  void onSelect(BaseEventData&) override;
  void onDeselect(BaseEventData&) override;
  void onEnable() override;
  void onDisable() override;
  void lateUpdate() override;
  static void describe(TypeBuilder<Button>& t);

 private:
  void applyTint();
  std::vector<std::function<void()>> listeners_;
  bool hovered_ = false, pressed_ = false, selected_ = false;
};

// A value between two limits, shown by a fill rectangle and a handle, set by code or by dragging.
class Slider : public Component, public IPointerDownHandler, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  float value = 0;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Direction direction = Direction::LeftToRight;
  Ref<UIRect> fillRect;    // stretched from the start to the value
  Ref<UIRect> handleRect;  // placed at the value
  List<MessageCall> onValueChanged;  // calls without an argument of their own get the new value

  // Clamps (and rounds, with wholeNumbers), updates the visuals and runs onValueChanged if it changed.
  void setValue(float v);
  float normalizedValue() const;
  void setNormalizedValue(float n);
  void addListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }
  bool isInteractable() const;

  // Applies a value written straight into `value` (the UI module calls it before layout each frame).
  void sync();

  void onPointerDown(PointerEventData&) override;
  void onDrag(PointerEventData&) override;
  void onInitializePotentialDrag(PointerEventData&) override;
  void onEnable() override;
  void onDisable() override;
  static void describe(TypeBuilder<Slider>& t);

 private:
  float clampValue(float v) const;
  void updateVisuals();
  void notify();
  void setFromPointer(const PointerEventData& pointer);
  std::vector<std::function<void(float)>> listeners_;
  float notified_ = 0;
};

}  // namespace somnia
