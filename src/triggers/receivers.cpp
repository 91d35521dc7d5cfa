/*
 * Reacts to scene messages, collider entries and frame updates by showing, hiding, destroying or
 * moving objects. The trigger splits its work in two: onTriggerEnter sets collide and zeroes
 * timer, and update counts while collide is set, then clears it after starting the reset clip.
 * Both go through showEffect, so the optional effect object follows the same on and off states.
 */
#include "triggers/receivers.h"

#include "platform/render/camera.h"
#include "triggers/show_hide.h"

namespace somnia {

void ACTION_LOOK_DESTROY_VELK::active_action() {
  objectToShow->setActive(true);
  objectToHide->setActive(false);
  objectToHide->destroy();
}

void ACTION_HIDE_VELK::Active_action() {
  // Hiding first means that an object in both lists ends up shown.
  hideAll(objectsToHide);
  showAll(objectsToShow);
}

void ActivateTrigger::onTriggerEnter(Collider& other) {
  // The entering object's first collider, which need not be the one that entered.
  if (other.gameObject().getComponent<Collider>() != CharCollider.get() || !CharCollider) return;
  AnimatorEffect->play(AnimPlay->name());
  // A new entry before the reset restarts the wait, while the log line is written for the first
  // one alone.
  timer = 0;
  if (!collide) {
    collide = true;
    engine().log().info("TrampActive", &gameObject());
  }
  showEffect(true);
}

void ActivateTrigger::update() {
  if (!collide) return;
  timer += engine().time().fixedDeltaTime;
  if (!(timer > TimeToReset)) return;
  AnimatorEffect->play(AnimReset->name());
  timer = 0;
  collide = false;
  showEffect(false);
}

void ActivateTrigger::showEffect(bool shown) {
  if (ActivateObject && ObjectEffect) ObjectEffect->setActive(shown);
}

void CameraCutSequences::update() {
  Camera* main = Camera::main(engine());
  if (!main) throw MissingReference("there is no main camera to follow");
  camGobject = &main->gameObject();
  transform().setPosition(main->transform().position());
  transform().setRotation(main->transform().rotation());
}

void registerReceivers(ComponentRegistry& registry) {
  registry.add<ACTION_LOOK_DESTROY_VELK>("ACTION_LOOK_DESTROY_VELK");
  registry.add<ACTION_HIDE_VELK>("ACTION_HIDE_VELK");
  registry.add<ActivateTrigger>("ActivateTrigger");
  registry.add<CameraCutSequences>("CameraCutSequences");
}

}  // namespace somnia
