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
#include <utility>

#include "platform/animation/components/animation_component.h"
#include "platform/audio/components/audio_source_component.h"
#include "platform/core/registry.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics_events.h"
#include "platform/render/texture.h"
#include "platform/ui/mouse_handler.h"

namespace somnia {

enum class Source { Click, Proximity };
// CS: the set whose names end in CS, which finds its audio source and box collider by component name;
// Easy: the twins (ClickX, EasyOnTriggerX), which find them by type.
enum class Kit { CS, Easy };

// Everything that tells one member of a job from another.
struct ActionRow {
  const char* type;
  Source source;
  Kit kit;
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
  Kit kit;
};
inline constexpr std::array<ClickSensorRow, 2> kClickSensorRows{{
    {"ClickSensorCS", "ClickSensorTransmitCS", Kit::CS},
    {"ClickSensor", "ClickSensorTransmit", Kit::Easy},
}};
struct ClickTransmitterRow {
  const char* type;
  Kit kit;
};
inline constexpr std::array<ClickTransmitterRow, 2> kClickTransmitterRows{{
    {"ClickSensorTransmitCS", Kit::CS},
    {"ClickSensorTransmit", Kit::Easy},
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
  Kit kit() const { return row_->kit; }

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

class Action : public Component, public ITriggerHandler {
 public:
  explicit Action(const ActionRow& row) : row_(&row) {}
  bool destroyMeAfterwards = false;
  const ActionRow& row() const { return *row_; }

  void awake() override;
  void start() override;
  void onTriggerEnter(Collider&) override {
    if (row_->source == Source::Proximity) act();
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

  template <class M>
  static void declareCommon(TypeBuilder<M>& t, const ActionRow& row) {
    if (row.source == Source::Click) t.message("OnMouseUpEvent", &Action::OnMouseUpEvent);
  }

 private:
  void wire();  // proximity members make their box collider a trigger
  Routine destroyLater(float wait);
  const ActionRow* row_;
};

// The registered type of one row of a job's table, so that each member declares only its own fields.
template <class Job, size_t Row>
class ActionMember final : public Job {
 public:
  ActionMember() : Job(Job::kRows[Row]) {}
  static void describe(TypeBuilder<ActionMember>& t) {
    Action::declareCommon(t, Job::kRows[Row]);
    Job::declare(t, Job::kRows[Row]);
  }
};

// --- the jobs ---

class ExitAction : public Action {
 public:
  using Action::Action;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickExitCS", .source = Source::Click, .kit = Kit::CS},
      {.type = "ClickExit", .source = Source::Click, .kit = Kit::Easy},
      {.type = "ProximityExitCS", .source = Source::Proximity, .kit = Kit::CS},
      {.type = "EasyOnTriggerExit", .source = Source::Proximity, .kit = Kit::Easy},
  }};
  template <class M>
  static void declare(TypeBuilder<M>&, const ActionRow&) {}

 protected:
  void act() override { engine().quit(); }
};

class HideAction : public Action {
 public:
  using Action::Action;
  ObjectRef objectToHide;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickHideObjectCS", .source = Source::Click, .kit = Kit::CS, .destroyWait = 2},
      {.type = "ClickHideObject", .source = Source::Click, .kit = Kit::Easy},
      {.type = "ProximityHideObjectCS", .source = Source::Proximity, .kit = Kit::CS},
      {.type = "EasyOnTriggerHideObject", .source = Source::Proximity, .kit = Kit::Easy},
  }};
  template <class M>
  static void declare(TypeBuilder<M>& t, const ActionRow&) {
    t.field("objectToHide", &HideAction::objectToHide).field("destroyMeAfterwards", &Action::destroyMeAfterwards);
  }

 protected:
  void act() override;
};

class LoadLevelAction : public Action {
 public:
  explicit LoadLevelAction(const ActionRow& row) : Action(row), sceneFileName(row.sceneFileName) {}
  std::string sceneFileName;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickLoadLevelCS", .source = Source::Click, .kit = Kit::CS, .destroyWait = 2, .sceneFileName = "Level2"},
      {.type = "ClickLoadLevel", .source = Source::Click, .kit = Kit::Easy, .sceneFileName = "Level2"},
      {.type = "ProximityLoadLevelCS", .source = Source::Proximity, .kit = Kit::CS, .sceneFileName = "04_course_poursuite"},
      {.type = "EasyOnTriggerLoadLevel", .source = Source::Proximity, .kit = Kit::Easy, .sceneFileName = "Level2"},
  }};
  template <class M>
  static void declare(TypeBuilder<M>& t, const ActionRow&) {
    t.field("sceneFileName", &LoadLevelAction::sceneFileName).field("destroyMeAfterwards", &Action::destroyMeAfterwards);
  }

 protected:
  void act() override;
};

// An address without a scheme gets "http://" in front, is stored so and logged; then it goes to the engine's
// opener, which hands it to the browser as one argument. Left empty, it is the build's "defaultWebsite".
class WebsiteAction : public Action {
 public:
  using Action::Action;
  std::string websiteURL;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickOpenWebsiteCS", .source = Source::Click, .kit = Kit::CS, .destroyWait = 2},
      {.type = "ClickOpenWebsite", .source = Source::Click, .kit = Kit::Easy},
      {.type = "ProximityOpenWebsiteCS", .source = Source::Proximity, .kit = Kit::CS},
      {.type = "EasyOnTriggerOpenWebsite", .source = Source::Proximity, .kit = Kit::Easy},
  }};
  template <class M>
  static void declare(TypeBuilder<M>& t, const ActionRow&) {
    t.field("websiteURL", &WebsiteAction::websiteURL).field("destroyMeAfterwards", &Action::destroyMeAfterwards);
  }
  void awake() override;

 protected:
  void act() override;
};

// Plays the default clip of a legacy Animation; afterwards the own object goes when the clip has played.
class PlayAnimationAction : public Action {
 public:
  using Action::Action;
  Ref<Animation> animationToPlay;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickPlayAnimationCS", .source = Source::Click, .kit = Kit::CS, .stopOnPrepare = true},
      {.type = "ClickPlayAnimation", .source = Source::Click, .kit = Kit::Easy},
      {.type = "ProximityPlayAnimationCS", .source = Source::Proximity, .kit = Kit::CS, .prepareOnCreate = true, .stopOnPrepare = true},
      {.type = "EasyOnTriggerPlayAnimation", .source = Source::Proximity, .kit = Kit::Easy},
  }};
  template <class M>
  static void declare(TypeBuilder<M>& t, const ActionRow&) {
    t.field("animationToPlay", &PlayAnimationAction::animationToPlay).field("destroyMeAfterwards", &Action::destroyMeAfterwards);
  }

 protected:
  void prepare() override;
  void act() override;
};

// Plays theAudio (readied with soundToPlay); afterwards the own object goes when the sound has played.
class PlaySoundAction : public Action {
 public:
  using Action::Action;
  Asset<AudioClipAsset> soundToPlay;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickPlaySoundCS", .source = Source::Click, .kit = Kit::CS, .prepareOnCreate = true, .stopOnPrepare = true},
      {.type = "ClickPlaySound", .source = Source::Click, .kit = Kit::Easy},
      {.type = "ProximityPlaySoundCS", .source = Source::Proximity, .kit = Kit::CS},
      {.type = "EasyOnTriggerPlaySound", .source = Source::Proximity, .kit = Kit::Easy},
  }};
  template <class M>
  static void declare(TypeBuilder<M>& t, const ActionRow&) {
    t.field("soundToPlay", &PlaySoundAction::soundToPlay).field("destroyMeAfterwards", &Action::destroyMeAfterwards);
  }

 protected:
  void prepare() override { prepareAudio(soundToPlay); }
  void act() override;
};

// Activates an object (hidden first where hideBeforeShow says).
class ShowAction : public Action {
 public:
  explicit ShowAction(const ActionRow& row) : Action(row), hideBeforeShow(row.hideBeforeShow) {}
  ObjectRef shown;
  bool hideBeforeShow;
  static constexpr std::array<ActionRow, 4> kRows{{
      {.type = "ClickShowObjectCS", .source = Source::Click, .kit = Kit::CS, .prepareOnCreate = true},
      {.type = "ClickShowObject", .source = Source::Click, .kit = Kit::Easy, .hideBeforeShow = true, .shownField = "objectToHide"},
      {.type = "ProximityShowObjectCS", .source = Source::Proximity, .kit = Kit::CS},
      {.type = "EasyOnTriggerShowObject", .source = Source::Proximity, .kit = Kit::Easy, .hideBeforeShow = true},
  }};
  template <class M>
  static void declare(TypeBuilder<M>& t, const ActionRow& row) {
    t.field(row.shownField, &ShowAction::shown)
        .field("hideBeforeShow", &ShowAction::hideBeforeShow)
        .field("destroyMeAfterwards", &Action::destroyMeAfterwards);
  }

 protected:
  void prepare() override {
    if (hideBeforeShow) shown->setActive(false);
  }
  void act() override;
};

// The popup box, drawn with immediate-mode drawing while open and not closed with "Okay".
class PopupAction : public Action {
 public:
  using Action::Action;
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
      {.type = "ClickPopupGUICS", .source = Source::Click, .kit = Kit::CS, .stopOnPrepare = true},
      {.type = "ClickPopupGUI", .source = Source::Click, .kit = Kit::Easy, .destroyWait = 2},
      {.type = "ProximityPopupGUICS", .source = Source::Proximity, .kit = Kit::CS, .destroyWait = 2, .drawsBox = false},
      {.type = "EasyOnTriggerPopupGUI", .source = Source::Proximity, .kit = Kit::Easy},
  }};
  template <class M>
  static void declare(TypeBuilder<M>& t, const ActionRow&) {
    t.field("playSound", &PopupAction::playSound)
        .field("soundToPlay", &PopupAction::soundToPlay)
        .field("GUITitle", &PopupAction::GUITitle)
        .field("height", &PopupAction::height)
        .field("width", &PopupAction::width)
        .field("positionX", &PopupAction::positionX)
        .field("positionY", &PopupAction::positionY)
        .field("textToShow", &PopupAction::textToShow)
        .field("imageToShow", &PopupAction::imageToShow)
        .field("destroyMeAfterwards", &Action::destroyMeAfterwards);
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

class SwitchOnAction : public Action {
 public:
  static constexpr std::array<SwitchOnRow, 5> kSwitchRows{{
      {{.type = "ProximityShowAnimatoR", .source = Source::Proximity, .kit = Kit::CS}, "objectToAnim", SwitchOn::Object, SwitchOn::Animator},
      {{.type = "ProximityShowBloodCS", .source = Source::Proximity, .kit = Kit::CS}, "objectToBlood", SwitchOn::BloodFilter, SwitchOn::Object},
      {{.type = "ProximityShowColliderCS", .source = Source::Proximity, .kit = Kit::CS}, "objectToBlood", SwitchOn::BoxCollider, SwitchOn::BoxCollider},
      {{.type = "ProximityShowQuakeCS", .source = Source::Proximity, .kit = Kit::CS}, "objectToBlood", SwitchOn::Shake, SwitchOn::Object},
      {{.type = "ProximityShowQuakeCS1", .source = Source::Proximity, .kit = Kit::CS}, "objectToBlood", SwitchOn::Shake2, SwitchOn::Object},
  }};
  static constexpr std::array<ActionRow, 5> kRows{{kSwitchRows[0].action, kSwitchRows[1].action, kSwitchRows[2].action,
                                                   kSwitchRows[3].action, kSwitchRows[4].action}};
  explicit SwitchOnAction(const ActionRow& row);
  ObjectRef target;
  bool hideBeforeShow = false;
  template <class M>
  static void declare(TypeBuilder<M>& t, const ActionRow& row) {
    t.field(switchRow(row).field, &SwitchOnAction::target)
        .field("hideBeforeShow", &SwitchOnAction::hideBeforeShow)
        .field("destroyMeAfterwards", &Action::destroyMeAfterwards);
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
class ProximityPopupLumoUI : public Action {
 public:
  static constexpr std::array<ActionRow, 1> kRows{{{.type = "ProximityPopupLumoUI", .source = Source::Proximity, .kit = Kit::Easy}}};
  using Action::Action;
  ObjectRef popupToShow;
  bool playSound = false;
  Asset<AudioClipAsset> soundToPlay;
  int destroyDelay = 5;
  template <class M>
  static void declare(TypeBuilder<M>& t, const ActionRow&) {
    t.field("popupToShow", &ProximityPopupLumoUI::popupToShow)
        .field("playSound", &ProximityPopupLumoUI::playSound)
        .field("soundToPlay", &ProximityPopupLumoUI::soundToPlay)
        .field("destroyMeAfterwards", &Action::destroyMeAfterwards)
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
