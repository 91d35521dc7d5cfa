#pragma once
// Runs scene-set calls (and code callbacks) on pointer and selection events of its object. An object with an
// event trigger handles every event kind, so events stop there instead of going on to its ancestors.
//
//   - type: EventTrigger
//     triggers:
//       - event: PointerEnter
//         calls: [{target: {path: Waypoint}, method: PointerEnter}]
//       - event: PointerClick
//         calls: [{target: {ref: 3}, method: open}, {target: {ref: 3}, method: say, text: hi}]
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/event_data.h"
#include "platform/ui/message_call.h"

namespace somnia {

template <class T>
class TypeBuilder;

enum class EventTriggerType {
  PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, InitializePotentialDrag, BeginDrag, Drag,
  EndDrag, Drop, Select, Deselect, Submit, Cancel
};
const char* eventTriggerTypeName(EventTriggerType type);

struct EventTriggerEntry {
  EventTriggerType eventID = EventTriggerType::PointerClick;
  List<MessageCall> calls;                                 // from the scene
  std::vector<std::function<void(BaseEventData&)>> callbacks;  // added by code; not saved
};

template <>
struct FieldKindOf<EventTriggerEntry> {
  static const FieldKind& get();
};

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
 public:
  List<EventTriggerEntry> triggers;

  // Adds an entry of `type` with one code callback; entries run in list order.
  EventTriggerEntry& add(EventTriggerType type, std::function<void(BaseEventData&)> callback);

  void onPointerEnter(PointerEventData& e) override { run(EventTriggerType::PointerEnter, e); }
  void onPointerExit(PointerEventData& e) override { run(EventTriggerType::PointerExit, e); }
  void onPointerDown(PointerEventData& e) override { run(EventTriggerType::PointerDown, e); }
  void onPointerUp(PointerEventData& e) override { run(EventTriggerType::PointerUp, e); }
  void onPointerClick(PointerEventData& e) override { run(EventTriggerType::PointerClick, e); }
  void onInitializePotentialDrag(PointerEventData& e) override { run(EventTriggerType::InitializePotentialDrag, e); }
  void onBeginDrag(PointerEventData& e) override { run(EventTriggerType::BeginDrag, e); }
  void onDrag(PointerEventData& e) override { run(EventTriggerType::Drag, e); }
  void onEndDrag(PointerEventData& e) override { run(EventTriggerType::EndDrag, e); }
  void onDrop(PointerEventData& e) override { run(EventTriggerType::Drop, e); }
  void onSelect(BaseEventData& e) override { run(EventTriggerType::Select, e); }
  void onDeselect(BaseEventData& e) override { run(EventTriggerType::Deselect, e); }
  void onSubmit(BaseEventData& e) override { run(EventTriggerType::Submit, e); }
  void onCancel(BaseEventData& e) override { run(EventTriggerType::Cancel, e); }

  static void describe(TypeBuilder<EventTrigger>& t);

 private:
  void run(EventTriggerType type, BaseEventData& data);
};

}  // namespace somnia
