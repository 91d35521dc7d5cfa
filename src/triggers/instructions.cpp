/*
 * Carries events from sensors to instruction objects by named messages. A click sensor adds a
 * transmitter to its parent at start; pointer events there are sent back to the sensor's object,
 * whose handlers run the matching list and send "Execute" to its entries. Instructions then act on
 * what their fields refer to. The actor-name receivers answer the same message name, but act only
 * when its text equals their own object's name.
 */
#include "triggers/instructions.h"

#include "platform/physics/components/collider.h"
#include "triggers/show_hide.h"

namespace somnia {

std::string rootName(const GameObject& o) {
  const GameObject* root = &o;
  while (root->parent()) root = root->parent();
  return root->name();
}

void runInstructions(const Component& sensor, const List<ObjectRef>& list, LogLevel level) {
  // Static, so the id is built on the first run and reused by later ones.
  static const MessageId execute("Execute");
  for (const ObjectRef& entry : list) {
    if (GameObject* o = entry.get()) {
      o->send(execute, {}, Receiver::Required);
      continue;
    }
    // The caller picks the level: click sensors pass Error, proximity sensors Info.
    sensor.engine().log().write(level,
                                "Error found at: " + rootName(sensor.gameObject()) +
                                    " | There is no instructions assigned to be executed. Assign an instruction or set "
                                    "the size of instructions to 0",
                                &sensor.gameObject());
  }
}

// --- sensors ---

void CueClickSensor::start() {
  GameObject* clicked = gameObject().parent();
  // Without a parent there is nothing to put the transmitter on, so start fails with the reason.
  if (!clicked) throw MissingReference("the sensor has no parent object to be clicked (it sits on a child of that object)");
  clicked->addComponent<CueClickSensorTransmit>();
}

void CueClickSensorTransmit::start() {
  // Searches downwards because the sensor that added this component sits on a child.
  cs = gameObject().getComponentInChildren<CueClickSensor>();
  if (auto* collider = gameObject().getComponent<Collider>()) collider->isTrigger = true;
}

void CueClickSensorTransmit::relay(const char* message) {
  // Sent by name, so the sensor's describe() decides what runs: "OnMouseUpEvent" leads to
  // ExecuteOnMouseUpInstructions. An empty `cs` sends nothing.
  if (CueClickSensor* sensor = cs.get()) sensor->gameObject().send(message, {}, Receiver::Required);
}

// --- instructions ---

namespace {
// `what` ends the sentence. For an object Lamp under a root Room, "hide" gives "Error found at:
// Room -> Lamp | ... Specify a game object to hide".
std::string setUpError(const Component& c, const char* what) {
  return "Error found at: " + rootName(c.gameObject()) + " -> " + c.gameObject().name() +
         " | There is no game object specified. Specify a game object to " + what;
}
}  // namespace

// An empty entry is logged and the rest of the list is still hidden.
void HideObjectInstruction::Execute() {
  for (const ObjectRef& o : gameObjectToHide) {
    if (GameObject* g = o.get())
      g->setActive(false);
    else
      engine().log().error(setUpError(*this, "hide"), &gameObject());
  }
}

void ShowObjectInstruction::Execute() { showAll(gameObjectToShow); }

void DestroyObjectInstruction::Execute() {
  if (GameObject* o = objectToDestroy.get())
    o->destroy();
  else
    engine().log().error(setUpError(*this, "destroy"), &gameObject());
}

void PlaySoundInstruction::Execute() {
  // The clip is set before play() so that this sound is the one started.
  audioSource->setClip(audioToPlay);
  audioSource->play();
}

// Looked up on each call rather than kept; a missing component throws with the target's path.
Animation& AnimatedObjectInstruction::legacy() const {
  auto* a = AnimatedObject->getComponent<Animation>();
  if (!a) throw MissingReference("\"" + AnimatedObject->path() + "\" has no Animation");
  return *a;
}

Animator& AnimatedObjectInstruction::animator() const {
  auto* a = AnimatedObject->getComponent<Animator>();
  if (!a) throw MissingReference("\"" + AnimatedObject->path() + "\" has no Animator");
  return *a;
}

// --- actor-name receivers ---

bool ActorNameReceiver::named(const MessageArg& actorName) const {
  // An argument that holds no text matches no object.
  auto name = actorName.text();
  return name && *name == gameObject().name();
}

void HideObject::Execute(const MessageArg& actorName) {
  if (named(actorName)) hideAll(objectToHide);
}

void ShowObjects::Execute(const MessageArg& actorName) {
  if (named(actorName)) showAll(objectToShow);
}

void ShowHideObject::Execute(const MessageArg& actorName) {
  if (!named(actorName)) return;
  // Flipped first, then applied: from `hidden` false, the first match makes it true and sets the
  // list inactive, and the second shows it again.
  hidden = !hidden;
  setAllActive(objectToShowHide, !hidden);
}

void OpenWebsite::Execute(const MessageArg& actorName) {
  if (named(actorName)) engine().openURL(websiteURL);
}

void PlayAudio::Execute(const MessageArg& actorName) {
  if (!named(actorName)) return;
  audioSource->setClip(audioToPlay);
  audioSource->play();
}

// The argument is taken by value because a coroutine can outlive its caller's argument, which
// would leave a reference dangling.
Routine DestroyMe::Execute(MessageArg actorName) {
  if (!named(actorName)) co_return;
  co_await wait(DestroyDelay);
  gameObject().destroy();
}

// The strings are the type names that scenes write, so changing one breaks scenes using it. The
// shared bases are left out, since they only lend code to the classes listed.
void registerInstructions(ComponentRegistry& registry) {
  registry.add<CueClickSensor>("CueClickSensor");
  registry.add<CueClickSensorTransmit>("CueClickSensorTransmit");
  registry.add<CueProximitySensor>("CueProximitySensor");
  registry.add<ExitInstruction>("ExitInstruction");
  registry.add<HideObjectInstruction>("HideObjectInstruction");
  registry.add<ShowObjectInstruction>("ShowObjectInstruction");
  registry.add<DestroyObjectInstruction>("DestroyObjectInstruction");
  registry.add<DestroyObjectInstructionVelk>("DestroyObjectInstructionVelk");
  registry.add<LoadLevelInstruction>("LoadLevelInstruction");
  registry.add<OpenWebsiteInstruction>("OpenWebsiteInstruction");
  registry.add<PlayAudioInstruction>("PlayAudioInstruction");
  registry.add<PlaySoundInstruction>("PlaySoundInstruction");
  registry.add<LegacyPlayAnimationInstruction>("LegacyPlayAnimationInstruction");
  registry.add<LegacyStopAnimInstruction>("LegacyStopAnimInstruction");
  registry.add<SetBoolKinorInstruction>("SetBoolKinorInstruction");
  registry.add<SetFloatKinorInstruction>("SetFloatKinorInstruction");
  registry.add<SetTriggerKinorInstruction>("SetTriggerKinorInstruction");
  registry.add<HideObject>("HideObject");
  registry.add<ShowObjects>("ShowObjects");
  registry.add<ShowHideObject>("ShowHideObject");
  registry.add<OpenWebsite>("OpenWebsite");
  registry.add<PlayAudio>("PlayAudio");
  registry.add<DestroyMe>("DestroyMe");
}

}  // namespace somnia
