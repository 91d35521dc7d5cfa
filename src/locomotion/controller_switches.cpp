/*
 * Switches the demo player's movement on and off, spins the player on request and teleports it.
 * setupCC() finds the player, its walk button, its controller and the gaze ray and keeps them in
 * one shared state, which enablePlayer() and disablePlayer() use, so a setup has to succeed before
 * either is called. The charController demo picks its own player in start() and works through
 * messages, while the teleport ends by calling enablePlayer().
 */
#include "locomotion/controller_switches.h"

#include <array>
#include <string>

#include "gaze/gaze_ray.h"
#include "platform/physics/components/character_controller.h"

namespace somnia {

namespace {

constexpr const char* kNonVRPlayer = "NON VR PLAYER";
constexpr std::array<const char*, 3> kHeadsetPlayers = {"Player for VR", "VR Player for Durovis Dive",
                                                        "VR Player for Google Cardboard"};

bool isHeadsetPlayer(const std::string& name) {
  for (const char* n : kHeadsetPlayers)
    if (name == n) return true;
  return false;
}

GazeRay* firstGazeRay(const Scene& scene) {
  // The type name is checked as well, so a GazeRay that reports another name is passed over.
  for (GazeRay* ray : scene.findObjectsOfType<GazeRay>())
    if (ray->typeName() == "QRV_Zapper") return ray;
  return nullptr;
}

bool activeInHierarchy(const ObjectRef& object) { return object->activeInHierarchy(); }

}  // namespace

QRV_ToggleCharacterController::Shared& QRV_ToggleCharacterController::shared() {
  // One state serves all toggles, so what one of them sets up is what another enables or disables.
  static Shared state;
  return state;
}

void QRV_ToggleCharacterController::setupCC() {
  if (doOnce_ >= 1) return;
  engine().log().info("Character Controller has been successfully setup. You are free to move about the demo.",
                      &gameObject());
  Scene& scene = engine().scene();
  Shared& s = shared();
  GameObject* player = scene.find(kNonVRPlayer);
  // The non-VR player wins if it is found; otherwise the headset names are tried in their listed
  // order.
  if (!player)
    for (const char* name : kHeadsetPlayers)
      if ((player = scene.find(name))) break;
  if (!player) {
    engine().log().error(
        "No Active Player Found on this Scene. Please activate one of the Players (NON VR PLAYER or Player for VR)",
        &gameObject());
    return;
  }
  s.player = player;
  s.walkButton = scene.find(player->name() + "/UI ELEMENTS/walkBtn");
  if (auto* controller = player->getComponent<CharacterController>()) s.controller = controller;
  GazeRay* ray = firstGazeRay(scene);
  if (!ray) throw MissingReference("the scene has no QRV_Zapper");
  s.gazeRay = ray;
  // enablePlayer() restores this length, so it has to be read before disablePlayer() replaces it.
  s.savedRayLength = ray->rayLength;
  // Counted only at the very end, so a call that found no player or no ray can be repeated.
  ++doOnce_;
}

void QRV_ToggleCharacterController::enablePlayer() {
  engine().log().info("ENABLING PLAYER CONTROLLER", &gameObject());
  isEnabled = true;
  Shared& s = shared();
  s.controller->setEnabled(true);
  s.walkButton->setActive(true);
  s.gazeRay->rayLength = s.savedRayLength;
}

void QRV_ToggleCharacterController::disablePlayer() {
  engine().log().info("DISABLING PLAYER CONTROLLER", &gameObject());
  isEnabled = false;
  Shared& s = shared();
  s.controller->setEnabled(false);
  s.walkButton->setActive(false);
  s.gazeRay->rayLength = rayLengthWhenPlayerDisabled;
}

void QRV_charControllerDemo::start() {
  if (nonVRPlayer && nonVRPlayer->activeInHierarchy()) {
    player_ = nonVRPlayer;
    return;
  }
  for (const ObjectRef* candidate : {&VRPlayer, &DiveVRPlayer, &CardboardVRPlayer})
    if (*candidate && (*candidate)->activeInHierarchy()) {
      player_ = *candidate;
      return;
    }
  engine().log().warning("NO ACTIVE PLAYER. Character Controller demo will not function.", &gameObject());
}

void QRV_charControllerDemo::jumpAndSpin() {
  shouldRotate = true;
  // The demonstration players' controllers take the sender by its object's path.
  const MessageArg sender(gameObject().path());
  const bool vrActive = activeInHierarchy(VRPlayer);
  const bool nonVRActive = activeInHierarchy(nonVRPlayer);
  // Messages go out only when exactly one of the two is active, and only if it is still the player
  // chosen in start().
  if (vrActive && !nonVRActive) {
    if (VRPlayer->name() == player_->name()) {
      player_->send("jumpAndSpin", sender, Receiver::Required);
      // Pairs with "enableC", which fixedUpdate() sends to headset players once the spin is over.
      player_->send("disableC", {}, Receiver::Required);
    }
  } else if (nonVRActive && !vrActive) {
    if (player_->name() == nonVRPlayer->name()) player_->send("jumpAndSpin", sender, Receiver::Required);
  }
}

void QRV_charControllerDemo::fixedUpdate() {
  if (!shouldRotate) return;
  const float dt = engine().time().deltaTime;
  Transform& body = player_->transform();
  const Vec3 e = body.eulerAngles();
  body.setEulerAngles({e.x, e.y + dt * 200, e.z});
  // The counter runs at 180 per second and the body at 200 degrees per second. With dt = 0.02 a
  // step adds 3.6 and 4, so a spin lasts about a second and turns the body by about 200 degrees.
  spinCount_ += dt * 180;
  if (spinCount_ >= 180) {
    shouldRotate = false;
    spinCount_ = 0;
    if (isHeadsetPlayer(player_->name())) player_->send("enableC", {}, Receiver::Required);
  }
}

void demoTeleport::teleport() {
  Player->transform().setPosition(newPos->transform().position());
  auto* toggle = ReferenceToToggleCharController->getComponent<QRV_ToggleCharacterController>();
  // The player has already been moved when this throws, and the menu stays open.
  if (!toggle) throw MissingReference("\"" + ReferenceToToggleCharController->path() + "\" has no QRV_ToggleCharacterController");
  toggle->enablePlayer();
  menuToClose->setActive(false);
}

}  // namespace somnia
