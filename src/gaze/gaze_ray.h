#pragma once
// The gaze ray: on the reticle object (a child of the headset camera looking along the view), it casts a
// ray along its forward axis every frame, takes the gaze button it meets as its target, adds up how long
// the gaze rests there and drives the button's timer.
//
// Two kinds share this class: the plain ray, whose reticle is a sprite tinted while on a button, and the
// headset ray, which draws a ring that widens over the button's activation time (reticle_ring.h) and also
// finds gaze buttons that are child colliders of a rigid body.
#include <memory>

#include "gaze/gaze_button.h"
#include "gaze/reticle_ring.h"
#include "platform/core/registry.h"

namespace somnia {

class Renderer;
class SpriteRenderer;

// What sets one kind of gaze ray apart.
struct GazeRayKind {
  const char* type;
  GazeKind kind;                 // the gaze buttons it drives
  bool ringReticle;              // builds and drives the ring; colours the material's "_Color"
  bool findsBodyChildColliders;  // a button on a child collider of a rigid body counts as hit
};

// State every gaze ray of one kind shares for the life of the process.
struct GazeRayShared {
  Ref<GazeButton> button;        // the current target's button
  float reticleActiveTime = 1;   // activation time of the button most recently timed (ring kind)
};

class GazeRay : public Component {
 public:
  explicit GazeRay(const GazeRayKind& kind) : kind_(kind) {}

  // Parameters. rayLength is also changed at run time (a larger reach while the player body is off).
  Color colorOnHover = Color::white();
  float rayLength = 2;
  // The ring kind's parameters.
  int reticleSegments = 20;
  float reticleDownSpeed = 8;
  float kReticleGrowthAngle = 1.5f;

  // State: gaze time on the current target (zeroed by the button), and whether a button is hit this frame.
  float timeOnButton = 0;
  bool onButton = false;

  GazeKind kind() const { return kind_.kind; }
  const GazeRayKind& rayKind() const { return kind_; }
  static GazeRayShared& shared(GazeKind kind);

  GameObject* target() const { return target_.get(); }
  GameObject* currentGameObject() const { return current_.get(); }
  const ReticleRing& ring() const { return ring_; }

  void start() override;
  void update() override;

  static void describe(TypeBuilder<GazeRay>& t);

 protected:
  template <class T>
  static void describeRay(TypeBuilder<T>& t) {
    t.field("colorOnHover", &GazeRay::colorOnHover)
        .field("rayLength", &GazeRay::rayLength)
        .field("timeOnButton", &GazeRay::timeOnButton)
        .field("onButton", &GazeRay::onButton);
  }

 private:
  struct Hit {
    GameObject* object = nullptr;
    GazeButton* button = nullptr;
  };
  void buildRing();
  void updateRing();
  Hit castGaze() const;
  void setColor(const Color& c);
  void release();

  const GazeRayKind& kind_;
  bool usingSprites_ = false;
  Color defaultColor_ = Color::white();
  Ref<SpriteRenderer> sprite_;
  Ref<Renderer> renderer_;
  ObjectRef current_;
  ObjectRef target_;
  bool holding_ = false;  // a target was taken (it may have been destroyed since)
  ReticleRing ring_;
};

// The headset kind: the same ray, with the ring's parameters open to scene files.
class HeadsetGazeRay : public GazeRay {
 public:
  HeadsetGazeRay();
  static void describe(TypeBuilder<HeadsetGazeRay>& t) {
    describeRay(t);
    t.field("reticleSegments", &GazeRay::reticleSegments)
        .field("reticleDownSpeed", &GazeRay::reticleDownSpeed)
        .field("kReticleGrowthAngle", &GazeRay::kReticleGrowthAngle);
  }
};

// The plain and the headset gaze ray.
void registerGazeRays(ComponentRegistry& registry);

}  // namespace somnia
