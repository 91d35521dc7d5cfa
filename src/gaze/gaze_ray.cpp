#include "gaze/gaze_ray.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/components/physics.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/sprite_renderer.h"

namespace somnia {

namespace {

const GazeRayKind kPlainRay{"QRV_Zapper", GazeKind::Plain, false, false};
const GazeRayKind kHeadsetRay{"QRV_Zapper_Grvr", GazeKind::Headset, true, true};


// Growth rate of the ring for a button that takes 1 s to activate.
constexpr float kRingGrowthSpeed = 1.0f;

}  // namespace

HeadsetGazeRay::HeadsetGazeRay() : GazeRay(kHeadsetRay) {}

void GazeRay::describe(TypeBuilder<GazeRay>& t) { describeRay(t); }

GazeRayShared& GazeRay::shared(GazeKind kind) {
  static GazeRayShared plain, headset;
  return kind == GazeKind::Headset ? headset : plain;
}

void GazeRay::start() {
  timeOnButton = 0;
  onButton = false;
  if (kind_.ringReticle) {
    buildRing();
    renderer_ = gameObject().getComponent<Renderer>();
    if (auto* r = gameObject().getComponent<MeshRenderer>()) {
      usingSprites_ = true;
      defaultColor_ = r->material().getColor("_Color");
    }
  } else {
    sprite_ = gameObject().getComponent<SpriteRenderer>();
    usingSprites_ = bool(sprite_);
    if (usingSprites_) defaultColor_ = sprite_->color;
  }
  release();
}

void GazeRay::buildRing() {
  if (reticleSegments < kMinReticleSegments || reticleSegments > kMaxReticleSegments) {
    const int used = std::clamp(reticleSegments, kMinReticleSegments, kMaxReticleSegments);
    engine().log().error(gameObject().name() + ": reticleSegments must be between " +
                             std::to_string(kMinReticleSegments) + " and " + std::to_string(kMaxReticleSegments) +
                             ", got " + std::to_string(reticleSegments) + "; using " + std::to_string(used) + ".",
                         &gameObject());
    reticleSegments = used;
  }
  ReticleMesh built = buildReticleMesh(reticleSegments);
  auto mesh = std::make_shared<Mesh>("reticle");
  mesh->setVertices(std::move(built.vertices));
  mesh->setTriangles(std::move(built.indices));
  mesh->recalculateBounds();
  mesh->optimize();
  // An object has one mesh filter; a reticle that already carries one gets the ring in it.
  MeshFilter* filter = gameObject().getComponent<MeshFilter>();
  if (!filter) filter = &gameObject().addComponent<MeshFilter>();
  filter->setMesh(std::move(mesh));
}

void GazeRay::updateRing() {
  ring_.update(engine().time().deltaTime);
  if (!renderer_) return;
  Material& m = renderer_->material();
  m.setFloat("_InnerDiameter", ring_.innerDiameter());
  m.setFloat("_OuterDiameter", ring_.outerDiameter());
  m.setFloat("_DistanceInMeters", ring_.distance());
}

void GazeRay::setColor(const Color& c) {
  if (!usingSprites_) return;
  if (kind_.ringReticle) {
    if (renderer_) renderer_->material().setColor("_Color", c);
  } else if (sprite_) {
    sprite_->color = c;
  }
}

GazeRay::Hit GazeRay::castGaze() const {
  // Not a ray (NaN, zero or negative reach): nothing is hit. An infinite reach is allowed.
  if (!(rayLength > 0)) return {};
  const Transform& t = transform();
  const auto hit = Physics::raycast(engine(), t.position(), t.forward(), rayLength);
  if (!hit) return {};
  if (GazeButton* b = GazeButton::on(hit->gameObject(), kind_.kind)) return {&hit->gameObject(), b};
  // The same ray again, read for the collider's own object: a button on a child collider of a moving body.
  if (kind_.findsBodyChildColliders && hit->rigidbody)
    if (GazeButton* b = GazeButton::on(hit->colliderObject(), kind_.kind)) return {&hit->colliderObject(), b};
  return {};
}

void GazeRay::release() {
  target_ = nullptr;
  holding_ = false;
}

void GazeRay::update() {
  if (kind_.ringReticle) updateRing();
  GazeRayShared& classWide = shared(kind_.kind);
  const Hit hit = castGaze();
  if (hit.button) {
    onButton = true;
    current_ = hit.object;
    // A target destroyed or hidden since it was taken could never fire again (a hidden one could not even
    // start its cool-down): it is let go as if the gaze had left it, and the button hit now is taken.
    GazeButton* button = holding_ && target_ && target_->activeInHierarchy() ? GazeButton::on(*target_, kind_.kind) : nullptr;
    if (holding_ && !button) {
      if (GazeButton* gone = target_ ? GazeButton::on(*target_, kind_.kind) : nullptr) gone->resetBar(*this);
      timeOnButton = 0;
      release();
    }
    if (!holding_) {
      target_ = hit.object;
      holding_ = true;
      button = hit.button;
    }
    classWide.button = button;
    if (kind_.ringReticle) ring_.growTowards(kReticleGrowthAngle, kRingGrowthSpeed / classWide.reticleActiveTime);
    if (button->canActivate) setColor(colorOnHover);
    if (button->canActivate) {
      timeOnButton += engine().time().deltaTime;
      button->ActivateTimer(*this, timeOnButton);
    } else {
      if (kind_.ringReticle)
        ring_.shrinkToRest(reticleDownSpeed);
      else
        setColor(defaultColor_);
      onButton = false;
      release();
    }
    return;
  }
  if (kind_.ringReticle) setColor(defaultColor_);
  if (holding_) {
    onButton = false;
    if (!kind_.ringReticle) setColor(defaultColor_);
    if (classWide.button) classWide.button->resetBar(*this);
    timeOnButton = 0;
    current_ = nullptr;
    release();
  }
  if (kind_.ringReticle) ring_.shrinkToRest(reticleDownSpeed);
}

void registerGazeRays(ComponentRegistry& registry) {
  registry.add<GazeRay>(kPlainRay.type, [] { return std::make_unique<GazeRay>(kPlainRay); });
  registry.add<HeadsetGazeRay>(kHeadsetRay.type, [] { return std::make_unique<HeadsetGazeRay>(); });
}

}  // namespace somnia
