#pragma once
// The event system: once per frame, after the input step, the active input module of the scene's event
// system turns its pointer into events for the objects under it (found by the ray casters), and turns the
// submit and cancel buttons into events for the selected object.
//
// The active module is the first enabled BaseInputModule on the event system's object whose
// shouldActivateModule() is true. A game replaces the standard pointer by putting its own module, derived
// from PointerInputModule (or BaseInputModule), on that object instead of StandaloneInputModule.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/event_data.h"

namespace somnia {

template <class T>
class TypeBuilder;
class UiModule;

class EventSystem : public Component {
 public:
  ObjectRef firstSelectedGameObject;  // selected when the event system starts
  bool sendNavigationEvents = true;   // submit and cancel reach the selected object
  int pixelDragThreshold = 10;        // pixels the pointer moves while held before a drag begins

  // The scene's event system: the first enabled one, or null.
  static EventSystem* current(Engine& engine);

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Sends deselect to the old selection and select to the new one.
  void setSelectedGameObject(GameObject* selected);
  void setSelectedGameObject(GameObject* selected, BaseEventData& data);
  bool alreadySelecting() const { return selecting_; }

  // Every ray caster's results for the pointer's position, topmost first.
  void raycastAll(const PointerEventData& pointer, std::vector<RaycastResult>& results);
  // Whether the active module's pointer is over an object.
  bool isPointerOverGameObject(int pointerId = -1) const;
  BaseInputModule* currentInputModule() const { return current_.get(); }

  // One frame of event work (the UI module calls it after the input step).
  void tick();

  void onEnable() override;
  void onDisable() override;
  void start() override;
  static void describe(TypeBuilder<EventSystem>& t);

 private:
  void changeModule(BaseInputModule* next);
  ObjectRef selected_;
  Ref<BaseInputModule> current_;
  bool selecting_ = false;
  std::unique_ptr<BaseEventData> dummyData_;
  std::vector<BaseInputModule*> modules_;  // this frame's enabled modules, kept to reuse the storage
};

// The base of every input module: a component on the event system's object.
class BaseInputModule : public Component {
 public:
  // Turns this frame's input into events. Called once per frame on the active module only.
  virtual void process() = 0;
  // Whether this module wants to be the active one (asked of every enabled module, in order, each frame).
  virtual bool shouldActivateModule() { return true; }
  virtual void activateModule() {}
  // Called when another module takes over, or this one stops being usable.
  virtual void deactivateModule() {}
  // Called every frame on every enabled module, before the active one is chosen.
  virtual void updateModule() {}
  virtual bool isPointerOverGameObject(int /*pointerId*/) const { return false; }

  // The event system on this module's object (null if there is none).
  EventSystem* eventSystem() const;

 protected:
  // The first valid result, or an empty one.
  static RaycastResult findFirstRaycast(const std::vector<RaycastResult>& results);
  // The standard move processing: exits for the objects the pointer left, enters for those it entered,
  // from the new enter object up to (not including) the nearest ancestor it shares with the old one.
  void handlePointerExitAndEnter(PointerEventData& pointer, GameObject* newEnterTarget);
  // A reusable record for select, submit and cancel events.
  BaseEventData& baseEventData();
  std::vector<RaycastResult> raycastResultCache_;

 private:
  std::unique_ptr<BaseEventData> baseEventData_;
};

// Input modules with pointers: press, release, click, drag and move processing shared by the standard pointer
// module and the game's own (a gaze pointer, for example).
class PointerInputModule : public BaseInputModule {
 public:
  static constexpr int kMousePointerId = -1;

  void deactivateModule() override;
  bool isPointerOverGameObject(int pointerId) const override;
  // The record of a pointer, made on first use; null if absent and `create` is false.
  PointerEventData* pointerData(int pointerId, bool create);

 protected:
  // Runs the ray casters for `pointer` and stores the first result as its current ray cast.
  void raycastPointer(PointerEventData& pointer);
  void processMove(PointerEventData& pointer);
  // Press (down, and the click and drag bookkeeping) and release (up, click, drop, end of drag).
  void processPress(PointerEventData& pointer, bool pressedThisFrame, bool releasedThisFrame);
  void processDrag(PointerEventData& pointer);
  // On a press over an object that cannot be selected, the selection is cleared.
  void deselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data);
  // Exits for every pointer, then forgets them and the selection.
  void clearSelection();

 private:
  std::map<int, std::unique_ptr<PointerEventData>> pointers_;
};

// The standard pointer: the engine's pointer position and primary button (mouse or touch).
class StandaloneInputModule : public PointerInputModule {
 public:
  std::string submitButton = "Submit";
  std::string cancelButton = "Cancel";

  void process() override;
  static void describe(TypeBuilder<StandaloneInputModule>& t);

 private:
  bool sendSubmitAndCancel();
};

}  // namespace somnia
