/*
 * Runs the ready-made scene actions, from the event that sets one off to the removal of its own
 * object. On the click side a sensor adds a transmitter to its parent, and the transmitter
 * broadcasts the chosen pointer events down to the actions, which act on mouse up; proximity
 * actions act when a collider enters their trigger. Either way ReadyAction first wires and
 * prepares the component once, in awake or start as its row says, and later calls the job's act().
 * Jobs that clean up after themselves end in finish(), which does nothing unless
 * destroyMeAfterwards is set.
 */
#include "triggers/actions.h"

#include <algorithm>
#include <memory>

#include "platform/animation/components/animator_component.h"
#include "platform/render/camera_filter.h"
#include "platform/ui/gui.h"

namespace somnia {

// --- click sensors ---

void ClickSensorAction::describe(TypeBuilder<ClickSensorAction>& t) {
  t.field("detectMouseDown", &ClickSensorAction::detectMouseDown)
      .field("detectMouseUp", &ClickSensorAction::detectMouseUp)
      .field("detectMouseDrag", &ClickSensorAction::detectMouseDrag)
      .field("detectMouseEnter", &ClickSensorAction::detectMouseEnter)
      .field("detectMouseExit", &ClickSensorAction::detectMouseExit);
  // The relayed events reach the sensor too, which does nothing with them.
  for (const char* m : {"OnMouseDownEvent", "OnMouseUpEvent", "OnMouseDragEvent", "OnMouseEnterEvent", "OnMouseExitEvent"})
    t.message(m, [](ClickSensorAction&) {});
}

// The transmitter has to sit on the clicked object itself to get its pointer events, so the sensor
// adds it to the parent by the type name in its row.
void ClickSensorAction::start() {
  GameObject* clicked = gameObject().parent();
  if (!clicked) throw MissingReference("the sensor has no parent object to be clicked (it sits on a child of that object)");
  clicked->addComponent(row_->transmitter);
}

void ClickTransmitter::start() {
  // Takes the first sensor of its own set, so a transmitter of one set ignores a sensor of the
  // other on the same object. With no match cs stays empty and relay() sends nothing.
  for (ClickSensorAction* s : gameObject().getComponentsInChildren<ClickSensorAction>())
    if (s->kit() == row_->kit) {
      cs = s;
      break;
    }
  if (auto* collider = gameObject().getComponent<Collider>()) collider->isTrigger = true;
}

// The member pointer lets the five mouse handlers share one check. Click actions answer only
// "OnMouseUpEvent", so they stay idle unless the sensor has detectMouseUp set.
void ClickTransmitter::relay(bool ClickSensorAction::*flag, const char* message) {
  ClickSensorAction* sensor = cs.get();
  if (sensor && sensor->*flag) gameObject().broadcast(message);
}

// --- every action ---

void ReadyAction::awake() {
  // awake and start test the same flag in opposite senses, so each member prepares exactly once.
  // An override of awake must call this one, or prepareOnCreate rows are never prepared.
  if (!row_->prepareOnCreate) return;
  wire();
  prepare();
}

void ReadyAction::start() {
  if (row_->prepareOnCreate) return;
  wire();
  prepare();
}

void ReadyAction::wire() {
  if (row_->source != ActionSource::Proximity) return;
  Component* box = row_->kit == ActionSet::CS ? gameObject().getComponent("BoxCollider") : gameObject().getComponent<BoxCollider>();
  if (!box) throw MissingReference("\"" + gameObject().path() + "\" has no BoxCollider to make a trigger");
  // The lookup by name yields a plain Component, so this cast relies on the name "BoxCollider"
  // belonging to the BoxCollider class.
  static_cast<BoxCollider*>(box)->isTrigger = true;
}

AudioSourceComponent* ReadyAction::ownAudio() const {
  if (row_->kit == ActionSet::CS) return dynamic_cast<AudioSourceComponent*>(gameObject().getComponent("AudioSource"));
  return gameObject().getComponent<AudioSourceComponent>();
}

void ReadyAction::prepareAudio(const Asset<AudioClipAsset>& clip) {
  theAudio = ownAudio();
  AudioSourceComponent* audio = theAudio.get();
  if (!audio) return;  // reported when something is to be played
  if (row_->stopOnPrepare) audio->stop();
  // Keeps the source silent until act() plays it.
  audio->playOnAwake = false;
  audio->setClip(clip);
}

void ReadyAction::finish(float wait) {
  if (!destroyMeAfterwards) return;
  if (wait > 0)
    startRoutine(destroyLater(wait), "destroyLater");
  else
    gameObject().destroy();
}

Routine ReadyAction::destroyLater(float wait) {
  // Qualified because the parameter named wait hides the function.
  co_await somnia::wait(wait);
  gameObject().destroy();
}

// --- the jobs ---

void HideAction::act() {
  objectToHide->setActive(false);
  finish();
}

void LoadLevelAction::act() {
  engine().loadScene(sceneFileName);
  finish();
}

void WebsiteAction::awake() {
  ReadyAction::awake();
  if (websiteURL.empty()) websiteURL = engine().buildList().setting("defaultWebsite");
}

void WebsiteAction::act() {
  // An address that already names its scheme is opened as it stands (a secure one is not prefixed).
  if (websiteURL.find("http://") == std::string::npos && websiteURL.find("https://") == std::string::npos) {
    // The prefixed address is stored back, so a second activation finds the scheme and neither
    // prefixes nor logs again.
    websiteURL = "http://" + websiteURL;
    engine().log().info(websiteURL, &gameObject());
  }
  engine().openURL(websiteURL);
  finish();
}

void PlayAnimationAction::prepare() {
  if (row().stopOnPrepare) animationToPlay->stop();
  animationToPlay->playAutomatically = false;
}

void PlayAnimationAction::act() {
  Animation& animation = *animationToPlay;
  animation.play();
  // The wait is the clip's length instead of the row's destroyWait; without a clip it is 0 and the
  // object goes at once.
  finish(animation.clip ? animation.clip->length() : 0.0f);
}

void PlaySoundAction::act() {
  theAudio->play();
  finish(static_cast<float>(soundToPlay ? soundToPlay->length() : 0.0));
}

void ShowAction::act() {
  shown->setActive(true);
  finish();
}

// --- popups ---

PopupLayout popupLayout(int x, int y, int width, int height, const std::string& text, int previousOffset) {
  // Characters, not bytes: continuation bytes of UTF-8 are not counted.
  int length = static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  int perLine = std::max(width, 10) / 10;  // a width under 10 would divide by zero
  // Integer division gives 10 pixels per full line. The default 17-character text at width 100 has
  // perLine 10, so the offset is 10 and, at height 100, the box is 120 high. A text that fits
  // keeps the offset passed in.
  int offset = length > perLine ? (length / perLine) * 10 : previousOffset;
  return {offset,
          {x, y, width, height + offset + 10},
          {x + 10, y + 20, width - 10, height - 50},
          {x + 10, y + height - 30, width - 10, height + offset - 50},
          {x + 10, y + height + offset - 15, 80, 20}};
}

void PopupAction::prepare() {
  if (ownAudio()) prepareAudio(soundToPlay);
}

void PopupAction::act() {
  // Click members get no exit event to clear the flag, so a new click is what reopens a box closed
  // with "Okay".
  if (row().source == ActionSource::Click) manualClose = false;
  if (playSound) theAudio->play();
  if (row().source == ActionSource::Click) inRange = true;
}

void PopupAction::onTriggerStay(Collider&) {
  if (row().source != ActionSource::Proximity) return;
  if (row().drawsBox) {
    inRange = true;
    return;
  }
  startRoutine(openWhileStaying(), "openWhileStaying");
}

Routine PopupAction::openWhileStaying() {
  inRange = true;
  if (!destroyMeAfterwards) co_return;
  co_await wait(row().destroyWait);
  gameObject().destroy();
}

void PopupAction::onTriggerExit(Collider&) {
  if (row().source != ActionSource::Proximity) return;
  inRange = false;
  // Staying keeps setting inRange, so only manualClose holds the box shut after "Okay"; leaving
  // clears it and the next entry shows the box again.
  manualClose = false;
}

void PopupAction::onGUI() {
  if (!row().drawsBox || !inRange || manualClose) return;
  PopupLayout l = popupLayout(positionX, positionY, width, height, textToShow, textOffsetHeight);
  textOffsetHeight = l.textOffsetHeight;
  auto rect = [](const int (&r)[4]) { return Rect(float(r[0]), float(r[1]), float(r[2]), float(r[3])); };
  Gui::box(rect(l.box), GUITitle);
  Gui::label(rect(l.picture), imageToShow);
  Gui::label(rect(l.text), textToShow);
  if (Gui::button(rect(l.button), "Okay")) {
    manualClose = true;
    finish();
  }
}

// --- switching one thing on ---

SwitchOnAction::SwitchOnAction(const ActionRow& row) : ReadyAction(row), switch_(&switchRow(row)) {}

const SwitchOnRow& SwitchOnAction::switchRow(const ActionRow& row) {
  // The index comes from the row's address, so row must be an element of kRows itself, never a
  // copy. kRows and kSwitchRows must keep the same order.
  return kSwitchRows[static_cast<size_t>(&row - kRows.data())];
}

void SwitchOnAction::switchOn(SwitchOn what) {
  GameObject& o = *target;
  auto enable = [&o](Component* c, const char* kind) {
    if (!c) throw MissingReference("\"" + o.path() + "\" has no " + kind);
    c->setEnabled(true);
  };
  switch (what) {
    case SwitchOn::Object: o.setActive(true); break;
    case SwitchOn::Animator: enable(o.getComponent<Animator>(), "Animator"); break;
    case SwitchOn::BloodFilter: enable(findCameraFilter(o, "BloodFilter"), "BloodFilter"); break;
    case SwitchOn::BoxCollider: enable(o.getComponent("BoxCollider"), "BoxCollider"); break;
    case SwitchOn::Shake: enable(o.getComponent("shake"), "shake"); break;
    case SwitchOn::Shake2: enable(o.getComponent("shake2"), "shake2"); break;
  }
}

void SwitchOnAction::prepare() {
  // Here Object means there is nothing to switch on. ProximityShowAnimatoR, for example, enables
  // the Animator now and activates the object on entry.
  if (hideBeforeShow && switch_->withHide != SwitchOn::Object) switchOn(switch_->withHide);
}

void SwitchOnAction::act() {
  switchOn(switch_->onEntry);
  finish();
}

// --- the panel ---

void ProximityPopupLumoUI::act() {
  // Does not call finish(): removal of the own object is left to the routine started while
  // something stays in the volume.
  if (playSound) theAudio->play();
  popupToShow->setActive(true);
}

void ProximityPopupLumoUI::onTriggerStay(Collider&) { startRoutine(destroyWhileStaying(), "destroyWhileStaying"); }

Routine ProximityPopupLumoUI::destroyWhileStaying() {
  if (!destroyMeAfterwards) co_return;
  co_await wait(static_cast<float>(destroyDelay));
  gameObject().destroy();
}

// --- registration ---

namespace {
template <class Job>
void addJob(ComponentRegistry& registry) {
  // Each job keeps a pointer to its row, so the rows must outlive the components; the static kRows
  // tables do.
  registry.addFamily<Job>(Job::kRows, [](const ActionRow& row) { return std::make_unique<Job>(row); });
}
}  // namespace

// The transmitters need registering as well as the sensors, since ClickSensorAction::start creates
// them by name.
void registerActions(ComponentRegistry& registry) {
  registry.addFamily<ClickSensorAction>(kClickSensorRows, [](const ClickSensorRow& r) { return std::make_unique<ClickSensorAction>(r); });
  registry.addFamily<ClickTransmitter>(kClickTransmitterRows, [](const ClickTransmitterRow& r) { return std::make_unique<ClickTransmitter>(r); });
  addJob<ExitAction>(registry);
  addJob<HideAction>(registry);
  addJob<LoadLevelAction>(registry);
  addJob<WebsiteAction>(registry);
  addJob<PlayAnimationAction>(registry);
  addJob<PlaySoundAction>(registry);
  addJob<ShowAction>(registry);
  addJob<PopupAction>(registry);
  addJob<SwitchOnAction>(registry);
  addJob<ProximityPopupLumoUI>(registry);
}

}  // namespace somnia
