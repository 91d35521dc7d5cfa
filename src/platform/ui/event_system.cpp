/*
 * Turns each frame's input into events for scene objects. EventSystem::tick picks one input module
 * on its object and runs its process(). The standard module updates its pointer record, casts rays
 * to find the object under it, then handles press and release, hover changes and dragging, and
 * last the submit and cancel buttons. These steps share one PointerEventData, so the ray cast must
 * come first. The selection lives in the EventSystem and the pointer records in the module, which
 * clears both when it is deactivated.
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/ui/execute_events.h"
#include "platform/ui/raycasters.h"
#include "platform/ui/ui_module.h"

namespace somnia {

BaseInputModule* BaseEventData::currentInputModule() const { return eventSystem ? eventSystem->currentInputModule() : nullptr; }
GameObject* BaseEventData::selectedObject() const { return eventSystem ? eventSystem->currentSelectedGameObject() : nullptr; }

// --- EventSystem ---

EventSystem* EventSystem::current(Engine& engine) {
  auto* m = engine.module<UiModule>();
  return m ? m->currentEventSystem() : nullptr;
}

void EventSystem::onEnable() {
  if (auto* m = engine().module<UiModule>()) m->addEventSystem(*this);
}

void EventSystem::onDisable() {
  if (auto* m = engine().module<UiModule>()) m->removeEventSystem(*this);
  // Deactivates the current module, which for a pointer module sends the outstanding exits and
  // clears the selection.
  changeModule(nullptr);
}

void EventSystem::start() {
  if (firstSelectedGameObject) setSelectedGameObject(firstSelectedGameObject.get());
}

void EventSystem::setSelectedGameObject(GameObject* selected) {
  if (!dummyData_) dummyData_ = std::make_unique<BaseEventData>(this);
  dummyData_->reset();
  setSelectedGameObject(selected, *dummyData_);
}

void EventSystem::setSelectedGameObject(GameObject* selected, BaseEventData& data) {
  // A select or deselect handler that tries to change the selection is refused here, before the
  // equality test, so the events of two changes never interleave.
  if (selecting_) {
    engine().log().error("Cannot select \"" + (selected ? selected->path() : std::string("nothing")) +
                             "\" while the selection is changing",
                         &gameObject());
    return;
  }
  if (selected == selected_.get()) return;
  selecting_ = true;
  // Deselect runs while selected_ still names the old object, and Select runs once it names the
  // new one, so handlers that query the selection see the matching state.
  events::execute<events::Deselect>(selected_.get(), data);
  selected_ = selected;
  events::execute<events::Select>(selected, data);
  selecting_ = false;
}

void EventSystem::raycastAll(const PointerEventData& pointer, std::vector<RaycastResult>& results) {
  results.clear();
  auto* ui = engine().module<UiModule>();
  if (!ui) return;
  const auto& casters = ui->raycasters();
  for (size_t i = 0; i < casters.size(); ++i) {
    BaseRaycaster* r = casters[i];
    if (r->isActiveAndEnabled()) engine().guard(*r, "raycast", [&] { r->raycast(pointer, results); });
  }
  // Topmost first: the nearer camera's (higher depth) results, overlays before the world, higher sorting
  // orders, later drawn controls of one canvas, then nearer hits.
  std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
    // Cameras decide only when both casters have one: a hit at distance 10 through a camera of
    // depth 1 beats a hit at distance 2 through a camera of depth 0.
    if (a.module != b.module) {
      Camera* ca = a.module->eventCamera();
      Camera* cb = b.module->eventCamera();
      if (ca && cb && ca->depth != cb->depth) return ca->depth > cb->depth;
      if (a.module->sortOrderPriority() != b.module->sortOrderPriority()) return a.module->sortOrderPriority() > b.module->sortOrderPriority();
      if (a.module->renderOrderPriority() != b.module->renderOrderPriority()) return a.module->renderOrderPriority() > b.module->renderOrderPriority();
    }
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Drawing order means something only within one canvas, so results of different casters skip
    // this test and go on to distance.
    if (a.depth != b.depth && a.module == b.module) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
  });
}

bool EventSystem::isPointerOverGameObject(int pointerId) const {
  BaseInputModule* m = current_.get();
  return m && m->isPointerOverGameObject(pointerId);
}

void EventSystem::changeModule(BaseInputModule* next) {
  BaseInputModule* old = current_.get();
  if (old == next) return;
  // Updated before the callbacks, so currentInputModule() already reports the new module while the
  // old one is being deactivated.
  current_ = next;
  if (old) engine().guard(*old, "deactivateModule", [&] { old->deactivateModule(); });
  if (next) engine().guard(*next, "activateModule", [&] { next->activateModule(); });
}

void EventSystem::tick() {
  std::vector<BaseInputModule*>& modules = modules_;
  modules.clear();
  for (auto& c : gameObject().components())
    if (auto* m = dynamic_cast<BaseInputModule*>(c.get()); m && m->isActiveAndEnabled()) modules.push_back(m);
  for (BaseInputModule* m : modules) engine().guard(*m, "updateModule", [&] { m->updateModule(); });
  BaseInputModule* next = nullptr;
  // Component order is priority: if the second and third modules both want to be active, the
  // second wins and the third is not asked.
  for (BaseInputModule* m : modules) {
    bool wants = false;
    engine().guard(*m, "shouldActivateModule", [&] { wants = m->shouldActivateModule(); });
    if (wants) {
      next = m;
      break;
    }
  }
  // When no module asks to be active, the current one stays if it is still enabled; otherwise the
  // first enabled one is taken. With none enabled, next stays null and the current module is
  // deactivated.
  if (!next && std::find(modules.begin(), modules.end(), current_.get()) != modules.end()) next = current_.get();
  if (!next && !modules.empty()) next = modules.front();
  changeModule(next);
  // Read again instead of using next, because the activation callbacks may have changed the
  // current module.
  if (BaseInputModule* m = current_.get()) engine().guard(*m, "process", [&] { m->process(); });
}

void EventSystem::describe(TypeBuilder<EventSystem>& t) {
  t.field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject)
      .field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
      .field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
}

// --- BaseInputModule ---

EventSystem* BaseInputModule::eventSystem() const { return gameObject().getComponent<EventSystem>(); }

RaycastResult BaseInputModule::findFirstRaycast(const std::vector<RaycastResult>& results) {
  for (const RaycastResult& r : results)
    if (r.gameObject) return r;
  return {};
}

BaseEventData& BaseInputModule::baseEventData() {
  if (!baseEventData_) baseEventData_ = std::make_unique<BaseEventData>(eventSystem());
  // The one record is shared by all callers of this module, so it is bound to the present event
  // system and its used flag cleared on every call. Read used() before asking for the record
  // again.
  baseEventData_->eventSystem = eventSystem();
  baseEventData_->reset();
  return *baseEventData_;
}

namespace {
GameObject* commonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  // Walks up from a and stops at the first object also found above b, which makes it the nearest
  // shared ancestor. It can be a or b itself; for separate trees the result is null.
  for (GameObject* x = a; x; x = x->parent())
    for (GameObject* y = b; y; y = y->parent())
      if (x == y) return x;
  return nullptr;
}

void removeHovered(PointerEventData& pointer, GameObject* object) {
  auto& h = pointer.hovered;
  auto it = std::find_if(h.begin(), h.end(), [&](const ObjectRef& r) { return r.get() == object; });
  if (it != h.end()) h.erase(it);
}
}  // namespace

void BaseInputModule::handlePointerExitAndEnter(PointerEventData& pointer, GameObject* newEnterTarget) {
  // No new target, or the old one is gone: every object still tracked gets its exit.
  if (!newEnterTarget || !pointer.pointerEnter) {
    // The list is moved out first, so exit handlers run over a local copy and see an empty hovered
    // list.
    std::vector<ObjectRef> hovered = std::move(pointer.hovered);
    pointer.hovered.clear();
    for (auto& h : hovered) events::execute<events::PointerExit>(h.get(), pointer);
    if (!newEnterTarget) {
      pointer.pointerEnter = nullptr;
      return;
    }
  }
  if (pointer.pointerEnter.get() == newEnterTarget) return;
  // Moving from a label in button A to button B, both under one panel, gives the panel as root:
  // the label and A get exits, B gets an enter, and the panel hears nothing.
  GameObject* root = commonRoot(pointer.pointerEnter.get(), newEnterTarget);
  // Exits from the old enter object up to the common root, then enters from the new one up to it.
  if (GameObject* old = pointer.pointerEnter.get()) {
    // The chain is collected before any handler runs, so a handler that changes the hierarchy
    // cannot alter which objects are visited.
    std::vector<ObjectRef> chain;
    for (GameObject* o = old; o && o != root; o = o->parent()) chain.emplace_back(o);
    for (auto& o : chain) {
      events::execute<events::PointerExit>(o.get(), pointer);
      removeHovered(pointer, o.get());
    }
  }
  pointer.pointerEnter = newEnterTarget;
  std::vector<ObjectRef> chain;
  for (GameObject* o = newEnterTarget; o && o != root; o = o->parent()) chain.emplace_back(o);
  for (auto& o : chain) {
    // An earlier enter handler may have destroyed this object, leaving the reference empty.
    if (!o) continue;
    events::execute<events::PointerEnter>(o.get(), pointer);
    pointer.hovered.push_back(o);
  }
}

// --- PointerInputModule ---

PointerEventData* PointerInputModule::pointerData(int pointerId, bool create) {
  // Records are held by unique_ptr in the map, so a returned pointer stays valid while others are
  // added, until clearSelection() empties the map.
  auto it = pointers_.find(pointerId);
  if (it != pointers_.end()) return it->second.get();
  if (!create) return nullptr;
  auto data = std::make_unique<PointerEventData>(eventSystem());
  data->pointerId = pointerId;
  return pointers_.emplace(pointerId, std::move(data)).first->second.get();
}

bool PointerInputModule::isPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second->pointerEnter;
}

void PointerInputModule::raycastPointer(PointerEventData& pointer) {
  EventSystem* system = eventSystem();
  pointer.eventSystem = system;
  if (!system) {
    // Without an event system no cast can run, so the previous frame's hit is dropped.
    pointer.pointerCurrentRaycast.clear();
    return;
  }
  system->raycastAll(pointer, raycastResultCache_);
  pointer.pointerCurrentRaycast = findFirstRaycast(raycastResultCache_);
  raycastResultCache_.clear();
}

namespace {
bool cursorLocked(Engine& engine) {
  auto* ui = engine.module<UiModule>();
  return ui && ui->cursor().lockState == CursorLockMode::Locked;
}

// The press setter keeps the previous press, for counting clicks.
void setPointerPress(PointerEventData& p, GameObject* object) {
  // Setting the same object again must not overwrite lastPress. After a press and release on A,
  // pointerPress is null and lastPress is A, which is what the next press on A compares with.
  if (p.pointerPress.get() == object) return;
  p.lastPress = p.pointerPress;
  p.pointerPress = object;
}
}  // namespace

void PointerInputModule::processMove(PointerEventData& pointer) {
  // A locked cursor points at nothing, so everything hovered gets its exit.
  GameObject* target = cursorLocked(engine()) ? nullptr : pointer.pointerCurrentRaycast.gameObject.get();
  handlePointerExitAndEnter(pointer, target);
}

void PointerInputModule::deselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data) {
  EventSystem* system = eventSystem();
  if (!system) return;
  // Looks for the object that would take the selection, so pressing a label inside the selected
  // button keeps that button selected. Otherwise the selection is only cleared; choosing a new one
  // is left to the handlers.
  GameObject* selectable = events::handlerFor<events::Select>(currentOverGo);
  if (selectable != system->currentSelectedGameObject()) system->setSelectedGameObject(nullptr, data);
}

void PointerInputModule::processPress(PointerEventData& p, bool pressedThisFrame, bool releasedThisFrame) {
  GameObject* currentOverGo = p.pointerCurrentRaycast.gameObject.get();
  // Press and release may both be true in one frame; the press block runs first, so a quick tap
  // still makes a full click.
  if (pressedThisFrame) {
    p.eligibleForClick = true;
    // A zero delta also keeps processDrag from starting a drag in the frame of the press.
    p.delta = {0, 0};
    p.dragging = false;
    p.useDragThreshold = true;
    p.pressPosition = p.position;
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    // Must come before the down event, or it could undo a selection made by a down handler.
    deselectIfSelectionChanged(currentOverGo, p);
    // The press goes to the nearest down handler; without one, to the nearest click handler.
    GameObject* newPressed = events::executeHierarchy<events::PointerDown>(currentOverGo, p);
    if (!newPressed) newPressed = events::handlerFor<events::PointerClick>(currentOverGo);
    double now = engine().time().unscaledTime;
    // Each press is compared with the one before it: presses on one object at 1.0, 1.25 and 1.5
    // seconds count 1, 2 and 3, and another at 1.9 starts again at 1. This must run before
    // setPointerPress, which changes lastPress.
    if (newPressed && newPressed == p.lastPress.get())
      p.clickCount = now - p.clickTime < 0.3 ? p.clickCount + 1 : 1;
    else
      p.clickCount = 1;
    p.clickTime = now;
    setPointerPress(p, newPressed);
    p.rawPointerPress = currentOverGo;
    p.pointerDrag = events::handlerFor<events::Drag>(currentOverGo);
    if (p.pointerDrag) events::execute<events::InitializePotentialDrag>(p.pointerDrag.get(), p);
  }
  if (releasedThisFrame) {
    // The up event goes to the object that took the press, wherever the pointer is now.
    events::execute<events::PointerUp>(p.pointerPress.get(), p);
    // A click only when released over the object that took the press.
    GameObject* clickHandler = events::handlerFor<events::PointerClick>(currentOverGo);
    // Click and drop exclude each other. The drop is sent before pointerDrag is cleared, so the
    // drop target can still read what was dragged, and EndDrag follows it.
    if (p.pointerPress && p.pointerPress.get() == clickHandler && p.eligibleForClick)
      events::execute<events::PointerClick>(p.pointerPress.get(), p);
    else if (p.pointerDrag && p.dragging)
      events::executeHierarchy<events::Drop>(currentOverGo, p);
    p.eligibleForClick = false;
    setPointerPress(p, nullptr);
    p.rawPointerPress = nullptr;
    if (p.pointerDrag && p.dragging) events::execute<events::EndDrag>(p.pointerDrag.get(), p);
    p.dragging = false;
    p.pointerDrag = nullptr;
    // The pointer reached another object in this frame. Passing null first exits everything, so
    // the second call enters the whole new chain, shared ancestors included.
    if (currentOverGo != p.pointerEnter.get()) {
      handlePointerExitAndEnter(p, nullptr);
      handlePointerExitAndEnter(p, currentOverGo);
    }
  }
}

void PointerInputModule::processDrag(PointerEventData& p) {
  if (!p.isPointerMoving() || !p.pointerDrag || cursorLocked(engine())) return;
  if (!p.dragging) {
    EventSystem* system = eventSystem();
    float threshold = system ? static_cast<float>(system->pixelDragThreshold) : 10.0f;
    Vec2 moved = p.position - p.pressPosition;
    // Compares squared lengths to avoid a root: with a threshold of 10, a move of (6, 8) gives 100
    // and starts the drag, while (7, 7) gives 98 and does not. A handler of the potential drag
    // event can clear useDragThreshold to start at the first movement.
    if (!p.useDragThreshold || glm::dot(moved, moved) >= threshold * threshold) {
      events::execute<events::BeginDrag>(p.pointerDrag.get(), p);
      p.dragging = true;
    }
  }
  if (p.dragging) {
    // Dragging something else than what took the press ends the press without a click.
    if (p.pointerPress != p.pointerDrag) {
      // For a button inside a draggable list, the button gets its up event as the list starts to
      // drag, and clearing eligibleForClick stops the later release from clicking.
      events::execute<events::PointerUp>(p.pointerPress.get(), p);
      p.eligibleForClick = false;
      setPointerPress(p, nullptr);
      p.rawPointerPress = nullptr;
    }
    events::execute<events::Drag>(p.pointerDrag.get(), p);
  }
}

void PointerInputModule::clearSelection() {
  // Exits are sent while the records still exist. Pointers obtained from pointerData() are invalid
  // once the map is cleared.
  for (auto& [id, p] : pointers_) handlePointerExitAndEnter(*p, nullptr);
  pointers_.clear();
  if (EventSystem* system = eventSystem()) system->setSelectedGameObject(nullptr, baseEventData());
}

void PointerInputModule::deactivateModule() { clearSelection(); }

// --- StandaloneInputModule ---

void StandaloneInputModule::process() {
  if (!eventSystem()) return;
  const Input& input = engine().input();
  bool created = pointerData(kMousePointerId, false) == nullptr;
  PointerEventData& p = *pointerData(kMousePointerId, true);
  p.reset();
  Vec2 position = input.mousePosition();
  // A new record starts at (0, 0); without this, a pointer first seen at (400, 300) would report a
  // move of that size.
  if (created) p.position = position;
  if (cursorLocked(engine())) {
    // Places the pointer just outside the screen while locked, and the zero delta keeps a drag
    // from advancing.
    p.position = {-1, -1};
    p.delta = {0, 0};
  } else {
    p.delta = position - p.position;
    p.position = position;
  }
  p.button = PointerEventData::Button::Left;
  // The order matters: the ray cast supplies the target for the press and move steps, and the
  // press sets up pointerDrag before the drag step reads it.
  raycastPointer(p);
  processPress(p, input.getMouseButtonDown(), input.getMouseButtonUp());
  processMove(p);
  processDrag(p);
  // Looked up again because the handlers run above may have removed the event system.
  if (EventSystem* system = eventSystem(); system && system->sendNavigationEvents) sendSubmitAndCancel();
}

bool StandaloneInputModule::sendSubmitAndCancel() {
  EventSystem* system = eventSystem();
  GameObject* selected = system ? system->currentSelectedGameObject() : nullptr;
  if (!selected) return false;
  const Input& input = engine().input();
  // Submit and cancel share this record, so the result is true if a handler of either marked it
  // used.
  BaseEventData& data = baseEventData();
  if (input.getButtonDown(submitButton)) events::execute<events::Submit>(selected, data);
  if (input.getButtonDown(cancelButton)) events::execute<events::Cancel>(selected, data);
  return data.used();
}

void StandaloneInputModule::describe(TypeBuilder<StandaloneInputModule>& t) {
  t.field("submitButton", &StandaloneInputModule::submitButton).field("cancelButton", &StandaloneInputModule::cancelButton);
}

}  // namespace somnia
