#pragma once
// Gaze buttons: resting the gaze on one fills its bar, and when the bar is full the button sends its
// function, a named message without argument, to its target object. Toggle, push-button and one-time
// behaviours, a cool-down after every activation, a tooltip, a tint and a replacement sprite.
//
// Two kinds share this class: the plain button driven by the sprite reticle's gaze ray, and the headset
// button driven by the ring reticle's ray (see gaze_ray.h), which tells that ray its activation time and
// leaves circular progress to the ring.
#include <string>

#include "platform/core/registry.h"
#include "platform/render/texture.h"

namespace somnia {

class GazeRay;
class Renderer;
class SpriteRenderer;

enum class GazeKind { Plain, Headset };

// What sets one kind of gaze button apart.
struct GazeButtonKind {
  const char* type;
  GazeKind kind;
  bool reportsActivationTime;  // each timer step stores timeToActivate for the ring reticle
  bool circularBarShowsTime;   // a "CircularFill" child serves as the timer
};

class GazeButton : public Component {
 public:
  explicit GazeButton(const GazeButtonKind& kind) : kind_(kind) {}

  // Parameters.
  bool changeColorOnHover = false;
  bool changeColorOnActivate = false;
  Color newColorOnHover{0, 0, 0, 0};
  bool rotateObjectWithCamera = false;
  bool rotateTooltipAndTimerOnHover = false;
  ObjectRef tooltipGameObject;
  Asset<Sprite> ReplacementSprite;
  bool oneTimeUse = false;
  bool resetOnActivate = false;
  float timeToActivate = 1;
  float timeToDeactivate = 1;
  float waitTime = 3;
  std::string CallFunctionOnActivate;
  ObjectRef GameObjectToActivate;
  std::string CallFunctionOnDeactivate;
  ObjectRef GameObjectToDeactivate;
  bool debugSendMessage = false;

  // State other components read and write (a menu resets a group of toggles with canActivate = true and
  // isActivated = false).
  bool canActivate = true;
  bool isActivated = false;
  Color originalColor = Color::white();

  // Called by the gaze ray: one step of the gaze timer while the gaze rests here and canActivate holds,
  // with the gaze time accumulated on this button so far.
  void ActivateTimer(GazeRay& zap, float time);
  // The gaze has left (or the button fired): untint, hide tooltip and bar, zero the ray's gaze time.
  void resetBar(GazeRay& zap);

  GazeKind kind() const { return kind_.kind; }
  const GazeButtonKind& buttonKind() const { return kind_; }
  // The first gaze button of `kind` on `object`, enabled or not.
  static GazeButton* on(const GameObject& object, GazeKind kind);
  // How many times gaze buttons of any kind have fired in this process (the confirm sound follows it).
  static unsigned long fireCount() { return fires_; }

  enum class BarKind { None, Linear, Circular };
  BarKind barKind() const { return barKind_; }
  bool requiresTimer() const { return requireTimer_; }
  GameObject* bar() const { return bar_.get(); }

  void start() override;
  void update() override;

  static void describe(TypeBuilder<GazeButton>& t);

 private:
  void findFillBar();
  void showFraction(float f);
  bool tinting() const { return usingSprites_ && (changeColorOnHover || changeColorOnActivate); }
  void followCameraYaw(Transform& t) const;
  Routine activation();

  static inline unsigned long fires_ = 0;
  const GazeButtonKind& kind_;
  bool usingSprites_ = false;
  bool tooltipOnHover_ = false;
  bool requireTimer_ = false;
  BarKind barKind_ = BarKind::None;
  ObjectRef bar_;
  ObjectRef fill_;
  Ref<Renderer> fillRenderer_;
  Ref<SpriteRenderer> sprite_;
  Asset<Sprite> defaultSprite_;
  ObjectRef camera_;
};

// The gaze-button family, one type per headset variant.
void registerGazeButtons(ComponentRegistry& registry);

}  // namespace somnia
