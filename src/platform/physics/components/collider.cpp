/*
 * Gives scene colliders their counterpart in the physics world and keeps the two matched. Entering
 * the world builds a shape from the fields, picks the rigid body above and creates the world
 * collider; syncWorld later compares shape, pose, trigger flag and layer with the remembered
 * values and sends over what differs. The box, sphere, capsule and mesh types plug into this
 * shared path by supplying the shape and the change test. A collider whose shape cannot be built
 * or is refused holds no world id and is watched until its shape changes.
 */
#include "platform/physics/components/collider.h"

#include <numbers>

#include "platform/physics/components/physics_module.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/render/renderer.h"

namespace somnia {

using physics_detail::WorldPose;

// ---- Collider -----------------------------------------------------------------------------------

Rigidbody* Collider::attachedRigidbody() const {
  // In the world, body_ is the body the collider was created with or last moved to, null for
  // static geometry. The hierarchy is searched only while the collider is out of it.
  if (id_) return body_;
  return gameObject().getComponentInParent<Rigidbody>();
}

void Collider::onEnable() { PhysicsModule::of(engine()).add(*this); }

void Collider::onDisable() {
  if (module_) module_->remove(*this);
}

void Collider::reportProblem(const std::string& what) const {
  // Only the last text is kept, so a failure repeated at each retry is logged once, while a
  // different text in between lets it be logged again.
  if (what == lastProblem_) return;
  lastProblem_ = what;
  engine().log().error(typeName() + " on \"" + gameObject().path() + "\": " + what, &gameObject());
}

void Collider::watchMe(PhysicsModule& m) { m.watch(*this); }

void Collider::enterWorld(PhysicsModule& m) {
  // Remembered before the attempt, so a refused shape is not built again until shapeChanged sees a
  // difference.
  rememberShape();
  createInWorld(m);
}

void Collider::createInWorld(PhysicsModule& m) {
  physics::ColliderShape shape;
  if (!currentShape(shape)) {
    watchMe(m);  // tried again when its shape changes
    return;
  }
  WorldPose pose = objectPose();
  Rigidbody* body = nullptr;
  // A body without a world id cannot be joined yet. The collider then starts out static, and a
  // later syncWorld with reattach set can hand it over.
  if (Rigidbody* above = m.bodyAbove(gameObject()); above && above->id_) {
    if (canBelongToBody())
      body = above;
    else
      reportProblem("is static level geometry and does not move with the Rigidbody on \"" +
                    above->gameObject().path() + "\"");
  }
  physics::ColliderDesc d;
  d.shape = std::move(shape);
  d.pose = framePose(pose);
  d.trigger = isTrigger;
  d.layer = layer();
  d.owner = static_cast<Collider*>(this);
  d.body = body ? body->id_ : physics::BodyId{};
  try {
    id_ = m.world().createCollider(d);
  } catch (const physics::PhysicsError& e) {
    reportProblem(e.what());
    watchMe(m);
    return;
  }
  body_ = body;
  seenPose_ = pose;
  seenTrigger_ = isTrigger;
  seenLayer_ = d.layer;
  m.mapCollider(id_, *this);
}

void Collider::leaveWorld(PhysicsModule& m) {
  if (!id_) return;
  // The id is cleared ahead of the calls below, so inWorld already answers false during them,
  // while body_ stays set until colliderLeft returns.
  physics::ColliderId id = id_;
  id_ = {};
  m.world().destroyCollider(id);
  m.colliderLeft(*this, id);  // the exits still reach the body's object
  body_ = nullptr;
}

void Collider::forgetWorld() {
  id_ = {};
  body_ = nullptr;
}

void Collider::syncWorld(PhysicsModule& m, bool reattach) {
  if (!id_) {
    // Out of the world because its shape could not be built: try again once the shape changes.
    if (shapeChanged()) enterWorld(m);
    return;
  }
  physics::PhysicsWorld& w = m.world();
  bool reshaped = shapeChanged();
  if (reshaped) {
    // Remembered even if no shape can be built from the new values; the world then keeps the old
    // shape until the next change.
    rememberShape();
    physics::ColliderShape shape;
    if (currentShape(shape)) w.setColliderShape(id_, shape);
  }
  WorldPose pose = objectPose();
  // A new shape resends the pose even if the object stood still, because the frame can depend on
  // the shape: a capsule's direction turns it.
  if (reshaped || !(pose == seenPose_)) {
    seenPose_ = pose;
    w.setColliderPose(id_, framePose(pose));
  }
  if (isTrigger != seenTrigger_) {
    seenTrigger_ = isTrigger;
    w.setTrigger(id_, isTrigger);
  }
  if (int l = layer(); l != seenLayer_) {
    seenLayer_ = l;
    w.setLayer(id_, l);
  }
  if (reattach) {
    Rigidbody* body = nullptr;
    if (Rigidbody* above = m.bodyAbove(gameObject()); above && above->id_) {
      if (canBelongToBody())
        body = above;
      else
        reportProblem("is static level geometry and does not move with the Rigidbody on \"" +
                      above->gameObject().path() + "\"");
    }
    if (body != body_) {
      w.setColliderBody(id_, body ? body->id_ : physics::BodyId{});
      body_ = body;
    }
  }
}

// ---- BoxCollider --------------------------------------------------------------------------------

void BoxCollider::awake() {
  // Only an untouched box is fitted. Values changed by code differ from the defaults, and
  // sizeGiven_ covers a scene file that writes the defaults themselves.
  if (sizeGiven_ || center != Vec3(0.0f) || size != Vec3(1.0f)) return;
  if (auto* renderer = gameObject().getComponent<Renderer>()) {
    Bounds b = renderer->localBounds();
    if (b.extents != Vec3(0.0f)) {
      center = b.center;
      size = b.size();
    }
  }
}

bool BoxCollider::currentShape(physics::ColliderShape& out) const {
  out = physics::BoxShape{center, size};
  return true;
}

Bounds BoxCollider::bounds() const { return physics_detail::worldBox(objectPose(), center, size); }

void BoxCollider::addNavGeometry(physics::NavGeometry& g) const {
  g.addBox(center, size, physics_detail::toPose(objectPose()));
}


// ---- SphereCollider -----------------------------------------------------------------------------

bool SphereCollider::currentShape(physics::ColliderShape& out) const {
  out = physics::SphereShape{center, radius};
  return true;
}

Bounds SphereCollider::bounds() const {
  WorldPose p = objectPose();
  Vec3 s = glm::abs(p.scale);
  // The largest scale axis sets the radius, so the sphere stays round: radius 0.5 under scale (1,
  // -3, 2) gives 1.5. The centre offset is still scaled axis by axis.
  float r = std::abs(radius) * std::max({s.x, s.y, s.z});
  return {p.position + p.rotation * (center * p.scale), Vec3(r)};
}


// ---- CapsuleCollider ----------------------------------------------------------------------------

namespace {

// The capsule is built along y; these turn y onto x or z, and say how the scale's axes follow.
Quat directionTurn(CapsuleCollider::Direction d) {
  switch (d) {
    // The negative quarter turn about z takes +y to +x; the positive one about x takes +y to +z.
    case CapsuleCollider::Direction::X: return glm::angleAxis(glm::radians(-90.0f), Vec3(0, 0, 1));
    case CapsuleCollider::Direction::Z: return glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0));
    case CapsuleCollider::Direction::Y: break;
  }
  return Quat(1, 0, 0, 0);
}

// Returns the scale along the turned frame's own axes. For X, an object scale of (2, 3, 4) becomes
// (3, 2, 4), because the capsule's y lies along the object's x.
Vec3 turnedScale(CapsuleCollider::Direction d, Vec3 s) {
  switch (d) {
    case CapsuleCollider::Direction::X: return {s.y, s.x, s.z};
    case CapsuleCollider::Direction::Z: return {s.x, s.z, s.y};
    case CapsuleCollider::Direction::Y: break;
  }
  return s;
}

}  // namespace

bool CapsuleCollider::currentShape(physics::ColliderShape& out) const {
  // The centre is given in the object's axes but the frame is already turned, so the turn is
  // undone here: with direction X, (1, 0, 0) is stored as (0, 1, 0).
  out = physics::CapsuleShape{glm::inverse(directionTurn(direction)) * center, radius, height};
  return true;
}

bool CapsuleCollider::shapeChanged() const {
  return center != builtCenter_ || radius != builtRadius_ || height != builtHeight_ || direction != builtDirection_;
}

void CapsuleCollider::rememberShape() {
  builtCenter_ = center;
  builtRadius_ = radius;
  builtHeight_ = height;
  builtDirection_ = direction;
}

physics::Pose CapsuleCollider::framePose(const WorldPose& object) const {
  return {object.position, glm::normalize(object.rotation * directionTurn(direction)),
          turnedScale(direction, object.scale)};
}

Bounds CapsuleCollider::bounds() const {
  physics::Pose frame = framePose(objectPose());
  Vec3 s = glm::abs(frame.scale);
  float r = std::abs(radius) * std::max(s.x, s.z);
  float half = std::max(std::abs(height) * s.y, 2.0f * r) * 0.5f;
  Vec3 local = glm::inverse(directionTurn(direction)) * center;
  // The scale is already in the sizes and the offset passed below, so the pose carries a unit
  // scale to keep it from counting twice.
  WorldPose unscaled{frame.position, frame.rotation, Vec3(1.0f)};
  return physics_detail::worldBox(unscaled, local * frame.scale, Vec3(2 * r, 2 * half, 2 * r));
}


// ---- MeshCollider -------------------------------------------------------------------------------

const std::shared_ptr<Mesh>& MeshCollider::meshInUse() const {
  // The function returns a reference, so the empty case needs a pointer that outlives the call.
  static const std::shared_ptr<Mesh> none;
  if (mesh.mesh) return mesh.mesh;
  if (auto* filter = gameObject().getComponent<MeshFilter>()) return filter->meshRef().mesh;
  return none;
}

Mesh* MeshCollider::sharedMesh() const { return meshInUse().get(); }

bool MeshCollider::currentShape(physics::ColliderShape& out) const {
  const std::shared_ptr<Mesh>& m = meshInUse();
  if (!m) {
    reportProblem("has no mesh: give it one, or a MeshFilter with a mesh on its object");
    return false;
  }
  std::vector<int> triangles = m->triangles();
  if (triangles.empty()) {
    reportProblem("its mesh \"" + m->name() + "\" has no triangles");
    return false;
  }
  physics::MeshShape shape;
  shape.vertices = m->vertices();
  shape.indices.assign(triangles.begin(), triangles.end());
  out = std::move(shape);
  return true;
}

bool MeshCollider::shapeChanged() const {
  const std::shared_ptr<Mesh>& m = meshInUse();
  // The pointer comparison catches a swapped mesh, the version one edited in place.
  return m != builtMesh_ || (m && m->version() != builtVersion_);
}

void MeshCollider::rememberShape() {
  builtMesh_ = meshInUse();
  builtVersion_ = builtMesh_ ? builtMesh_->version() : 0;
}

Bounds MeshCollider::bounds() const {
  WorldPose p = objectPose();
  Mesh* m = sharedMesh();
  if (!m) return {p.position, Vec3(0.0f)};
  const Bounds& local = m->bounds();
  return physics_detail::worldBox(p, local.center, local.size());
}

// Reads the mesh and pose as they stand now, not as last sent to the world, and adds nothing when
// there is no mesh.
void MeshCollider::addNavGeometry(physics::NavGeometry& g) const {
  Mesh* m = sharedMesh();
  if (!m) return;
  std::vector<int> triangles = m->triangles();
  std::vector<std::uint32_t> indices(triangles.begin(), triangles.end());
  g.addMesh(m->vertices(), indices, physics_detail::toPose(objectPose()));
}


}  // namespace somnia
