/*
 * Runs a gaze button from the calls a gaze ray makes. start() collects the sprite, tooltip and
 * fill bar once, then hides the tooltip and bar. ActivateTimer gets the gaze time so far, shows it
 * as a fraction of the threshold and, once that is reached, resets the visuals and starts
 * activation(). That routine sends the message, flips isActivated and sets canActivate again after
 * a cool-down. isActivated selects the threshold and the message, while canActivate blocks the
 * timer between firings.
 */
#include "gaze/gaze_button.h"

#include "gaze/gaze_ray.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"

namespace somnia {

namespace {

// Each button keeps a reference to its kind, not a copy, so these entries must live as long as the
// buttons do.
const GazeButtonKind kButtonKinds[] = {
    {"QRV_ZapperAction", GazeKind::Plain, false, true},
    {"QRV_ZapperAction_Grvr", GazeKind::Headset, true, false},
};


// Looks one level down only and returns the first match, so a bar nested deeper is not found.
GameObject* directChild(const GameObject& o, std::string_view name) {
  for (auto& c : o.children())
    if (c->name() == name) return c.get();
  return nullptr;
}

bool usable(const GameObject* bar) { return bar && bar->activeInHierarchy(); }

}  // namespace

void GazeButton::describe(TypeBuilder<GazeButton>& t) {
  t.field("changeColorOnHover", &GazeButton::changeColorOnHover)
      .field("changeColorOnActivate", &GazeButton::changeColorOnActivate)
      .field("newColorOnHover", &GazeButton::newColorOnHover)
      .field("rotateObjectWithCamera", &GazeButton::rotateObjectWithCamera)
      .field("rotateTooltipAndTimerOnHover", &GazeButton::rotateTooltipAndTimerOnHover)
      .field("tooltipGameObject", &GazeButton::tooltipGameObject)
      .field("ReplacementSprite", &GazeButton::ReplacementSprite)
      .field("oneTimeUse", &GazeButton::oneTimeUse)
      .field("resetOnActivate", &GazeButton::resetOnActivate)
      .field("timeToActivate", &GazeButton::timeToActivate)
      .field("timeToDeactivate", &GazeButton::timeToDeactivate)
      .field("waitTime", &GazeButton::waitTime)
      .field("CallFunctionOnActivate", &GazeButton::CallFunctionOnActivate)
      .field("GameObjectToActivate", &GazeButton::GameObjectToActivate)
      .field("CallFunctionOnDeactivate", &GazeButton::CallFunctionOnDeactivate)
      .field("GameObjectToDeactivate", &GazeButton::GameObjectToDeactivate)
      .field("debugSendMessage", &GazeButton::debugSendMessage)
      .field("canActivate", &GazeButton::canActivate)
      .field("isActivated", &GazeButton::isActivated)
      .field("originalColor", &GazeButton::originalColor);
}

// Filters by kind, so an object can carry a button of each kind, and skips a button already due
// for destruction, so a ray cannot take it as its target.
GazeButton* GazeButton::on(const GameObject& object, GazeKind kind) {
  for (auto& c : object.components())
    if (auto* b = dynamic_cast<GazeButton*>(c.get()); b && b->kind() == kind && !b->destroyRequested())
      return b;
  return nullptr;
}

void GazeButton::start() {
  GameObject& self = gameObject();
  // The camera is looked up only if one of these options is set by now. Otherwise camera_ stays
  // null and update() does nothing, even if an option is switched on later.
  if (rotateObjectWithCamera || rotateTooltipAndTimerOnHover) {
    camera_ = self.scene().findWithTag("MainCamera");  // look-ups see active objects only
    if (!camera_)
      engine().log().warning("NO CAMERA WAS FOUND ON YOUR SCENE. DID YOU FORGET TO ADD A PLAYER PREFAB?", &self);
  }
  // The gaze ray finds buttons by a physics raycast, so without a collider this one could never be
  // hit.
  if (!self.getComponent<Collider>()) {
    self.addComponent<BoxCollider>();
    engine().log().warning(self.name() + ": Did not detect Physics Collider. Adding box collider for you.", &self);
  }
  sprite_ = self.getComponent<SpriteRenderer>();
  usingSprites_ = bool(sprite_);
  if (usingSprites_) {
    // Kept so that activation() can undo ReplacementSprite when the button returns to its inactive
    // state.
    defaultSprite_ = sprite_->sprite;
    originalColor = sprite_->color;
  }
  findFillBar();
  tooltipOnHover_ = bool(tooltipGameObject);
  if (tooltipOnHover_) tooltipGameObject->setActive(false);
  // Both flags are described fields, yet they are overwritten here: the button starts ready and
  // not activated whatever value was loaded.
  canActivate = true;
  isActivated = false;
  if (tinting()) originalColor = sprite_->color;
}

void GazeButton::findFillBar() {
  const GameObject& self = gameObject();
  GameObject* bar = directChild(self, "HorizontalFillBar");
  // The menu bar is tried only when no child has the first name. An inactive HorizontalFillBar
  // therefore still keeps HorizontalFillBarForMenu from being considered, and the search moves on
  // to the vertical bar.
  if (!bar) bar = directChild(self, "HorizontalFillBarForMenu");
  BarKind found = BarKind::None;
  if (usable(bar)) {
    found = BarKind::Linear;
  } else if (bar = directChild(self, "VerticalFillBar"); usable(bar)) {
    found = BarKind::Linear;
  } else if (bar = directChild(self, "CircularFill"); usable(bar)) {
    found = BarKind::Circular;
  }
  if (found == BarKind::None) {
    // Only the display is dropped: ActivateTimer still waits for the full threshold before it
    // fires.
    requireTimer_ = false;
    return;
  }
  barKind_ = found;
  bar_ = bar;
  fill_ = directChild(*bar, "fill");
  // A circular bar on a kind that does not use it as a timer is still recorded and hidden below,
  // but ActivateTimer never shows it.
  requireTimer_ = found == BarKind::Linear || kind_.circularBarShowsTime;
  if (!fill_) {
    engine().log().warning(self.name() + ": the fill bar " + bar->name() +
                               " has no child named \"fill\", so it cannot show the progress.",
                           &self);
  } else if (found == BarKind::Linear) {
    fill_->transform().setLocalScale({0, 1, 1});
  } else {
    fillRenderer_ = fill_->getComponent<Renderer>();
    if (fillRenderer_)
      fillRenderer_->material().setFloat("_Cutoff", 0);
    else
      engine().log().warning(self.name() + ": the fill of " + bar->name() +
                                 " has no renderer, so it cannot show the progress.",
                             &self);
  }
  // Hidden until ActivateTimer shows it. Since the search accepts active bars only, running it
  // again now would pass over this one.
  bar->setActive(false);
}

// A linear fill is scaled along x by f, while a circular one gets the complement as its cutoff: f
// = 0.25 gives scale 0.25 or cutoff 0.75. A hidden bar is ignored, so it must be activated first.
void GazeButton::showFraction(float f) {
  if (!bar_ || !bar_->activeInHierarchy() || !fill_) return;
  if (barKind_ == BarKind::Linear)
    fill_->transform().setLocalScale({f, 1, 1});
  else if (fillRenderer_)
    fillRenderer_->material().setFloat("_Cutoff", 1 - f);
}

void GazeButton::ActivateTimer(GazeRay& zap, float time) {
  // The headset ray divides its ring's growth speed by this value, so 2 s gives half the speed of
  // 1 s. It reads the value before calling here, so a new time counts from its next step.
  if (kind_.reportsActivationTime) GazeRay::shared(GazeKind::Headset).reticleActiveTime = timeToActivate;
  if (changeColorOnHover && usingSprites_) sprite_->color = newColorOnHover;
  if (!canActivate) return;
  if (requireTimer_ && bar_) bar_->setActive(true);
  if (tooltipOnHover_ && tooltipGameObject) tooltipGameObject->setActive(true);
  // With timeToActivate = 2, a gaze time of 0.5 shows a quarter of the bar, and the button fires
  // at the first step that reaches 2.
  const float threshold = isActivated ? timeToDeactivate : timeToActivate;
  // A threshold of 0 (or less) fires at once; showing it full keeps NaN and infinity out of the fill's scale.
  if (requireTimer_) showFraction(threshold > 0 ? time / threshold : 1.0f);
  if (time >= threshold) {
    ++fires_;
    engine().log().debug("Gaze button fired: " + gameObject().path(), &gameObject());
    // Must run before activation() flips isActivated, which decides the tint chosen there.
    resetBar(zap);
    // Cleared before the routine starts, because activation() can set it back to true on its early
    // exit and a later clear would undo that.
    canActivate = false;
    startRoutine(activation(), "Activate");
  }
}

// Zeroing the ray's time discards partial progress: leaving after 0.9 s of 1 s means starting from
// 0 again. A button that is activated and has changeColorOnActivate keeps the hover colour as its
// mark.
void GazeButton::resetBar(GazeRay& zap) {
  if (tinting()) sprite_->color = isActivated && changeColorOnActivate ? newColorOnHover : originalColor;
  if (tooltipOnHover_ && tooltipGameObject) tooltipGameObject->setActive(false);
  if (bar_) bar_->setActive(false);
  zap.timeOnButton = 0;
}

Routine GazeButton::activation() {
  GameObject& self = gameObject();
  Log& log = engine().log();
  const Receiver receiver = debugSendMessage ? Receiver::Required : Receiver::NotRequired;
  if (!isActivated) {
    if (!CallFunctionOnActivate.empty() && GameObjectToActivate) {
      GameObjectToActivate->send(CallFunctionOnActivate, {}, receiver);
      // Reached only after the function was sent; a one-time button with no function or target
      // keeps its layer.
      if (oneTimeUse) self.setLayer(Physics::kIgnoreRaycastLayer);
    } else if (!CallFunctionOnActivate.empty()) {
      log.warning("You have entered a function to call on " + self.name() +
                      " but forgot to set the game object that the function resides. Drag your game object with the "
                      "correct function into the Game Object to Activate slot.",
                  &self);
    } else {
      log.warning("This object, " + self.name() +
                      ", does not have a function or game object attached to it and therefore will do nothing. "
                      "Consider adding a function call and game object.",
                  &self);
    }
  } else if (!CallFunctionOnDeactivate.empty() && !oneTimeUse && !resetOnActivate) {
    if (GameObjectToDeactivate) {
      GameObjectToDeactivate->send(CallFunctionOnDeactivate, {}, receiver);
    } else if (!CallFunctionOnActivate.empty()) {
      // With no deactivation target set, the activation target receives the deactivation function,
      // so one object can serve both.
      if (GameObjectToActivate) GameObjectToActivate->send(CallFunctionOnDeactivate, {}, receiver);
    } else {
      log.warning("This object, " + self.name() +
                      ", is Active, but you forgot to set the game object that the function resides. Drag your game "
                      "object with the correct function into the Game Object to Deactivate slot.",
                  &self);
    }
  }
  // Read after the call: the function may itself have reset this button (a menu resetting its group).
  if (isActivated || resetOnActivate) {
    // A toggle ends its first firing activated and its second not. With resetOnActivate it ends
    // inactive each time, so the next firing takes the activation branch again.
    isActivated = false;
    if (tinting()) sprite_->color = originalColor;
  } else {
    isActivated = true;
    if (usingSprites_ && changeColorOnActivate) sprite_->color = newColorOnHover;
  }
  if (usingSprites_ && ReplacementSprite && isActivated)
    sprite_->sprite = ReplacementSprite;
  else if (usingSprites_ && defaultSprite_ && !isActivated)
    sprite_->sprite = defaultSprite_;
  // A push button whose function hid its own menu would never see its cool-down end (deactivation stops
  // the routine), so it is ready again at once.
  if (resetOnActivate && !self.activeInHierarchy()) {
    canActivate = true;
    co_return;
  }
  co_await wait(waitTime);
  canActivate = true;
}

// Replaces the yaw and keeps pitch and roll: angles (10, 20, 0) with a camera yaw of 90 become
// (10, 90, 0). Needs a non-null camera_, which update() checks.
void GazeButton::followCameraYaw(Transform& t) const {
  const Vec3 own = t.eulerAngles();
  t.setEulerAngles({own.x, camera_->transform().eulerAngles().y, own.z});
}

void GazeButton::update() {
  if (!camera_) return;
  if (rotateObjectWithCamera) {
    // Turning the whole object carries its child bar along, so the separate turns below are not
    // needed.
    followCameraYaw(transform());
  } else if (rotateTooltipAndTimerOnHover) {
    if (tooltipOnHover_ && tooltipGameObject) followCameraYaw(tooltipGameObject->transform());
    if (requireTimer_ && bar_) followCameraYaw(bar_->transform());
  }
}

void registerGazeButtons(ComponentRegistry& registry) {
  registry.addFamily<GazeButton>(kButtonKinds, [](const GazeButtonKind& k) { return std::make_unique<GazeButton>(k); });
}

}  // namespace somnia
