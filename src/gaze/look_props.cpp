#include "gaze/look_props.h"

#include "platform/render/mesh_filter.h"

namespace somnia {


void RaycastEmission::start() { mesh_ = &gameObject(); }

void RaycastEmission::update() {
  if (!renderer_) renderer_ = mesh_->getComponent<MeshRenderer>();
  if (!renderer_) throwMissing("MeshRenderer");
  const Asset<Material>& wanted = rayed ? raycasted_mat : normal_mat;
  // Only a change is written, so that the renderer's material is not replaced every frame.
  if (renderer_->materialCount() == 0 || renderer_->slot(0).get() != wanted.get()) renderer_->setSharedMaterial(wanted);
}

void LookAtGiven::update() {
  if (!lookObjective) return;
  Vec3 p = transform().position();
  Vec3 o = lookObjective->transform().position();
  transform().lookAt(2.0f * p - o, axis::up);
}

}  // namespace somnia
