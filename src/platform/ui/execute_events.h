#pragma once
// Delivering events to handlers. A handler is an enabled component, on an object active in the hierarchy,
// that inherits the event's handler interface. `execute` calls the handlers on one object; `executeHierarchy`
// calls them on the nearest object, from the given one up through its ancestors, that has any.
//
//   events::executeHierarchy<events::PointerClick>(pointer.pointerEnter.get(), pointer);
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/event_data.h"

namespace somnia::events {

#define SOMNIA_UI_EVENT(NAME, HANDLER, DATA, METHOD)                           \
  struct NAME {                                                                \
    using Handler = HANDLER;                                                   \
    using Data = DATA;                                                         \
    static constexpr const char* callback = #METHOD;                           \
    static void call(Handler& h, Data& d) { h.METHOD(d); }                     \
  };
SOMNIA_UI_EVENT(PointerEnter, IPointerEnterHandler, PointerEventData, onPointerEnter)
SOMNIA_UI_EVENT(PointerExit, IPointerExitHandler, PointerEventData, onPointerExit)
SOMNIA_UI_EVENT(PointerDown, IPointerDownHandler, PointerEventData, onPointerDown)
SOMNIA_UI_EVENT(PointerUp, IPointerUpHandler, PointerEventData, onPointerUp)
SOMNIA_UI_EVENT(PointerClick, IPointerClickHandler, PointerEventData, onPointerClick)
SOMNIA_UI_EVENT(InitializePotentialDrag, IInitializePotentialDragHandler, PointerEventData, onInitializePotentialDrag)
SOMNIA_UI_EVENT(BeginDrag, IBeginDragHandler, PointerEventData, onBeginDrag)
SOMNIA_UI_EVENT(Drag, IDragHandler, PointerEventData, onDrag)
SOMNIA_UI_EVENT(EndDrag, IEndDragHandler, PointerEventData, onEndDrag)
SOMNIA_UI_EVENT(Drop, IDropHandler, PointerEventData, onDrop)
SOMNIA_UI_EVENT(Select, ISelectHandler, BaseEventData, onSelect)
SOMNIA_UI_EVENT(Deselect, IDeselectHandler, BaseEventData, onDeselect)
SOMNIA_UI_EVENT(Submit, ISubmitHandler, BaseEventData, onSubmit)
SOMNIA_UI_EVENT(Cancel, ICancelHandler, BaseEventData, onCancel)
#undef SOMNIA_UI_EVENT

template <class H>
bool isHandler(const Component& c) {
  return dynamic_cast<const H*>(&c) != nullptr && c.isActiveAndEnabled();
}

template <class E>
bool canHandle(const GameObject& o) {
  if (!o.activeInHierarchy()) return false;
  for (auto& c : o.components())
    if (isHandler<typename E::Handler>(*c)) return true;
  return false;
}

// The nearest object, from `start` up through its ancestors, with a handler of E; null if none.
template <class E>
GameObject* handlerFor(GameObject* start) {
  for (GameObject* o = start; o; o = o->parent())
    if (canHandle<E>(*o)) return o;
  return nullptr;
}

// Calls every handler of E on `target`, in component order. Returns whether there was any.
template <class E>
bool execute(GameObject* target, typename E::Data& data) {
  if (!target || !target->activeInHierarchy()) return false;
  // Collected first: a handler may add, remove or disable components.
  std::vector<Ref<Component>> found;
  for (auto& c : target->components())
    if (isHandler<typename E::Handler>(*c)) found.emplace_back(c.get());
  for (auto& ref : found) {
    Component* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    auto* h = dynamic_cast<typename E::Handler*>(c);
    c->engine().guard(*c, E::callback, [&] { E::call(*h, data); });
  }
  return !found.empty();
}

// Delivers E to the nearest handler up the hierarchy from `start`; returns the object that handled it.
template <class E>
GameObject* executeHierarchy(GameObject* start, typename E::Data& data) {
  GameObject* target = handlerFor<E>(start);
  if (target) execute<E>(target, data);
  return target;
}

}  // namespace somnia::events
