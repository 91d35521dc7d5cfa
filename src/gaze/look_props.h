#pragma once
// Props of the look interactions: the marker of objects the first-person interaction ray may rest on, the
// material swap it drives, and an object that keeps its back to a target.
#include "platform/core/registry.h"
#include "platform/render/material.h"

namespace somnia {

class MeshRenderer;

// Marks an object that the interaction ray (interaction_ray.h) considers.
class InteractObject : public Component {
 public:
  static void describe(TypeBuilder<InteractObject>&) {}
};

// Shows `raycasted_mat` on the object's mesh renderer while `rayed` is set, `normal_mat` otherwise.
class RaycastEmission : public Component {
 public:
  bool rayed = false;  // written by the interaction ray
  Asset<Material> normal_mat;
  Asset<Material> raycasted_mat;

  void start() override;
  void update() override;

  static void describe(TypeBuilder<RaycastEmission>& t) {
    t.field("rayed", &RaycastEmission::rayed)
        .field("normal_mat", &RaycastEmission::normal_mat)
        .field("raycasted_mat", &RaycastEmission::raycasted_mat);
  }

 private:
  ObjectRef mesh_;
  Ref<MeshRenderer> renderer_;
};

// Turns its object every frame so that its forward axis points straight away from `lookObjective`.
class LookAtGiven : public Component {
 public:
  ObjectRef lookObjective;

  void update() override;

  static void describe(TypeBuilder<LookAtGiven>& t) { t.field("lookObjective", &LookAtGiven::lookObjective); }
};

}  // namespace somnia
