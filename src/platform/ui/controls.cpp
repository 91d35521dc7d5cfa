/*
 * Button and Slider turn pointer and selection events into a tint, a value and calls to
 * subscribers. Button keeps three flags, from which applyTint() picks one color, and sends clicks
 * and submits through press(). In Slider, setValue() and sync() clamp the value, move the fill and
 * handle, and then reach notify(), which compares with notified_ so that only a real change is
 * reported; onEnable() records the value without reporting it.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/registry.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_module.h"

namespace somnia {

// --- Button ---

bool Button::isInteractable() const { return interactable && UiModule::groupStateOf(gameObject()).interactable; }

void Button::press() {
  if (!isActiveAndEnabled() || !isInteractable()) return;
  // Copies: a call may change the lists while it runs.
  List<MessageCall> calls = onClick;
  for (size_t i = 0; i < calls.size(); ++i) engine().guard(*this, "onClick", [&] { calls[i].invoke(); });
  // Copied only after the onClick calls have run, so a listener that one of them adds is already
  // called in this same press.
  auto listeners = listeners_;
  for (auto& l : listeners) engine().guard(*this, "onClick", [&] { l(); });
}

void Button::applyTint() {
  Graphic* g = targetGraphic ? targetGraphic.get() : gameObject().getComponent<Graphic>();
  if (!g) return;
  // The first match wins. A button held while the pointer moves off is no longer shown as pressed
  // but as selected or normal, and turns pressed again when the pointer comes back.
  Color c = !isInteractable() ? disabledColor
            : pressed_ && hovered_ ? pressedColor
            : selected_ ? selectedColor
            : hovered_ ? highlightedColor
            : normalColor;
  g->setTint(c);
}

void Button::onPointerEnter(PointerEventData&) {
  hovered_ = true;
  applyTint();
}

void Button::onPointerExit(PointerEventData&) {
  hovered_ = false;
  applyTint();
}

void Button::onPointerDown(PointerEventData& e) {
  if (e.button != PointerEventData::Button::Left) return;
  if (isInteractable())
    if (EventSystem* system = EventSystem::current(engine())) system->setSelectedGameObject(&gameObject(), e);
  pressed_ = true;
  applyTint();
}

void Button::onPointerUp(PointerEventData& e) {
  if (e.button != PointerEventData::Button::Left) return;
  pressed_ = false;
  applyTint();
}

void Button::onPointerClick(PointerEventData& e) {
  if (e.button == PointerEventData::Button::Left) press();
}

void Button::onSubmit(BaseEventData&) { press(); }

void Button::onSelect(BaseEventData&) {
  selected_ = true;
  applyTint();
}

void Button::onDeselect(BaseEventData&) {
  selected_ = false;
  applyTint();
}

void Button::onEnable() { applyTint(); }

void Button::onDisable() {
  hovered_ = pressed_ = selected_ = false;
  applyTint();
}

// Interactability, the group's state and the colors can change without an event, so the tint is
// worked out again each time.
void Button::lateUpdate() { applyTint(); }

void Button::describe(TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("targetGraphic", &Button::targetGraphic)
      .field("normalColor", &Button::normalColor)
      .field("highlightedColor", &Button::highlightedColor)
      .field("pressedColor", &Button::pressedColor)
      .field("selectedColor", &Button::selectedColor)
      .field("disabledColor", &Button::disabledColor)
      .message("press", &Button::press);
}

// --- Slider ---

float Slider::clampValue(float v) const {
  // The limits may be given in reverse, and std::clamp needs them in order. Anything not finite,
  // even plus infinity, becomes the lower limit.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // Avoids dividing by a zero range. Reversed limits work: from 10 to 0, the value 7.5 gives -2.5
  // / -10 = 0.25.
  if (std::abs(maxValue - minValue) < 1e-6f) return 0;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f)); }

void Slider::setValue(float v) {
  value = clampValue(v);
  updateVisuals();
  notify();
}

// For a value or limit written straight to its field: the same steps as setValue() on what is
// already there.
void Slider::sync() {
  value = clampValue(value);
  updateVisuals();
  notify();
}

bool Slider::isInteractable() const { return interactable && UiModule::groupStateOf(gameObject()).interactable; }

void Slider::updateVisuals() {
  const float n = normalizedValue();
  const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  if (UIRect* fill = fillRect.get()) {
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    // With n = 0.3 a reversed fill spans 0.7 to 1, a normal one 0 to 0.3; the other axis stays
    // stretched.
    if (reversed) fill->anchorMin[axis] = 1 - n;
    else fill->anchorMax[axis] = n;
  }
  if (UIRect* handle = handleRect.get()) {
    handle->anchorMin = {0, 0};
    handle->anchorMax = {1, 1};
    handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1 - n : n;
  }
}

void Slider::notify() {
  if (value == notified_) return;
  // Set before the calls, so one that sets the same value again does not start another round.
  notified_ = value;
  List<MessageCall> calls = onValueChanged;
  for (size_t i = 0; i < calls.size(); ++i) engine().guard(*this, "onValueChanged", [&] { calls[i].invoke(value); });
  auto listeners = listeners_;
  // Read after the calls above, which may have moved the slider, and then the same for every
  // listener.
  float v = value;
  for (auto& l : listeners) engine().guard(*this, "onValueChanged", [&] { l(v); });
}

void Slider::setFromPointer(const PointerEventData& pointer) {
  auto* ui = engine().module<UiModule>();
  Vec2 local;
  if (!ui || !ui->screenPointToLocal(gameObject(), pointer.position, local)) return;
  Rect r = UIRect::localRectOf(gameObject());
  const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  float length = axis == 0 ? r.width : r.height;
  if (length <= 0) return;
  // A local 50 in a rect 200 wide that starts at -100 gives 150 / 200 = 0.75; from right to left
  // that becomes 0.25.
  float n = std::clamp((local[axis] - r.min()[axis]) / length, 0.0f, 1.0f);
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1 - n;
  setNormalizedValue(n);
}

void Slider::onPointerDown(PointerEventData& e) {
  if (e.button == PointerEventData::Button::Left && isInteractable()) setFromPointer(e);
}

void Slider::onDrag(PointerEventData& e) {
  if (e.button == PointerEventData::Button::Left && isInteractable()) setFromPointer(e);
}

void Slider::onInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::onEnable() {
  value = clampValue(value);
  // Taken as already reported, so enabling does not call onValueChanged.
  notified_ = value;
  updateVisuals();
  if (auto* m = engine().module<UiModule>()) m->addSlider(*this);
}

void Slider::onDisable() {
  if (auto* m = engine().module<UiModule>()) m->removeSlider(*this);
}

void Slider::describe(TypeBuilder<Slider>& t) {
  t.field("value", &Slider::value)
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("interactable", &Slider::interactable)
      .enumField("direction", &Slider::direction,
                 {{"LeftToRight", Direction::LeftToRight},
                  {"RightToLeft", Direction::RightToLeft},
                  {"BottomToTop", Direction::BottomToTop},
                  {"TopToBottom", Direction::TopToBottom}})
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged);
}

}  // namespace somnia
