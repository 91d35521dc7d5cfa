/*
 * Keeps the scene tree consistent while objects move, change parent, gain components and exchange
 * messages. Only local poses are stored: world values are worked out through the parents on each
 * call, and world setters convert back to local ones. Children are owned through unique_ptr and
 * point back with a raw parent pointer, so reparenting detaches from one owner and adopts into
 * another. In a live scene, pose, layer and parent changes put the object on the scene's moved
 * list, while activity changes and new components are reported to the engine directly.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"

namespace somnia {

// --- Transform ---

Transform* Transform::parent() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }
size_t Transform::childCount() const { return owner_.children_.size(); }

Transform& Transform::child(size_t index) const {
  if (index >= owner_.children_.size())
    throw EngineFailure("child index " + std::to_string(index) + " is outside " + std::to_string(owner_.children_.size()) +
                        " children of \"" + owner_.path() + "\"");
  return owner_.children_[index]->transform_;
}

// Consumes one path segment per step and takes the first match when siblings share a name. An
// empty path returns this transform. "A/" finds A, since the rest after the slash is empty, but in
// "A//B" the middle segment matches only a child with an empty name.
Transform* Transform::find(std::string_view path) const {
  const GameObject* at = &owner_;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto& c : at->children_)
      if (c->name_ == part) { next = c.get(); break; }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(&at->transform_);
}

Mat4 Transform::localToWorld() const {
  // Scale applies first, then rotation, then translation. Nothing is cached, so the cost grows
  // with the depth of the object.
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
  if (auto* p = parent()) return p->localToWorld() * local;
  return local;
}

Vec3 Transform::position() const {
  if (auto* p = parent()) return p->transformPoint(localPosition_);
  return localPosition_;
}

Quat Transform::rotation() const {
  if (auto* p = parent()) return glm::normalize(p->rotation() * localRotation_);
  return localRotation_;
}

// A per-axis product up the chain that ignores the rotations between levels, so it is only
// approximate under a rotated, unevenly scaled parent.
Vec3 Transform::lossyScale() const {
  if (auto* p = parent()) return p->lossyScale() * localScale_;
  return localScale_;
}

void Transform::setPosition(const Vec3& p) {
  if (auto* par = parent())
    assign(localPosition_, par->inverseTransformPoint(p));
  else
    assign(localPosition_, p);
}

void Transform::setRotation(const Quat& q) {
  if (auto* p = parent())
    assign(localRotation_, glm::normalize(glm::inverse(p->rotation()) * q));
  else
    assign(localRotation_, glm::normalize(q));
}

void Transform::noteMoved() {
  Scene& scene = owner_.scene();
  if (!scene.live()) return;  // a scene being built is synced whole when it starts
  moved_ = true;
  // Taken before push_back, so it is the index of the new entry: with three objects listed, this
  // one gets slot 3.
  movedSlot_ = static_cast<std::uint32_t>(scene.moved_.size());
  scene.moved_.push_back(&owner_);
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }

void Transform::translate(const Vec3& delta, bool worldSpace) {
  // A local delta is rotated but not scaled: (1, 0, 0) covers one world unit even under a parent
  // scaled by 2.
  setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::rotate(const Vec3& eulerDegrees, bool worldSpace) {
  Quat r = quatFromEuler(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the object's own axes.
  if (worldSpace)
    setRotation(r * rotation());
  else
    assign(localRotation_, glm::normalize(localRotation_ * r));
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
  Vec3 dir = worldPoint - position();
  // A target at the object's own position gives no direction to face, so the rotation is left as
  // it is.
  if (glm::length(dir) < 1e-6f) return;
  setRotation(lookRotation(dir, worldUp));
}

void Transform::setParent(Transform* newParent, bool keepWorld) {
  GameObject* np = newParent ? &newParent->owner_ : nullptr;
  if (np == owner_.parent_) return;
  // Starts at the new parent itself, so parenting an object to itself is caught too. This must
  // come before the detach, or the subtree would end up owning itself.
  for (GameObject* a = np; a; a = a->parent_)
    if (a == &owner_) throw EngineFailure("cannot parent \"" + owner_.path() + "\" under its own descendant");
  // Read while the old parent is still in place; after the move the same calls would go through
  // the new chain.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  Scene& scene = owner_.scene();
  std::unique_ptr<GameObject> self = owner_.parent_ ? owner_.parent_->detachChild(owner_) : scene.detachRoot(owner_);
  if (np)
    np->adoptChild(std::move(self), np->children_.size());
  else
    scene.adoptRoot(std::move(self), scene.roots_.size());
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
    // Divides out the new parent's scale: world 6 under a parent of 2 gives local 3. A zero axis
    // in the parent cannot be divided out, so the world value is stored there. This write bypasses
    // assign, and the changed() call below covers it.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  changed();  // the same world pose may now follow another rigid body
  if (scene.live()) scene.engine()->objectActivityChanged(owner_);
}

// --- GameObject ---

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  // Children and components go first, while this object is still whole.
  children_.clear();
  components_.clear();
  // The moved list holds raw pointers, so an object still on it must be taken off before its
  // memory goes.
  if (transform_.moved()) scene_->forgetMoved(*this);
}

Engine& GameObject::engine() const {
  if (!scene_->engine()) throw EngineFailure("object \"" + path() + "\" is not in a running scene");
  return *scene_->engine();
}

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) throw EngineFailure("layer " + std::to_string(layer) + " is outside 0..31");
  if (layer_ == layer) return;
  layer_ = layer;
  transform_.changed();
}

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // In a live scene the engine works out the effective state. Otherwise activeInHierarchy_ stays
  // false even for setActive(true).
  if (scene_->live())
    scene_->engine()->objectActivityChanged(*this);
  else
    activeInHierarchy_ = false;
}

Component* GameObject::getComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->destroyRequested_ && c->typeName() == typeName) return c.get();
  return nullptr;
}

Component& GameObject::addComponent(std::string_view typeName) {
  const ComponentType* type = ComponentRegistry::instance().find(typeName);
  if (!type) throw EngineFailure("unknown component type \"" + std::string(typeName) + "\"");
  return attach(type->create(), *type);
}

// Takes ownership. The owner and type are filled in before the engine hears of the component,
// because message dispatch, for one, reads its type.
Component& GameObject::attach(std::unique_ptr<Component> component, const ComponentType& type) {
  component->object_ = this;
  component->type_ = &type;
  Component& c = *component;
  components_.push_back(std::move(component));
  scene_->structureChanged();
  if (scene_->live()) scene_->engine()->componentAttached(c);
  return c;
}

GameObject& GameObject::createChild(std::string name) {
  auto child = std::make_unique<GameObject>(*scene_, std::move(name));
  GameObject& ref = *child;
  adoptChild(std::move(child), children_.size());
  if (scene_->live()) scene_->engine()->objectActivityChanged(ref);
  return ref;
}

// An index past the end appends. The child must already be detached from its former owner.
void GameObject::adoptChild(std::unique_ptr<GameObject> child, size_t index) {
  child->parent_ = this;
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<long>(index), std::move(child));
  scene_->structureChanged();
}

// Hands ownership to the caller, so dropping the result destroys the child. Returns nullptr when
// the object is not a direct child.
std::unique_ptr<GameObject> GameObject::detachChild(GameObject& child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == &child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  scene_->structureChanged();
  return out;
}

bool GameObject::sendImpl(MessageId id, const MessageArg& arg) {
  bool any = false;
  // Handlers may add components; those added during the send are not called.
  const size_t count = components_.size();
  // Indexing survives a reallocation caused by a handler adding components, and the second bound
  // covers a list that has shrunk.
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyRequested_) continue;
    if (const MessageHandler* h = c->type().findMessage(id)) {
      // Set before the call, so a handler that throws still counts as a receiver; the remaining
      // components are still called.
      any = true;
      try {
        h->call(*c, arg);
      } catch (const std::exception& e) {
        engine().reportFailure(c, id.name(), e);
      }
    }
  }
  return any;
}

bool GameObject::send(std::string_view name, const MessageArg& arg, Receiver receiver) {
  return send(MessageId(name), arg, receiver);
}

bool GameObject::send(MessageId id, const MessageArg& arg, Receiver receiver) {
  // An inactive object runs no handlers, which with Receiver::Required is logged as having no
  // receiver.
  bool any = activeInHierarchy_ && sendImpl(id, arg);
  if (!any && receiver == Receiver::Required)
    engine().log().error("SendMessage " + id.name() + " has no receiver!", this);
  return any;
}

// Targets are gathered first, parents before children, because handlers may change the tree. Each
// one is held as a Ref and checked again before its turn, so objects destroyed or deactivated by
// an earlier handler are skipped. An inactive object hides its whole subtree.
bool GameObject::broadcast(std::string_view name, const MessageArg& arg, Receiver receiver) {
  MessageId id(name);
  bool any = false;
  std::vector<Ref<GameObject>> targets;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    if (!o.activeInHierarchy_) return;
    targets.emplace_back(&o);
    for (auto& c : o.children_) collect(*c);
  };
  collect(*this);
  for (auto& t : targets)
    if (GameObject* o = t.get(); o && o->activeInHierarchy_) any |= o->sendImpl(id, arg);
  if (!any && receiver == Receiver::Required)
    engine().log().error("BroadcastMessage " + id.name() + " has no receiver!", this);
  return any;
}

void GameObject::destroy() {
  if (destroyRequested_) return;
  // The engine is asked while destroyRequested_ is still false. Outside a live scene only the flag
  // is set.
  if (scene_->live()) scene_->engine()->requestDestroy(*this);
  destroyRequested_ = true;
}

}  // namespace somnia
