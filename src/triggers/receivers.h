#pragma once
// Message receivers that show, hide or destroy objects on "active_action" / "Active_action", the trigger that
// plays a legacy clip and re-arms itself, and the object that rides on the main camera.
// (ACTIVE_ACTION_VELK, the gameplay-mode start's receiver, lives with the scene loaders.)
#include "platform/animation/components/animation_component.h"
#include "platform/animation/components/clip_assets.h"
#include "platform/core/registry.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics_events.h"

namespace somnia {

// On each "active_action": shows objectToShow, hides objectToHide, then destroys it.
class ACTION_LOOK_DESTROY_VELK : public Component {
 public:
  ObjectRef objectToShow;
  ObjectRef objectToHide;
  void active_action();
  static void describe(TypeBuilder<ACTION_LOOK_DESTROY_VELK>& t) {
    t.field("objectToShow", &ACTION_LOOK_DESTROY_VELK::objectToShow)
        .field("objectToHide", &ACTION_LOOK_DESTROY_VELK::objectToHide)
        .message("active_action", &ACTION_LOOK_DESTROY_VELK::active_action);
  }
};

// On each "Active_action" (capital A only): hides every object of objectsToHide, then shows objectsToShow.
class ACTION_HIDE_VELK : public Component {
 public:
  List<ObjectRef> objectsToHide;
  List<ObjectRef> objectsToShow;
  void Active_action();
  static void describe(TypeBuilder<ACTION_HIDE_VELK>& t) {
    t.field("objectsToHide", &ACTION_HIDE_VELK::objectsToHide)
        .field("objectsToShow", &ACTION_HIDE_VELK::objectsToShow)
        .message("Active_action", &ACTION_HIDE_VELK::Active_action);
  }
};

// Set off when `CharCollider` enters its volume: plays the clip named like AnimPlay (and shows ObjectEffect
// when ActivateObject is set); TimeToReset after the last entry, counted in fixed steps, it plays the clip
// named like AnimReset and hides ObjectEffect again.
class ActivateTrigger : public Component, public ITriggerHandler {
 public:
  Ref<Collider> CharCollider;
  bool ActivateObject = false;
  ObjectRef ObjectEffect;
  Ref<Animation> AnimatorEffect;
  Asset<AnimationClipAsset> AnimPlay;
  Asset<AnimationClipAsset> AnimReset;
  float TimeToReset = 0;
  float timer = 0;
  bool collide = false;

  void onTriggerEnter(Collider& other) override;
  void update() override;

  static void describe(TypeBuilder<ActivateTrigger>& t) {
    t.field("CharCollider", &ActivateTrigger::CharCollider)
        .field("ActivateObject", &ActivateTrigger::ActivateObject)
        .field("ObjectEffect", &ActivateTrigger::ObjectEffect)
        .field("AnimatorEffect", &ActivateTrigger::AnimatorEffect)
        .field("AnimPlay", &ActivateTrigger::AnimPlay)
        .field("AnimReset", &ActivateTrigger::AnimReset)
        .field("TimeToReset", &ActivateTrigger::TimeToReset);
  }

 private:
  void showEffect(bool shown);
};

// Every frame: keeps its object on the main camera (world position and rotation).
class CameraCutSequences : public Component {
 public:
  ObjectRef camGobject;
  void update() override;
  static void describe(TypeBuilder<CameraCutSequences>& t) { t.field("camGobject", &CameraCutSequences::camGobject); }
};

void registerReceivers(ComponentRegistry& registry);

}  // namespace somnia
