#pragma once
// Ready-made click and proximity actions: each does one job when the pointer is released on its object (the
// click family, behind a click sensor) or when any collider enters its trigger volume (the proximity family).
//
// Every job is one class; its members, the names scenes use, are the rows of its table below, and a row holds
// all that tells one member from another. The sets are the members whose names end in CS and their twins.
//
//   Job            Click members                           Proximity members
//   exit           ClickExitCS, ClickExit                  ProximityExitCS, EasyOnTriggerExit
//   hide           ClickHideObjectCS, ClickHideObject      ProximityHideObjectCS, EasyOnTriggerHideObject
//   load a scene   ClickLoadLevelCS, ClickLoadLevel        ProximityLoadLevelCS, EasyOnTriggerLoadLevel
//   web address    ClickOpenWebsiteCS, ClickOpenWebsite    ProximityOpenWebsiteCS, EasyOnTriggerOpenWebsite
//   animation      ClickPlayAnimationCS, ClickPlayAnimation ProximityPlayAnimationCS, EasyOnTriggerPlayAnimation
//   sound          ClickPlaySoundCS, ClickPlaySound        ProximityPlaySoundCS, EasyOnTriggerPlaySound
//   popup box      ClickPopupGUICS, ClickPopupGUI          ProximityPopupGUICS, EasyOnTriggerPopupGUI
//   show           ClickShowObjectCS, ClickShowObject      ProximityShowObjectCS, EasyOnTriggerShowObject
//   switch on      -                                       ProximityShowAnimatoR, ProximityShowBloodCS,
//                                                          ProximityShowColliderCS, ProximityShowQuakeCS,
//                                                          ProximityShowQuakeCS1
//   panel          -                                       ProximityPopupLumoUI
#include <array>
#include <string>

#include "platform/animation/components/animation_component.h"
#include "platform/audio/components/audio_source_component.h"
#include "platform/core/registry.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics_events.h"
#include "platform/render/texture.h"
#include "platform/ui/mouse_handler.h"

namespace somnia {

enum class ActionSource { Click, Proximity };
// CS: the set whose names end in CS, which finds its audio source and box collider by component name;
// Easy: the twins (ClickX, EasyOnTriggerX), which find them by type.
enum class ActionSet { CS, Easy };

// Everything that tells one member of a job from another.
struct ActionRow {
  const char* type;
  ActionSource source;
  ActionSet kit;
  float destroyWait = 0;           // with destroyMeAfterwards: seconds before the own object goes (0: this frame)
  bool prepareOnCreate = false;    // prepares when created rather than when it starts
  bool stopOnPrepare = false;      // the preparation stops the animation or sound first
  bool hideBeforeShow = false;     // default of hideBeforeShow
  const char* sceneFileName = "";  // default of sceneFileName
  const char* shownField = "objectToShow";  // the field that holds the object to show
  bool drawsBox = true;            // popups: whether the box is drawn
};

// --- the click sensor and its transmitter, one pair per set ---

struct ClickSensorRow {
  const char* type;
  const char* transmitter;
  ActionSet kit;
};
inline constexpr std::array<ClickSensorRow, 2> kClickSensorRows{{
    {"ClickSensorCS", "ClickSensorTransmitCS", ActionSet::CS},
    {"ClickSensor", "ClickSensorTransmit", ActionSet::Easy},
}};
struct ClickTransmitterRow {
  const char* type;
  ActionSet kit;
};
inline constexpr std::array<ClickTransmitterRow, 2> kClickTransmitterRows{{
    {"ClickSensorTransmitCS", ActionSet::CS},
    {"ClickSensorTransmit", ActionSet::Easy},
}};

// Chooses which pointer events its transmitter relays. Sits on a child of the clicked object.
class ClickSensorAction : public Component {
 public:
  explicit ClickSensorAction(const ClickSensorRow& row) : row_(&row) {}
  bool detectMouseDown = false;
  bool detectMouseUp = false;
  bool detectMouseDrag = false;
  bool detectMouseEnter = false;
  bool detectMouseExit = false;
  ActionSet kit() const { return row_->kit; }

  void start() override;
  static void describe(TypeBuilder<ClickSensorAction>& t);

 private:
  const ClickSensorRow* row_;
};

// Broadcasts the selected pointer events over its collider (made a trigger) to its object and everything below.
class ClickTransmitter : public Component, public IMouseHandler {
 public:
  explicit ClickTransmitter(const ClickTransmitterRow& row) : row_(&row) {}
  Ref<ClickSensorAction> cs;

  void start() override;
  void onMouseDown() override { relay(&ClickSensorAction::detectMouseDown, "OnMouseDownEvent"); }
  void onMouseUp() override { relay(&ClickSensorAction::detectMouseUp, "OnMouseUpEvent"); }
  void onMouseDrag() override { relay(&ClickSensorAction::detectMouseDrag, "OnMouseDragEvent"); }
  void onMouseEnter() override { relay(&ClickSensorAction::detectMouseEnter, "OnMouseEnterEvent"); }
  void onMouseExit() override { relay(&ClickSensorAction::detectMouseExit, "OnMouseExitEvent"); }
  static void describe(TypeBuilder<ClickTransmitter>&) {}

 private:
  void relay(bool ClickSensorAction::*flag, const char* message);
  const ClickTransmitterRow* row_;
};

// --- what every action shares ---

class ReadyAction : public Component, public ITriggerHandler {
 public:
  explicit ReadyAction(const ActionRow& row) : row_(&row) {}
  bool destroyMeAfterwards = false;
  const ActionRow& row() const { return *row_; }

  void awake() override;
  void start() override;
  void onTriggerEnter(Collider&) override {
    if (row_->source == ActionSource::Proximity) act();
  }
  // The click members' answer to "OnMouseUpEvent".
  void OnMouseUpEvent() { act(); }

 protected:
  virtual void prepare() {}
  virtual void act() = 0;
  // With destroyMeAfterwards: the own object goes after `wait` seconds (0: at the end of this frame).
  void finish(float wait);
  void finish() { finish(row_->destroyWait); }
  // The audio source on the own object (by component name for CS, by type for the twins); null if none.
  AudioSourceComponent* ownAudio() const;
  // Looks up theAudio and readies it to play `clip` (stopping it first where the row says).
  void prepareAudio(const Asset<AudioClipAsset>& clip);
  Ref<AudioSourceComponent> theAudio;

  // What every member declares: the click members answer "OnMouseUpEvent".
  template <class M>
  static void describeAction(TypeBuilder<M>& t, const ActionRow& row) {
    if (row.source == ActionSource::Click) t.message("OnMouseUpEvent", &ReadyAction::OnMouseUpEvent);
  }

 private:
  void wire();  // proximity members make their box collider a trigger
  Routine destroyLater(float wait);
  const ActionRow* row_;
};

// --- the jobs ---

class ExitAction : public ReadyAction {
 public:
  using ReadyAction::ReadyAction;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickExitCS", .source = ActionSource::Click, .kit = ActionSet::CS},
      {.type = "ClickExit", .source = ActionSource::Click, .kit = ActionSet::Easy},
      {.type = "ProximityExitCS", .source = ActionSource::Proximity, .kit = ActionSet::CS},
      {.type = "EasyOnTriggerExit", .source = ActionSource::Proximity, .kit = ActionSet::Easy},
  }};
  static void describe(TypeBuilder<ExitAction>& t, const ActionRow& row) { describeAction(t, row); }

 protected:
  void act() override { engine().quit(); }
};

class HideAction : public ReadyAction {
 public:
  using ReadyAction::ReadyAction;
  ObjectRef objectToHide;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickHideObjectCS", .source = ActionSource::Click, .kit = ActionSet::CS, .destroyWait = 2},
      {.type = "ClickHideObject", .source = ActionSource::Click, .kit = ActionSet::Easy},
      {.type = "ProximityHideObjectCS", .source = ActionSource::Proximity, .kit = ActionSet::CS},
      {.type = "EasyOnTriggerHideObject", .source = ActionSource::Proximity, .kit = ActionSet::Easy},
  }};
  static void describe(TypeBuilder<HideAction>& t, const ActionRow& row) {
    describeAction(t, row);
    t.field("objectToHide", &HideAction::objectToHide).field("destroyMeAfterwards", &ReadyAction::destroyMeAfterwards);
  }

 protected:
  void act() override;
};

class LoadLevelAction : public ReadyAction {
 public:
  explicit LoadLevelAction(const ActionRow& row) : ReadyAction(row), sceneFileName(row.sceneFileName) {}
  std::string sceneFileName;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickLoadLevelCS", .source = ActionSource::Click, .kit = ActionSet::CS, .destroyWait = 2, .sceneFileName = "Level2"},
      {.type = "ClickLoadLevel", .source = ActionSource::Click, .kit = ActionSet::Easy, .sceneFileName = "Level2"},
      {.type = "ProximityLoadLevelCS", .source = ActionSource::Proximity, .kit = ActionSet::CS, .sceneFileName = "04_course_poursuite"},
      {.type = "EasyOnTriggerLoadLevel", .source = ActionSource::Proximity, .kit = ActionSet::Easy, .sceneFileName = "Level2"},
  }};
  static void describe(TypeBuilder<LoadLevelAction>& t, const ActionRow& row) {
    describeAction(t, row);
    t.field("sceneFileName", &LoadLevelAction::sceneFileName).field("destroyMeAfterwards", &ReadyAction::destroyMeAfterwards);
  }

 protected:
  void act() override;
};

// An address without a scheme gets "http://" in front, is stored so and logged; then it goes to the engine's
// opener, which hands it to the browser as one argument. Left empty, it is the build's "defaultWebsite".
class WebsiteAction : public ReadyAction {
 public:
  using ReadyAction::ReadyAction;
  std::string websiteURL;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickOpenWebsiteCS", .source = ActionSource::Click, .kit = ActionSet::CS, .destroyWait = 2},
      {.type = "ClickOpenWebsite", .source = ActionSource::Click, .kit = ActionSet::Easy},
      {.type = "ProximityOpenWebsiteCS", .source = ActionSource::Proximity, .kit = ActionSet::CS},
      {.type = "EasyOnTriggerOpenWebsite", .source = ActionSource::Proximity, .kit = ActionSet::Easy},
  }};
  static void describe(TypeBuilder<WebsiteAction>& t, const ActionRow& row) {
    describeAction(t, row);
    t.field("websiteURL", &WebsiteAction::websiteURL).field("destroyMeAfterwards", &ReadyAction::destroyMeAfterwards);
  }
  void awake() override;

 protected:
  void act() override;
};

// Plays the default clip of a legacy Animation; afterwards the own object goes when the clip has played.
class PlayAnimationAction : public ReadyAction {
 public:
  using ReadyAction::ReadyAction;
  Ref<Animation> animationToPlay;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickPlayAnimationCS", .source = ActionSource::Click, .kit = ActionSet::CS, .stopOnPrepare = true},
      {.type = "ClickPlayAnimation", .source = ActionSource::Click, .kit = ActionSet::Easy},
      {.type = "ProximityPlayAnimationCS", .source = ActionSource::Proximity, .kit = ActionSet::CS, .prepareOnCreate = true, .stopOnPrepare = true},
      {.type = "EasyOnTriggerPlayAnimation", .source = ActionSource::Proximity, .kit = ActionSet::Easy},
  }};
  static void describe(TypeBuilder<PlayAnimationAction>& t, const ActionRow& row) {
    describeAction(t, row);
    t.field("animationToPlay", &PlayAnimationAction::animationToPlay).field("destroyMeAfterwards", &ReadyAction::destroyMeAfterwards);
  }

 protected:
  void prepare() override;
  void act() override;
};

// Plays theAudio (readied with soundToPlay); afterwards the own object goes when the sound has played.
class PlaySoundAction : public ReadyAction {
 public:
  using ReadyAction::ReadyAction;
  Asset<AudioClipAsset> soundToPlay;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickPlaySoundCS", .source = ActionSource::Click, .kit = ActionSet::CS, .prepareOnCreate = true, .stopOnPrepare = true},
      {.type = "ClickPlaySound", .source = ActionSource::Click, .kit = ActionSet::Easy},
      {.type = "ProximityPlaySoundCS", .source = ActionSource::Proximity, .kit = ActionSet::CS},
      {.type = "EasyOnTriggerPlaySound", .source = ActionSource::Proximity, .kit = ActionSet::Easy},
  }};
  static void describe(TypeBuilder<PlaySoundAction>& t, const ActionRow& row) {
    describeAction(t, row);
    t.field("soundToPlay", &PlaySoundAction::soundToPlay).field("destroyMeAfterwards", &ReadyAction::destroyMeAfterwards);
  }

 protected:
  void prepare() override { prepareAudio(soundToPlay); }
  void act() override;
};

// Activates an object (hidden first where hideBeforeShow says).
class ShowAction : public ReadyAction {
 public:
  explicit ShowAction(const ActionRow& row) : ReadyAction(row), hideBeforeShow(row.hideBeforeShow) {}
  ObjectRef shown;
  bool hideBeforeShow;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickShowObjectCS", .source = ActionSource::Click, .kit = ActionSet::CS, .prepareOnCreate = true},
      {.type = "ClickShowObject", .source = ActionSource::Click, .kit = ActionSet::Easy, .hideBeforeShow = true, .shownField = "objectToHide"},
      {.type = "ProximityShowObjectCS", .source = ActionSource::Proximity, .kit = ActionSet::CS},
      {.type = "EasyOnTriggerShowObject", .source = ActionSource::Proximity, .kit = ActionSet::Easy, .hideBeforeShow = true},
  }};
  static void describe(TypeBuilder<ShowAction>& t, const ActionRow& row) {
    describeAction(t, row);
    t.field(row.shownField, &ShowAction::shown)
        .field("hideBeforeShow", &ShowAction::hideBeforeShow)
        .field("destroyMeAfterwards", &ReadyAction::destroyMeAfterwards);
  }

 protected:
  void prepare() override {
    if (hideBeforeShow) shown->setActive(false);
  }
  void act() override;
};

// The popup box, drawn with immediate-mode drawing while open and not closed with "Okay".
class PopupAction : public ReadyAction {
 public:
  using ReadyAction::ReadyAction;
  bool playSound = false;
  Asset<AudioClipAsset> soundToPlay;
  std::string GUITitle = "Title here";
  int height = 100;
  int width = 100;  // at least 10
  int positionX = 100;
  int positionY = 100;
  std::string textToShow = "Text to show here";
  Asset<Texture2D> imageToShow;
  bool inRange = false;      // open
  bool manualClose = false;  // closed by the player with "Okay"
  int textOffsetHeight = 0;  // a whole number of pixels for long texts (a float in the twins; always whole)

  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickPopupGUICS", .source = ActionSource::Click, .kit = ActionSet::CS, .stopOnPrepare = true},
      {.type = "ClickPopupGUI", .source = ActionSource::Click, .kit = ActionSet::Easy, .destroyWait = 2},
      {.type = "ProximityPopupGUICS", .source = ActionSource::Proximity, .kit = ActionSet::CS, .destroyWait = 2, .drawsBox = false},
      {.type = "EasyOnTriggerPopupGUI", .source = ActionSource::Proximity, .kit = ActionSet::Easy},
  }};
  static void describe(TypeBuilder<PopupAction>& t, const ActionRow& row) {
    describeAction(t, row);
    t.field("playSound", &PopupAction::playSound)
        .field("soundToPlay", &PopupAction::soundToPlay)
        .field("GUITitle", &PopupAction::GUITitle)
        .field("height", &PopupAction::height)
        .field("width", &PopupAction::width)
        .field("positionX", &PopupAction::positionX)
        .field("positionY", &PopupAction::positionY)
        .field("textToShow", &PopupAction::textToShow)
        .field("imageToShow", &PopupAction::imageToShow)
        .field("destroyMeAfterwards", &ReadyAction::destroyMeAfterwards);
  }
  void onTriggerStay(Collider&) override;
  void onTriggerExit(Collider&) override;
  void onGUI() override;

 protected:
  void prepare() override;
  void act() override;

 private:
  Routine openWhileStaying();
};

// Proximity members that switch one thing on in an object when something enters.
enum class SwitchOn { Object, Animator, BloodFilter, BoxCollider, Shake, Shake2 };
struct SwitchOnRow {
  ActionRow action;
  const char* field;     // the object's field
  SwitchOn onEntry;      // what the entry switches on
  SwitchOn withHide;     // what hideBeforeShow switches on at start (Object: nothing)
};

class SwitchOnAction : public ReadyAction {
 public:
  static constexpr std::array<SwitchOnRow, 5> kSwitchRows{{
      {{.type = "ProximityShowAnimatoR", .source = ActionSource::Proximity, .kit = ActionSet::CS}, "objectToAnim", SwitchOn::Object, SwitchOn::Animator},
      {{.type = "ProximityShowBloodCS", .source = ActionSource::Proximity, .kit = ActionSet::CS}, "objectToBlood", SwitchOn::BloodFilter, SwitchOn::Object},
      {{.type = "ProximityShowColliderCS", .source = ActionSource::Proximity, .kit = ActionSet::CS}, "objectToBlood", SwitchOn::BoxCollider, SwitchOn::BoxCollider},
      {{.type = "ProximityShowQuakeCS", .source = ActionSource::Proximity, .kit = ActionSet::CS}, "objectToBlood", SwitchOn::Shake, SwitchOn::Object},
      {{.type = "ProximityShowQuakeCS1", .source = ActionSource::Proximity, .kit = ActionSet::CS}, "objectToBlood", SwitchOn::Shake2, SwitchOn::Object},
  }};
  static constexpr std::array<ActionRow, 5> kRows{{kSwitchRows[0].action, kSwitchRows[1].action, kSwitchRows[2].action,
                                                   kSwitchRows[3].action, kSwitchRows[4].action}};
  explicit SwitchOnAction(const ActionRow& row);
  ObjectRef target;
  bool hideBeforeShow = false;
  static void describe(TypeBuilder<SwitchOnAction>& t, const ActionRow& row) {
    describeAction(t, row);
    t.field(switchRow(row).field, &SwitchOnAction::target)
        .field("hideBeforeShow", &SwitchOnAction::hideBeforeShow)
        .field("destroyMeAfterwards", &ReadyAction::destroyMeAfterwards);
  }

 protected:
  void prepare() override;
  void act() override;

 private:
  static const SwitchOnRow& switchRow(const ActionRow& row);
  void switchOn(SwitchOn what);
  const SwitchOnRow* switch_;
};

// Shows an on-screen panel made in the scene while something is in the volume.
class ProximityPopupLumoUI : public ReadyAction {
 public:
  static constexpr std::array<ActionRow, 1> kRows{{{.type = "ProximityPopupLumoUI", .source = ActionSource::Proximity, .kit = ActionSet::Easy}}};
  using ReadyAction::ReadyAction;
  ObjectRef popupToShow;
  bool playSound = false;
  Asset<AudioClipAsset> soundToPlay;
  int destroyDelay = 5;
  static void describe(TypeBuilder<ProximityPopupLumoUI>& t, const ActionRow& row) {
    describeAction(t, row);
    t.field("popupToShow", &ProximityPopupLumoUI::popupToShow)
        .field("playSound", &ProximityPopupLumoUI::playSound)
        .field("soundToPlay", &ProximityPopupLumoUI::soundToPlay)
        .field("destroyMeAfterwards", &ReadyAction::destroyMeAfterwards)
        .field("destroyDelay", &ProximityPopupLumoUI::destroyDelay);
  }
  void onTriggerStay(Collider&) override;
  void onTriggerExit(Collider&) override { popupToShow->setActive(false); }

 protected:
  void prepare() override { prepareAudio(soundToPlay); }
  void act() override;

 private:
  Routine destroyWhileStaying();
};

// The popup box's layout for the given fields, as drawn.
struct PopupLayout {
  int textOffsetHeight;
  int box[4], picture[4], text[4], button[4];  // x, y, width, height
};
PopupLayout popupLayout(int positionX, int positionY, int width, int height, const std::string& text, int previousOffset);

void registerActions(ComponentRegistry& registry);

}  // namespace somnia
