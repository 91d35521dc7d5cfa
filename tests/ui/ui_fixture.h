#pragma once
// An engine with an empty running scene, a scripted pointer, and helpers that build canvases and controls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/event_system.h"
#include "platform/ui/execute_events.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/ui/pointer_messages.h"
#include "platform/ui/raycasters.h"
#include "platform/ui/ui_module.h"
#include "support/engine_test.h"

namespace somnia::testing {

// Notes every pointer and selection event it gets as "object:event" in a shared journal.
class EventLog : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
 public:
  static inline std::vector<std::string> journal;
  void onPointerEnter(PointerEventData&) override { note("enter"); }
  void onPointerExit(PointerEventData&) override { note("exit"); }
  void onPointerDown(PointerEventData&) override { note("down"); }
  void onPointerUp(PointerEventData&) override { note("up"); }
  void onPointerClick(PointerEventData&) override { note("click"); }
  void note(const char* what) { journal.push_back(gameObject().name() + ":" + what); }
  static void describe(TypeBuilder<EventLog>&) {}
};

// The same for dragging.
class DragLog : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IDropHandler {
 public:
  void onBeginDrag(PointerEventData&) override { note("beginDrag"); }
  void onDrag(PointerEventData&) override { note("drag"); }
  void onEndDrag(PointerEventData&) override { note("endDrag"); }
  void onDrop(PointerEventData&) override { note("drop"); }
  void note(const char* what) { EventLog::journal.push_back(gameObject().name() + ":" + what); }
  static void describe(TypeBuilder<DragLog>&) {}
};

// The shared engine fixture with a scripted pointer.
class UiTest : public EngineTest {
 protected:
  UiTest() {
    engine.inputSource = [this](Input& in) {
      in.setPointerPosition(pointer);
      in.setPointerHeld(held);
    };
    EventLog::journal.clear();
  }
  ~UiTest() override { EventLog::journal.clear(); }

  UiModule& ui() { return *engine.module<UiModule>(); }
  void frames(int n = 1, float dt = 1.0f / 60.0f) { EngineTest::frames(n, dt); }
  std::vector<std::string> take() { return std::exchange(EventLog::journal, {}); }

  // An overlay canvas with a graphic ray caster covering the 1280 x 720 screen.
  GameObject& overlayCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    GameObject& c = object(name);
    c.addComponent<Canvas>().sortingOrder = sortingOrder;
    c.addComponent<GraphicRaycaster>();
    return c;
  }
  // An event system with the standard pointer module.
  GameObject& eventSystem() {
    GameObject& es = object("EventSystem");
    es.addComponent<EventSystem>();
    es.addComponent<StandaloneInputModule>();
    return es;
  }
  // An image placed by its centre in pixels (origin bottom left) inside a screen-space parent.
  GameObject& image(const std::string& name, GameObject& parent, Vec2 centre, Vec2 size, bool log = true) {
    GameObject& o = object(name, &parent);
    UIRect& r = o.addComponent<UIRect>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeDelta = size;
    r.anchoredPosition = centre - parentOrigin(parent);
    o.addComponent<Image>();
    if (log) o.addComponent<EventLog>();
    return o;
  }
  // Where a parent's bottom-left corner lies on the screen (its rectangle must be screen-aligned).
  Vec2 parentOrigin(GameObject& parent) {
    ui().updateLayout();
    Vec3 corners[4];
    if (auto* r = parent.getComponent<UIRect>()) {
      r->worldCorners(corners);
      return Vec2(corners[0]);
    }
    return {0, 0};
  }

  Vec2 pointer{-100, -100};
  bool held = false;
};

}  // namespace somnia::testing
