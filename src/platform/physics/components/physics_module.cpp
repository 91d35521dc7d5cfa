/*
 * Keeps the registered components and the physics and navigation worlds in step. Components join
 * and leave through add and remove, and sync carries their transforms and parameters into the
 * world before a step or a query. fixedStep syncs, steps, writes body poses back and then delivers
 * contact events, while beforeRender moves agents and tweens. The flags stale_ and everything_ and
 * the list watched_ decide how much a sync looks at; slots_ and contacts_ let event delivery cope
 * with handlers that remove colliders. When a scene ends, resetWorld drops all of this and starts
 * with fresh worlds.
 */
#include "platform/physics/components/physics_module.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/components/collider.h"
#include "platform/physics/components/nav_mesh.h"
#include "platform/physics/components/physics_events.h"
#include "platform/physics/components/rigidbody.h"

namespace somnia {

using physics::ContactKind;

PhysicsModule::PhysicsModule(Engine& engine)
    : engine_(engine), world_(std::make_unique<physics::PhysicsWorld>()),
      navigation_(std::make_unique<physics::Navigation>()) {}

PhysicsModule::~PhysicsModule() = default;

PhysicsModule& PhysicsModule::of(Engine& engine) {
  if (auto* m = engine.module<PhysicsModule>()) return *m;
  throw EngineFailure("the physics module is not installed in this engine");
}

// The item keeps its own index in slot_, so unenrol can find it without a search. The list does
// not own it.
template <class T>
void PhysicsModule::enrol(std::vector<T*>& list, T& item) {
  item.slot_ = list.size();
  list.push_back(&item);
}

// The last item fills the gap, which takes constant time but changes the order: removing A from
// [A, B, C] leaves [C, B], with C's slot_ now 0. The item must be in the list; the remove methods
// make sure of that by testing module_ first.
template <class T>
void PhysicsModule::unenrol(std::vector<T*>& list, T& item) {
  T* last = list.back();
  list[item.slot_] = last;
  last->slot_ = item.slot_;
  list.pop_back();
}

// Components of a scene being torn down stay out: the world they would join is already gone.
bool PhysicsModule::accepts(const Component& c) const { return &c.gameObject().scene() != endingScene_; }

void PhysicsModule::report(const Component& c, const std::exception& e) const {
  engine_.log().error(c.typeName() + " on \"" + c.gameObject().path() + "\": " + e.what(), &c.gameObject());
}

// ---- registration -------------------------------------------------------------------------------

void PhysicsModule::add(Collider& c) {
  // Adding a registered collider again does nothing, so it cannot end up with two slots.
  if (c.module_ || !accepts(c)) return;
  enrol(colliders_, c);
  c.module_ = this;
  // A reference into the map, null for a new object. The collider becomes the head of a chain
  // through nextOnObject_ that links the colliders of one object.
  Collider*& first = collidersOn_[&c.gameObject()];
  c.nextOnObject_ = first;
  first = &c;
  watch(c);  // whoever added it may set its parameters next
  if (c.followsMeshes()) meshColliders_.push_back(&c);
  stale_ = true;  // whoever added it may set its parameters next
  try {
    // A collider that fails here stays registered and watched, so later syncs look at it again.
    c.enterWorld(*this);
  } catch (const std::exception& e) {
    c.reportProblem(e.what());
  }
}

void PhysicsModule::remove(Collider& c) {
  if (c.module_ != this) return;
  unenrol(colliders_, c);
  c.module_ = nullptr;
  if (auto it = collidersOn_.find(&c.gameObject()); it != collidersOn_.end()) {
    // link points at the pointer that leads to the collider, so the head of the chain and a later
    // entry are unlinked in the same way.
    Collider** link = &it->second;
    while (*link && *link != &c) link = &(*link)->nextOnObject_;
    if (*link) *link = c.nextOnObject_;
    if (!it->second) collidersOn_.erase(it);
  }
  c.nextOnObject_ = nullptr;
  unwatch(c);
  if (c.followsMeshes()) std::erase(meshColliders_, &c);
  // Comes last because exit events are delivered at once when a collider leaves, and their
  // handlers must find the lists already settled.
  c.leaveWorld(*this);
}

void PhysicsModule::add(Rigidbody& b) {
  if (b.module_ || !accepts(b)) return;
  enrol(bodies_, b);
  b.module_ = this;
  // emplace keeps an existing entry, so with two bodies on one object the first stays in charge.
  bodyByObject_.emplace(&b.gameObject(), &b);
  try {
    b.enterWorld(*this);
  } catch (const std::exception& e) {
    report(b, e);
  }
  bodiesChanged();
}

void PhysicsModule::remove(Rigidbody& b) {
  if (b.module_ != this) return;
  unenrol(bodies_, b);
  b.module_ = nullptr;
  if (auto it = bodyByObject_.find(&b.gameObject()); it != bodyByObject_.end() && it->second == &b) {
    bodyByObject_.erase(it);
    // Another body on the same object takes over, if there is one.
    for (Rigidbody* other : bodies_)
      if (&other->gameObject() == &b.gameObject()) bodyByObject_.emplace(&other->gameObject(), other);
  }
  if (b.id_) world_->destroyBody(b.id_);  // its colliders stay, as static colliders, until the next sync
  b.id_ = {};
  // The body may be destroyed after this, so no collider may keep pointing at it.
  for (Collider* c : colliders_)
    if (c->body_ == &b) c->body_ = nullptr;
  bodiesChanged();
}

void PhysicsModule::add(NavMeshAgent& a) {
  if (a.module_ || !accepts(a)) return;
  enrol(agents_, a);
  a.module_ = this;
  try {
    a.enterNavigation(*this);
  } catch (const std::exception& e) {
    report(a, e);
  }
}

void PhysicsModule::remove(NavMeshAgent& a) {
  if (a.module_ != this) return;
  unenrol(agents_, a);
  a.module_ = nullptr;
  if (a.id_) navigation_->removeAgent(a.id_);
  a.id_ = {};
}

void PhysicsModule::add(NavMeshSurface& s) {
  if (s.module_ || !accepts(s)) return;
  enrol(surfaces_, s);
  s.module_ = this;
  // Only notes that a mesh is owed. navigation() builds it at the next use, so several surfaces
  // added together cost one build.
  navigationWanted_ = true;
}

void PhysicsModule::remove(NavMeshSurface& s) {
  if (s.module_ != this) return;
  unenrol(surfaces_, s);
  s.module_ = nullptr;
}

void PhysicsModule::mapCollider(physics::ColliderId id, Collider& c) {
  if (id.index >= slots_.size()) slots_.resize(id.index + 1);
  slots_[id.index] = {id.generation, &c};
}

// The generation tells a reused slot from its earlier holder: an id with index 3 and generation 1
// finds nothing once slot 3 holds generation 2. Callers must expect null.
Collider* PhysicsModule::colliderOf(physics::ColliderId id) const {
  if (id.index >= slots_.size() || slots_[id.index].generation != id.generation) return nullptr;
  return slots_[id.index].collider;
}

// The search starts at the object itself and climbs, so the nearest body wins.
Rigidbody* PhysicsModule::bodyAbove(const GameObject& object) const {
  if (bodyByObject_.empty()) return nullptr;
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto it = bodyByObject_.find(o); it != bodyByObject_.end()) return it->second;
  return nullptr;
}

// ---- the world ----------------------------------------------------------------------------------

void PhysicsModule::setGravity(Vec3 g) {
  // The world comes first: should it throw, gravity_ keeps the earlier value, which resetWorld
  // hands to the next world.
  world_->setGravity(g);
  gravity_ = g;
}

// Syncs only when something may have changed, and then with the narrower pass. A new parameter
// value on a collider that is neither watched nor moved can therefore wait until the next full
// pass.
void PhysicsModule::prepareQueries() {
  if (stale_ || everything_ || !watched_.empty() || Mesh::editCount() != meshEdits_ ||
      (engine_.hasScene() && !engine_.scene().movedObjects().empty()))
    sync(Parameters::Watched);
}

void PhysicsModule::syncNow() { sync(Parameters::All); }

void PhysicsModule::syncEverything() {
  everything_ = true;
  sync(Parameters::All);
}

// Failures are caught per collider, so one bad shape does not keep the others from being synced.
void PhysicsModule::syncCollider(Collider& c, bool reattach) {
  try {
    c.syncWorld(*this, reattach);
  } catch (const std::exception& e) {
    c.reportProblem(e.what());
  }
}

// A moved object carries its children along, so the whole active subtree is synced, whether or not
// the children are listed as moved.
void PhysicsModule::syncBelow(GameObject& object, bool reattach) {
  if (!object.activeInHierarchy()) return;  // nothing below an inactive object is in the world
  if (auto it = collidersOn_.find(&object); it != collidersOn_.end())
    for (Collider* c = it->second; c; c = c->nextOnObject_) syncCollider(*c, reattach);
  for (const auto& child : object.children()) syncBelow(*child, reattach);
}

// The flag on the collider mirrors its place in the list, which spares a search and prevents
// duplicates.
void PhysicsModule::watch(Collider& c) {
  if (c.watched_) return;
  c.watched_ = true;
  watched_.push_back(&c);
}

void PhysicsModule::unwatch(Collider& c) {
  if (!c.watched_) return;
  c.watched_ = false;
  std::erase(watched_, &c);
}

// Works in a fixed order: bodies, then colliders that moved (or all of them when everything_ is
// set), then colliders whose parameters changed. The argument decides whether that last check
// covers all colliders or mainly the watched ones.
void PhysicsModule::sync(Parameters parameters) {
  stale_ = false;
  for (Rigidbody* b : bodies_) {
    try {
      b->syncWorld(*this);
    } catch (const std::exception& e) {
      report(*b, e);
    }
  }
  // Colliders belong to a body only while one is registered, so without bodies nothing can move between them.
  const bool reattach = !bodies_.empty();
  Scene* scene = engine_.hasScene() ? &engine_.scene() : nullptr;
  if (everything_) {
    everything_ = false;
    for (Collider* c : colliders_) syncCollider(*c, reattach);
  } else if (scene) {
    // An object whose ancestor is listed too is synced with that ancestor.
    for (GameObject* o : scene->movedObjects()) {
      bool covered = false;
      // If A and its child B both moved, B is covered and only A goes to syncBelow, which reaches
      // B on the way down. Without this B would be synced twice.
      for (GameObject* p = o->parent(); p && !covered; p = p->parent()) covered = p->transform().moved();
      if (!covered) syncBelow(*o, reattach);
    }
  }
  // Must follow the loop, which reads both the list and the moved flags.
  if (scene) scene->clearMoved();
  if (parameters == Parameters::All) {
    for (Collider* c : colliders_)
      if (c->parametersChanged()) syncCollider(*c, false);
    // Colliders added since the last full pass are now known; those still out of the world stay watched.
    std::erase_if(watched_, [](Collider* c) {
      if (!c->inWorld()) return false;
      c->watched_ = false;
      return true;
    });
  } else {
    // A collider may be watched anew while its neighbours sync (a shape that fails): go by index.
    for (std::size_t i = 0; i < watched_.size(); ++i)
      if (watched_[i]->parametersChanged()) syncCollider(*watched_[i], false);
    // The count tells that some mesh was edited but not which one, so all colliders in
    // meshColliders_ are checked.
    if (Mesh::editCount() != meshEdits_)
      for (Collider* c : meshColliders_)
        if (c->parametersChanged()) syncCollider(*c, false);
  }
  meshEdits_ = Mesh::editCount();
}

void PhysicsModule::fixedStep(float dt) {
  if (colliders_.empty() && bodies_.empty()) return;
  try {
    sync(Parameters::All);
    for (Rigidbody* b : bodies_) {
      // The negated test skips a NaN drag along with zero and negative ones, and isfinite skips an
      // infinite one; those bodies keep their velocity.
      if (!b->id_ || b->isKinematic || !(b->drag > 0.0f) || !std::isfinite(b->drag)) continue;
      // Drag 2 with dt 0.02 keeps 1 - 0.04 = 0.96 of the velocity. The floor at 0 keeps strong
      // drag from reversing the motion: drag 100 would otherwise give a factor of -1.
      world_->setVelocity(b->id_, world_->velocity(b->id_) * std::max(0.0f, 1.0f - b->drag * dt));
    }
    world_->step(dt);
    for (Rigidbody* b : bodies_) b->writeBack(*this);
  } catch (const std::exception& e) {
    engine_.log().error(std::string("Physics step: ") + e.what());
  }
  // Follows the write-back, so handlers see the objects where the step left them.
  dispatch();
  // The step and its handlers may have moved things, so the next query must sync again.
  stale_ = true;
}

// ---- events -------------------------------------------------------------------------------------

template <class F>
void PhysicsModule::deliverToObject(GameObject& object, const char* callback, const Contact* pair, F& call) {
  if (!object.activeInHierarchy()) return;
  const auto& list = object.components();
  // Components added by a handler are not called in this delivery.
  const size_t count = list.size();
  // The current size is tested too, because a handler may remove components and shorten the list.
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    // An earlier handler may have ended the contact. Its exit has then been delivered, and no
    // enter or stay may follow it. Exits pass a null pair and skip this test.
    if (pair && !contacts_.contains(*pair)) return;
    Component& c = *list[i];
    engine_.guard(c, callback, [&] { call(c); });
  }
}

// To every component of the collider's object, enabled or not, and of its rigid body's object.
template <class F>
void PhysicsModule::deliverTo(Collider& self, const char* callback, const Contact* pair, F&& call) {
  GameObject& object = self.gameObject();
  Rigidbody* body = self.body_;
  deliverToObject(object, callback, pair, call);
  // A body on the collider's own object was already served by the call above.
  if (body && &body->gameObject() != &object) deliverToObject(body->gameObject(), callback, pair, call);
}

// The dynamic_cast gives null for a component that does not derive from the handler interface, and
// that component is passed over.
void PhysicsModule::deliverTrigger(ContactKind kind, Collider& self, Collider& other, const Contact* pair) {
  switch (kind) {
    case ContactKind::TriggerEnter:
      deliverTo(self, "onTriggerEnter", pair, [&](Component& c) { if (auto* h = dynamic_cast<ITriggerHandler*>(&c)) h->onTriggerEnter(other); });
      break;
    case ContactKind::TriggerStay:
      deliverTo(self, "onTriggerStay", pair, [&](Component& c) { if (auto* h = dynamic_cast<ITriggerHandler*>(&c)) h->onTriggerStay(other); });
      break;
    default:
      // An exit is sent after its contact was erased from contacts_, so passing the pair on would
      // block every call.
      deliverTo(self, "onTriggerExit", nullptr, [&](Component& c) { if (auto* h = dynamic_cast<ITriggerHandler*>(&c)) h->onTriggerExit(other); });
      break;
  }
}

// Describes the contact as self sees it, so the fields name the other side. For an exit e is null,
// and contact point, normal and relative velocity stay as Collision sets them up.
void PhysicsModule::deliverCollision(ContactKind kind, Collider& self, Collider& other, const physics::ContactEvent* e,
                                     bool selfIsA, const Contact* pair) {
  Collision collision;
  collision.collider = &other;
  collision.rigidbody = other.body_;
  collision.gameObject = &other.gameObject();
  collision.transform = other.body_ ? &other.body_->transform() : &other.transform();
  if (e) {
    // The layer's normal points from b towards a and its relative velocity is a's minus b's.
    collision.contactPoint = e->point;
    // Each side gets a normal that points towards itself and the other's velocity minus its own.
    // With a moving at 3 and b at 1 along x the event holds 2, so a is told -2 and b is told 2.
    collision.normal = selfIsA ? e->normal : -e->normal;
    collision.relativeVelocity = selfIsA ? -e->relativeVelocity : e->relativeVelocity;
  }
  if (kind == ContactKind::CollisionEnter)
    deliverTo(self, "onCollisionEnter", pair, [&](Component& c) { if (auto* h = dynamic_cast<ICollisionHandler*>(&c)) h->onCollisionEnter(collision); });
  else
    deliverTo(self, "onCollisionExit", nullptr, [&](Component& c) { if (auto* h = dynamic_cast<ICollisionHandler*>(&c)) h->onCollisionExit(collision); });
}

// contacts_ holds the pairs whose enter was delivered and whose exit was not. Matching each event
// against it keeps enters and exits paired even when colliders come and go between steps.
void PhysicsModule::dispatch() {
  // Handlers may disable or destroy colliders (whose exits are then delivered at once) but step nothing,
  // so each side is looked up again before it is called.
  events_ = world_->events();
  for (const physics::ContactEvent& e : events_) {
    Collider* a = colliderOf(e.a);
    Collider* b = colliderOf(e.b);
    if (!a || !b) continue;  // one side left the world since the step; its exits are delivered
    const bool trigger = e.kind == ContactKind::TriggerEnter || e.kind == ContactKind::TriggerStay ||
                         e.kind == ContactKind::TriggerExit;
    const Contact pair{e.a, e.b, trigger};
    switch (e.kind) {
      case ContactKind::TriggerEnter:
      case ContactKind::TriggerStay: {
        // A pair the world still sees but whose exit was delivered (disabled and enabled again between two
        // steps) enters again.
        ContactKind kind = contacts_.insert(pair).second ? ContactKind::TriggerEnter : ContactKind::TriggerStay;
        deliverTrigger(kind, *a, *b, &pair);
        // Handlers on the first side may have removed either collider, which erases the pair; the
        // second side is called only while the pair still stands.
        if (contacts_.contains(pair)) deliverTrigger(kind, *b, *a, &pair);
        break;
      }
      case ContactKind::TriggerExit:
        // Nothing to erase means that colliderLeft has already delivered this exit or that no
        // enter was delivered.
        if (contacts_.erase(pair) == 0) break;
        deliverTrigger(e.kind, *a, *b, nullptr);
        deliverTrigger(e.kind, *b, *a, nullptr);
        break;
      case ContactKind::CollisionEnter:
        // A pair that is already present has had its enter, which is not repeated.
        if (!contacts_.insert(pair).second) break;
        deliverCollision(e.kind, *a, *b, &e, true, &pair);
        if (contacts_.contains(pair)) deliverCollision(e.kind, *b, *a, &e, false, &pair);
        break;
      case ContactKind::CollisionExit:
        if (contacts_.erase(pair) == 0) break;
        deliverCollision(e.kind, *a, *b, nullptr, true, nullptr);
        deliverCollision(e.kind, *b, *a, nullptr, false, nullptr);
        break;
    }
  }
}

// Ends all contacts of a collider that leaves the world and delivers their exits here, because
// dispatch skips events whose collider can no longer be found.
void PhysicsModule::colliderLeft(Collider& c, physics::ColliderId id) {
  // Cleared before any handler runs, so the old id no longer leads to this collider.
  if (id.index < slots_.size() && slots_[id.index].generation == id.generation) slots_[id.index] = {};
  // The contacts are collected and erased before the first delivery. Handlers may change contacts_
  // themselves, which would upset the loop over it, and an erased contact cannot be ended twice.
  std::vector<Contact> gone;
  for (auto it = contacts_.begin(); it != contacts_.end();) {
    if (it->a == id || it->b == id) {
      gone.push_back(*it);
      it = contacts_.erase(it);
    } else {
      ++it;
    }
  }
  for (const Contact& k : gone) {
    // Looked up for each contact in turn, since a handler called for an earlier one may have
    // removed this collider.
    Collider* other = colliderOf(k.a == id ? k.b : k.a);
    if (!other) continue;
    // The side that leaves hears of it only while its object stays (a disabled collider, not a
    // deactivated or destroyed object).
    bool leaverHears = c.gameObject().activeInHierarchy() && !physics_detail::beingDestroyed(c.gameObject());
    bool leaverIsA = k.a == id;
    if (k.trigger) {
      deliverTrigger(ContactKind::TriggerExit, *other, c, nullptr);
      if (leaverHears) deliverTrigger(ContactKind::TriggerExit, c, *other, nullptr);
    } else {
      deliverCollision(ContactKind::CollisionExit, *other, c, nullptr, !leaverIsA, nullptr);
      if (leaverHears) deliverCollision(ContactKind::CollisionExit, c, *other, nullptr, leaverIsA, nullptr);
    }
  }
}

// ---- navigation and tweens ----------------------------------------------------------------------

physics::Navigation& PhysicsModule::navigation() {
  if (navigationWanted_) buildNavigation();
  return *navigation_;
}

bool PhysicsModule::buildNavigation() {
  // Cleared before the work, so a failed build is not repeated at every use of navigation(). The
  // next attempt comes from a newly added surface, an explicit build or a scene start.
  navigationWanted_ = false;
  prepareQueries();  // body membership decides what is static
  physics::NavBuildSettings settings;
  std::uint32_t layers = physics::kDefaultRaycastLayers;
  if (!surfaces_.empty()) {
    // One mesh serves the whole scene, with the settings of the surface at the front of the list.
    // unenrol reorders that list, so removing a surface can change which one this is.
    const NavMeshSurface& s = *surfaces_.front();
    settings.agentRadius = s.agentRadius;
    settings.agentHeight = s.agentHeight;
    settings.maxClimb = s.maxClimb;
    settings.maxSlope = s.maxSlope;
    settings.cellSize = s.cellSize;
    settings.cellHeight = s.cellHeight;
    if (!s.layers.empty()) {
      // Listed layers replace the default mask instead of adding to it: {0, 3} gives 1 | 8 = 9.
      // Numbers out of range are skipped, which also keeps the shift defined.
      layers = 0;
      for (int l : s.layers)
        if (l >= 0 && l < physics::kLayerCount) layers |= 1u << l;
    }
  }
  physics::NavGeometry geometry;
  for (Collider* c : colliders_) {
    if (!c->inWorld() || c->isTrigger || c->body_ || !(layers & (1u << c->layer()))) continue;
    try {
      c->addNavGeometry(geometry);
    } catch (const std::exception& e) {
      c->reportProblem(e.what());
    }
  }
  std::string scene = engine_.hasScene() ? engine_.scene().name() : std::string();
  try {
    navigation_->build(geometry, settings);
  } catch (const std::exception& e) {
    engine_.log().error("The navigation mesh of scene \"" + scene + "\" could not be built: " + e.what());
    return false;
  }
  return true;
}

void PhysicsModule::advanceAgents(float dt) {
  // Fetched first, so that a mesh still owed is built before the agents pass on their changes.
  physics::Navigation& nav = navigation();
  for (NavMeshAgent* a : agents_) {
    try {
      a->beforeUpdate(*this);
    } catch (const std::exception& e) {
      report(*a, e);
    }
  }
  // With dt 0 the agents still exchange state with the navigation, but it does not advance.
  if (dt > 0.0f) nav.update(dt);
  for (NavMeshAgent* a : agents_) {
    try {
      a->afterUpdate(*this, dt);
    } catch (const std::exception& e) {
      report(*a, e);
    }
  }
}

void PhysicsModule::moveTo(GameObject& object, Vec3 target, float seconds) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
    throw EngineFailure("Tween.moveTo: the target of \"" + object.path() + "\" is not a finite point");
  if (!std::isfinite(seconds))
    throw EngineFailure("Tween.moveTo: the time to move \"" + object.path() + "\" must be finite, got " +
                        std::to_string(seconds));
  // An object has one tween at a time; the new one starts from wherever the old one had brought
  // it.
  stopTween(object);
  physics::LinearTween tween;
  tween.from = object.transform().position();
  tween.to = target;
  tween.duration = seconds;
  // The stored time marks the frame of the request, which advanceTweens compares with the clock.
  // The Ref gives null once the object is destroyed.
  tweens_.push_back({Ref<GameObject>(object), tween, engine_.time().time});
}

void PhysicsModule::stopTween(const GameObject& object) {
  std::erase_if(tweens_, [&](const TweenState& t) { return t.object.get() == &object; });
}

bool PhysicsModule::tweening(const GameObject& object) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [&](const TweenState& t) { return t.object.get() == &object; });
}

void PhysicsModule::advanceTweens(float dt) {
  const double now = engine_.time().time;
  for (TweenState& t : tweens_) {
    GameObject* object = t.object.get();
    // Asked for during this frame: its time starts now.
    if (!object || t.startTime == now || !object->activeInHierarchy()) continue;
    // Time is summed in double, so that a move of n frames arrives in the nth whatever float rounding does.
    t.elapsed += dt;
    // The tolerance lets a sum just short of the end count: 0.4999999 arrives at a duration of
    // 0.5. On arrival the tween is advanced by its full duration, otherwise by the gap between the
    // double total and its own elapsed time, so rounding does not build up. A duration of zero or
    // less arrives at the first advance.
    bool arrives = t.elapsed + 1e-6 >= t.tween.duration;
    object->transform().setPosition(t.tween.advance(arrives ? std::max(t.tween.duration, 0.0f)
                                                            : std::max(0.0f, float(t.elapsed) - t.tween.elapsed)));
  }
  // Tweens of destroyed objects go as well, while those of inactive objects stay and continue once
  // the object is active.
  std::erase_if(tweens_, [](const TweenState& t) { return !t.object || t.tween.done(); });
}

void PhysicsModule::beforeRender() {
  // Set before the early return, so later queries sync again even when there are no agents or
  // tweens.
  stale_ = true;
  if (agents_.empty() && tweens_.empty()) return;
  float dt = engine_.time().deltaTime;
  try {
    if (!agents_.empty()) advanceAgents(dt);
  } catch (const std::exception& e) {
    engine_.log().error(std::string("Navigation update: ") + e.what());
  }
  // A separate try, so a navigation failure does not hold up the tweens.
  try {
    advanceTweens(dt);
  } catch (const std::exception& e) {
    engine_.log().error(std::string("Tweens: ") + e.what());
  }
}

// ---- scenes -------------------------------------------------------------------------------------

void PhysicsModule::sceneStarted(Scene&) {
  endingScene_ = nullptr;
  stale_ = true;
  everything_ = true;
  if (!surfaces_.empty()) buildNavigation();
}

void PhysicsModule::sceneEnding(Scene& scene) {
  // Set before the reset, so accepts turns away components that the scene still enables while it
  // is torn down.
  endingScene_ = &scene;
  resetWorld();
}

// Unhooks the components in place instead of removing them one by one, since both worlds are
// replaced whole. Where module_ is cleared, a later remove returns at once.
void PhysicsModule::resetWorld() {
  for (Collider* c : colliders_) {
    c->forgetWorld();
    c->module_ = nullptr;
  }
  for (Rigidbody* b : bodies_) b->forgetWorld();
  for (NavMeshAgent* a : agents_) a->forgetNavigation();
  for (NavMeshSurface* s : surfaces_) s->module_ = nullptr;
  colliders_.clear();
  bodies_.clear();
  agents_.clear();
  surfaces_.clear();
  bodyByObject_.clear();
  collidersOn_.clear();
  meshColliders_.clear();
  // The flag lives on the collider; left set, it would make watch skip the collider when it is
  // added again.
  for (Collider* c : watched_) c->watched_ = false;
  watched_.clear();
  slots_.clear();
  contacts_.clear();
  tweens_.clear();
  world_ = std::make_unique<physics::PhysicsWorld>();
  // The module's copy of gravity outlives the world, so the new one gets the value last set.
  world_->setGravity(gravity_);
  navigation_ = std::make_unique<physics::Navigation>();
  // The surfaces are gone from the list, so no build is owed until one is added.
  navigationWanted_ = false;
  everything_ = true;
  stale_ = true;
}

}  // namespace somnia
