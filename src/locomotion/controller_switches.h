#pragma once
// The character-controller components of the interaction kit's demonstration scenes. Their player objects
// are found by fixed names: "NON VR PLAYER", "Player for VR", "VR Player for Durovis Dive" and
// "VR Player for Google Cardboard".
//
//   QRV_ToggleCharacterController  setupCC() finds the player, its controller, its walk button and the gaze
//                                  ray (class-wide, so later scenes' instances share them until they set up);
//                                  enablePlayer() / disablePlayer() switch them, the gaze reach shrinking
//                                  to `rayLengthWhenPlayerDisabled` meanwhile
//   QRV_charControllerDemo         jumpAndSpin(): asks the chosen player to jump and spins it about 200 degrees
//   demoTeleport                   teleport(): puts `Player` at `newPos`, enables the player, closes a menu
#include "platform/core/registry.h"

namespace somnia {

class CharacterController;
class GazeRay;

class QRV_ToggleCharacterController : public Component {
 public:
  float rayLengthWhenPlayerDisabled = 5;
  bool isEnabled = true;

  void setupCC();
  void enablePlayer();
  void disablePlayer();
  int setups() const { return doOnce_; }

  static void describe(TypeBuilder<QRV_ToggleCharacterController>& t) {
    t.field("rayLengthWhenPlayerDisabled", &QRV_ToggleCharacterController::rayLengthWhenPlayerDisabled)
        .field("isEnabled", &QRV_ToggleCharacterController::isEnabled)
        .message("setupCC", &QRV_ToggleCharacterController::setupCC)
        .message("enablePlayer", &QRV_ToggleCharacterController::enablePlayer)
        .message("disablePlayer", &QRV_ToggleCharacterController::disablePlayer);
  }

  // Class-wide, for the life of the process.
  struct Shared {
    ObjectRef player;
    Ref<CharacterController> controller;
    ObjectRef walkButton;
    Ref<GazeRay> gazeRay;
    float savedRayLength = 0;
  };
  static Shared& shared();

 private:
  int doOnce_ = 0;
};

class QRV_charControllerDemo : public Component {
 public:
  ObjectRef VRPlayer;
  ObjectRef DiveVRPlayer;
  ObjectRef CardboardVRPlayer;
  ObjectRef nonVRPlayer;
  bool shouldRotate = false;

  GameObject* chosenPlayer() const { return player_.get(); }

  void start() override;
  void fixedUpdate() override;
  void jumpAndSpin();

  static void describe(TypeBuilder<QRV_charControllerDemo>& t) {
    t.field("VRPlayer", &QRV_charControllerDemo::VRPlayer)
        .field("DiveVRPlayer", &QRV_charControllerDemo::DiveVRPlayer)
        .field("CardboardVRPlayer", &QRV_charControllerDemo::CardboardVRPlayer)
        .field("nonVRPlayer", &QRV_charControllerDemo::nonVRPlayer)
        .field("shouldRotate", &QRV_charControllerDemo::shouldRotate)
        .message("jumpAndSpin", &QRV_charControllerDemo::jumpAndSpin);
  }

 private:
  ObjectRef player_;
  float spinCount_ = 0;
};

class demoTeleport : public Component {
 public:
  ObjectRef newPos;
  ObjectRef Player;
  ObjectRef ReferenceToToggleCharController;
  ObjectRef menuToClose;

  void teleport();

  static void describe(TypeBuilder<demoTeleport>& t) {
    t.field("newPos", &demoTeleport::newPos)
        .field("Player", &demoTeleport::Player)
        .field("ReferenceToToggleCharController", &demoTeleport::ReferenceToToggleCharController)
        .field("menuToClose", &demoTeleport::menuToClose)
        .message("teleport", &demoTeleport::teleport);
  }
};

}  // namespace somnia
