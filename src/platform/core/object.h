#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/message.h"
#include "platform/core/ref.h"

namespace somnia {

class Scene;
class GameObject;

// Position, rotation and scale relative to the parent; world values are derived from the chain of parents.
class Transform {
 public:
  static constexpr const char* kRefWhat = "transform";
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;
  size_t childCount() const;
  Transform& child(size_t index) const;  // raises the engine's failure when out of range
  Transform* find(std::string_view path) const;  // relative path "A/B", any activity

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) { assign(localPosition_, p); }
  void setLocalRotation(const Quat& q) { assign(localRotation_, glm::normalize(q)); }
  void setLocalScale(const Vec3& s) { assign(localScale_, s); }
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& e) { assign(localRotation_, quatFromEuler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }

  Vec3 forward() const { return rotation() * axis::forward; }
  Vec3 up() const { return rotation() * axis::up; }
  Vec3 right() const { return rotation() * axis::right; }

  Mat4 localToWorld() const;
  Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  void translate(const Vec3& delta, bool worldSpace = false);
  // Rotates by Euler degrees about the local axes (or the world axes).
  void rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void lookAt(const Vec3& worldPoint, const Vec3& worldUp = axis::up);

  // Moves this object under `parent` (nullptr: to the scene root). With keepWorld the world pose stays.
  void setParent(Transform* parent, bool keepWorld = true);

  // In the scene's list of moved objects (see Scene::movedObjects).
  bool moved() const { return moved_; }
  // Puts the object on that list: its transform, its layer or its place in the hierarchy changed.
  void changed() {
    if (!moved_) noteMoved();
  }

 private:
  friend class Scene;
  template <class T>
  void assign(T& member, const T& value) {
    if (member == value) return;
    member = value;
    changed();
  }
  void noteMoved();

  GameObject& owner_;
  bool moved_ = false;
  std::uint32_t movedSlot_ = 0;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
};

// A scene object: name, tag, layer, active flag, transform, children and components. Owned by its scene.
class GameObject : public Lifetime {
 public:
  static constexpr const char* kRefWhat = "GameObject";
  GameObject(Scene& scene, std::string name);
  ~GameObject();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  Scene& scene() const { return *scene_; }
  Engine& engine() const;
  // "Root/Child/Name".
  std::string path() const;
  bool destroyRequested() const { return destroyRequested_; }

  // Components, in the order they stand on the object.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T> T* getComponent() const;
  template <class T> std::vector<T*> getComponents() const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* getComponentInParent() const;
  Component* getComponent(std::string_view typeName) const;
  // By C++ class: the class must be registered under exactly one name (a family member needs its name).
  template <class T> T& addComponent();
  template <class T> T& addComponent(std::string_view typeName);
  Component& addComponent(std::string_view typeName);  // raises EngineFailure for an unknown type

  // Named messages: every component of this object that answers `name`, in order. Returns whether any did.
  bool send(std::string_view name, const MessageArg& arg = {}, Receiver receiver = Receiver::NotRequired);
  bool send(MessageId id, const MessageArg& arg = {}, Receiver receiver = Receiver::NotRequired);
  // The same for this object and its active descendants.
  bool broadcast(std::string_view name, const MessageArg& arg = {}, Receiver receiver = Receiver::NotRequired);

  // Asks for this object's destruction (with its children) at the end of the frame.
  void destroy();

  // Used by the engine and the scene loader.
  Component& attach(std::unique_ptr<Component> component, const ComponentType& type);
  GameObject& createChild(std::string name);
  void adoptChild(std::unique_ptr<GameObject> child, size_t index);
  std::unique_ptr<GameObject> detachChild(GameObject& child);
  void setActiveSelfSilently(bool active) { activeSelf_ = active; }
  void setActiveInHierarchySilently(bool active) { activeInHierarchy_ = active; }

 private:
  friend class Transform;
  friend class Scene;
  friend class Engine;
  bool sendImpl(MessageId id, const MessageArg& arg);
  template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when placed in a live scene
  bool destroyRequested_ = false;
  GameObject* parent_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

using ObjectRef = Ref<GameObject>;
template <class T> using ComponentRef = Ref<T>;

// --- templates ---

template <class T>
T* GameObject::getComponent() const {
  for (auto& c : components_)
    if (!c->destroyRequested_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
void GameObject::collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  for (auto& ch : children_) {
    ch->collectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(out, includeInactive, false);
  return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (auto* t = o->getComponent<T>()) return t;
  return nullptr;
}

}  // namespace somnia
