#pragma once
// Instruction sensors, the instructions they run, and the actor-name receivers of the click relay.
//
// A sensor holds instruction lists: references to instruction objects. Running a list sends each object the
// named message "Execute" (a receiver required), and every instruction component on it does its one job.
//
//   - name: Door
//     components: [{type: BoxCollider}]
//     children:
//       - name: DoorSensor
//         components:
//           - type: CueClickSensor
//             OnMouseUpInstructions: [{ref: openDoor}]
//   - name: OpenDoor
//     id: openDoor
//     components:
//       - type: ShowObjectInstruction
//         gameObjectToShow: [{ref: ghost}]
#include <string>

#include "platform/animation/components/animation_component.h"
#include "platform/animation/components/animator_component.h"
#include "platform/audio/components/audio_source_component.h"
#include "platform/core/registry.h"
#include "platform/physics/components/physics_events.h"
#include "platform/ui/mouse_handler.h"

namespace somnia {

// The name of the topmost ancestor of `o` (or of `o` itself): how the scripted-event errors name a set-up.
std::string rootName(const GameObject& o);

// Sends "Execute" to each entry in order; an empty entry writes the set-up line at `level` and the walk goes on.
void runInstructions(const Component& sensor, const List<ObjectRef>& list, LogLevel level);

// --- sensors ---

class CueClickSensor : public Component {
 public:
  List<ObjectRef> OnMouseDownInstructions;
  List<ObjectRef> OnMouseUpInstructions;
  List<ObjectRef> OnMouseDragInstructions;
  List<ObjectRef> OnMouseEnterInstructions;
  List<ObjectRef> OnMouseExitInstructions;

  void start() override;  // puts the transmitter on the parent, the object to be clicked
  void ExecuteOnMouseDownInstructions() { run(OnMouseDownInstructions); }
  void ExecuteOnMouseUpInstructions() { run(OnMouseUpInstructions); }
  void ExecuteOnMouseDragInstructions() { run(OnMouseDragInstructions); }
  void ExecuteOnMouseEnterInstructions() { run(OnMouseEnterInstructions); }
  void ExecuteOnMouseExitInstructions() { run(OnMouseExitInstructions); }

  static void describe(TypeBuilder<CueClickSensor>& t) {
    t.field("OnMouseDownInstructions", &CueClickSensor::OnMouseDownInstructions)
        .field("OnMouseUpInstructions", &CueClickSensor::OnMouseUpInstructions)
        .field("OnMouseDragInstructions", &CueClickSensor::OnMouseDragInstructions)
        .field("OnMouseEnterInstructions", &CueClickSensor::OnMouseEnterInstructions)
        .field("OnMouseExitInstructions", &CueClickSensor::OnMouseExitInstructions)
        .message("OnMouseDownEvent", &CueClickSensor::ExecuteOnMouseDownInstructions)
        .message("OnMouseUpEvent", &CueClickSensor::ExecuteOnMouseUpInstructions)
        .message("OnMouseDragEvent", &CueClickSensor::ExecuteOnMouseDragInstructions)
        .message("OnMouseEnterEvent", &CueClickSensor::ExecuteOnMouseEnterInstructions)
        .message("OnMouseExitEvent", &CueClickSensor::ExecuteOnMouseExitInstructions);
  }

 private:
  void run(const List<ObjectRef>& list) { runInstructions(*this, list, LogLevel::Error); }
};

// Added to the clicked object by its click sensor: relays the pointer events over its collider, which it
// makes a trigger, to the sensor's object.
class CueClickSensorTransmit : public Component, public IMouseHandler {
 public:
  Ref<CueClickSensor> cs;

  void start() override;
  void onMouseDown() override { relay("OnMouseDownEvent"); }
  void onMouseUp() override { relay("OnMouseUpEvent"); }
  void onMouseDrag() override { relay("OnMouseDragEvent"); }
  void onMouseEnter() override { relay("OnMouseEnterEvent"); }
  void onMouseExit() override { relay("OnMouseExitEvent"); }

  static void describe(TypeBuilder<CueClickSensorTransmit>&) {}

 private:
  void relay(const char* message);
};

// Runs its lists on trigger enter, on every physics step for each collider inside, and on exit; any collider
// sets it off.
class CueProximitySensor : public Component, public ITriggerHandler {
 public:
  List<ObjectRef> OnEnterInstructions;
  List<ObjectRef> OnStayInstructions;
  List<ObjectRef> OnExitInstructions;

  void ExecuteOnEnterInstructions() { run(OnEnterInstructions); }
  void ExecuteOnStayInstructions() { run(OnStayInstructions); }
  void ExecuteOnExitInstructions() { run(OnExitInstructions); }
  void onTriggerEnter(Collider&) override { ExecuteOnEnterInstructions(); }
  void onTriggerStay(Collider&) override { ExecuteOnStayInstructions(); }
  void onTriggerExit(Collider&) override { ExecuteOnExitInstructions(); }

  static void describe(TypeBuilder<CueProximitySensor>& t) {
    t.field("OnEnterInstructions", &CueProximitySensor::OnEnterInstructions)
        .field("OnStayInstructions", &CueProximitySensor::OnStayInstructions)
        .field("OnExitInstructions", &CueProximitySensor::OnExitInstructions);
  }

 private:
  void run(const List<ObjectRef>& list) { runInstructions(*this, list, LogLevel::Info); }
};

// --- instructions: each answers "Execute" without argument ---

class ExitInstruction : public Component {
 public:
  void Execute() { engine().quit(); }
  static void describe(TypeBuilder<ExitInstruction>& t) { t.message("Execute", &ExitInstruction::Execute); }
};

class HideObjectInstruction : public Component {
 public:
  List<ObjectRef> gameObjectToHide;
  void Execute();
  static void describe(TypeBuilder<HideObjectInstruction>& t) {
    t.field("gameObjectToHide", &HideObjectInstruction::gameObjectToHide).message("Execute", &HideObjectInstruction::Execute);
  }
};

class ShowObjectInstruction : public Component {
 public:
  List<ObjectRef> gameObjectToShow;
  void Execute();
  static void describe(TypeBuilder<ShowObjectInstruction>& t) {
    t.field("gameObjectToShow", &ShowObjectInstruction::gameObjectToShow).message("Execute", &ShowObjectInstruction::Execute);
  }
};

// Destroys `objectToDestroy`. The Velk variant does it on "active_action" instead of "Execute".
class DestroyObjectInstruction : public Component {
 public:
  ObjectRef objectToDestroy;
  void Execute();
  static void describe(TypeBuilder<DestroyObjectInstruction>& t) {
    t.field("objectToDestroy", &DestroyObjectInstruction::objectToDestroy).message("Execute", &DestroyObjectInstruction::Execute);
  }
};

class DestroyObjectInstructionVelk : public DestroyObjectInstruction {
 public:
  static void describe(TypeBuilder<DestroyObjectInstructionVelk>& t) {
    t.field("objectToDestroy", &DestroyObjectInstruction::objectToDestroy)
        .message("active_action", [](DestroyObjectInstructionVelk& self) { self.Execute(); });
  }
};

class LoadLevelInstruction : public Component {
 public:
  std::string LevelName;
  void Execute() { engine().loadScene(LevelName); }
  static void describe(TypeBuilder<LoadLevelInstruction>& t) {
    t.field("LevelName", &LoadLevelInstruction::LevelName).message("Execute", &LoadLevelInstruction::Execute);
  }
};

// Opens the address exactly as set, with no scheme added.
class OpenWebsiteInstruction : public Component {
 public:
  std::string urlToOpen;
  void Execute() { engine().openURL(urlToOpen); }
  static void describe(TypeBuilder<OpenWebsiteInstruction>& t) {
    t.field("urlToOpen", &OpenWebsiteInstruction::urlToOpen).message("Execute", &OpenWebsiteInstruction::Execute);
  }
};

// Instructions that play through the audio source on their own object, looked up when they start.
class OwnAudioInstruction : public Component {
 public:
  void start() override { audioSource = gameObject().getComponent<AudioSourceComponent>(); }
  Ref<AudioSourceComponent> audioSource;
};

class PlayAudioInstruction : public OwnAudioInstruction {
 public:
  void Execute() { audioSource->play(); }
  static void describe(TypeBuilder<PlayAudioInstruction>& t) { t.message("Execute", &PlayAudioInstruction::Execute); }
};

class PlaySoundInstruction : public OwnAudioInstruction {
 public:
  Asset<AudioClipAsset> audioToPlay;
  void Execute();
  static void describe(TypeBuilder<PlaySoundInstruction>& t) {
    t.field("audioToPlay", &PlaySoundInstruction::audioToPlay).message("Execute", &PlaySoundInstruction::Execute);
  }
};

// The animation instructions drive the legacy Animation or the Animator on `AnimatedObject`.
class AnimatedObjectInstruction : public Component {
 public:
  ObjectRef AnimatedObject;

 protected:
  Animation& legacy() const;
  Animator& animator() const;
};

class LegacyPlayAnimationInstruction : public AnimatedObjectInstruction {
 public:
  std::string animationName;
  void Execute() { legacy().play(animationName); }
  static void describe(TypeBuilder<LegacyPlayAnimationInstruction>& t) {
    t.field("AnimatedObject", &AnimatedObjectInstruction::AnimatedObject)
        .field("animationName", &LegacyPlayAnimationInstruction::animationName)
        .message("Execute", &LegacyPlayAnimationInstruction::Execute);
  }
};

class LegacyStopAnimInstruction : public AnimatedObjectInstruction {
 public:
  void Execute() { legacy().stop(); }
  static void describe(TypeBuilder<LegacyStopAnimInstruction>& t) {
    t.field("AnimatedObject", &AnimatedObjectInstruction::AnimatedObject).message("Execute", &LegacyStopAnimInstruction::Execute);
  }
};

class SetBoolKinorInstruction : public AnimatedObjectInstruction {
 public:
  std::string parameterName;
  bool value = false;
  void Execute() { animator().setBool(parameterName, value); }
  static void describe(TypeBuilder<SetBoolKinorInstruction>& t) {
    t.field("AnimatedObject", &AnimatedObjectInstruction::AnimatedObject)
        .field("parameterName", &SetBoolKinorInstruction::parameterName)
        .field("value", &SetBoolKinorInstruction::value)
        .message("Execute", &SetBoolKinorInstruction::Execute);
  }
};

class SetFloatKinorInstruction : public AnimatedObjectInstruction {
 public:
  std::string parameterName;
  float value = 0;
  void Execute() { animator().setFloat(parameterName, value); }
  static void describe(TypeBuilder<SetFloatKinorInstruction>& t) {
    t.field("AnimatedObject", &AnimatedObjectInstruction::AnimatedObject)
        .field("parameterName", &SetFloatKinorInstruction::parameterName)
        .field("value", &SetFloatKinorInstruction::value)
        .message("Execute", &SetFloatKinorInstruction::Execute);
  }
};

class SetTriggerKinorInstruction : public AnimatedObjectInstruction {
 public:
  std::string triggerName;
  void Execute() { animator().setTrigger(triggerName); }
  static void describe(TypeBuilder<SetTriggerKinorInstruction>& t) {
    t.field("AnimatedObject", &AnimatedObjectInstruction::AnimatedObject)
        .field("triggerName", &SetTriggerKinorInstruction::triggerName)
        .message("Execute", &SetTriggerKinorInstruction::Execute);
  }
};

// --- actor-name receivers: "Execute" with a text argument, acting only on their own object's exact name ---

class ActorNameReceiver : public Component {
 protected:
  bool named(const MessageArg& actorName) const;
};

class HideObject : public ActorNameReceiver {
 public:
  List<ObjectRef> objectToHide;
  void Execute(const MessageArg& actorName);
  static void describe(TypeBuilder<HideObject>& t) {
    t.field("objectToHide", &HideObject::objectToHide).message("Execute", &HideObject::Execute);
  }
};

class ShowObjects : public ActorNameReceiver {
 public:
  List<ObjectRef> objectToShow;
  void Execute(const MessageArg& actorName);
  static void describe(TypeBuilder<ShowObjects>& t) {
    t.field("objectToShow", &ShowObjects::objectToShow).message("Execute", &ShowObjects::Execute);
  }
};

// Alternates on each matching message, starting from `hidden` as the scene sets it.
class ShowHideObject : public ActorNameReceiver {
 public:
  bool hidden = false;
  List<ObjectRef> objectToShowHide;
  void Execute(const MessageArg& actorName);
  static void describe(TypeBuilder<ShowHideObject>& t) {
    t.field("hidden", &ShowHideObject::hidden)
        .field("objectToShowHide", &ShowHideObject::objectToShowHide)
        .message("Execute", &ShowHideObject::Execute);
  }
};

class OpenWebsite : public ActorNameReceiver {
 public:
  std::string websiteURL;
  void Execute(const MessageArg& actorName);
  static void describe(TypeBuilder<OpenWebsite>& t) {
    t.field("websiteURL", &OpenWebsite::websiteURL).message("Execute", &OpenWebsite::Execute);
  }
};

class PlayAudio : public ActorNameReceiver {
 public:
  Asset<AudioClipAsset> audioToPlay;
  Ref<AudioSourceComponent> audioSource;
  void start() override { audioSource = gameObject().getComponent<AudioSourceComponent>(); }
  void Execute(const MessageArg& actorName);
  static void describe(TypeBuilder<PlayAudio>& t) {
    t.field("audioToPlay", &PlayAudio::audioToPlay).message("Execute", &PlayAudio::Execute);
  }
};

// Each matching message starts its own wait; the first to end destroys the object.
class DestroyMe : public ActorNameReceiver {
 public:
  float DestroyDelay = 0;
  Routine Execute(MessageArg actorName);
  static void describe(TypeBuilder<DestroyMe>& t) {
    t.field("DestroyDelay", &DestroyMe::DestroyDelay).message("Execute", &DestroyMe::Execute);
  }
};

void registerInstructions(ComponentRegistry& registry);

}  // namespace somnia
