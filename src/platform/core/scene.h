#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace somnia {

class Engine;

// A loaded scene: its name, build index and root objects. Owns every object in it.
class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Engine* engine() const { return engine_; }
  bool live() const { return engine_ != nullptr; }

  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  // Look-ups see only objects active in the hierarchy.
  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T> T* findObjectOfType() const;
  template <class T> std::vector<T*> findObjectsOfType() const;

  // Every object in hierarchy pre-order, active or not.
  template <class F> void forEach(F&& f) const { for (auto& r : roots_) visit(*r, f); }

  // Changes whenever objects or components are added, removed or moved.
  unsigned long structureVersion() const { return structureVersion_; }
  void structureChanged() { ++structureVersion_; }

  // Objects of the running scene whose transform, layer or parent changed since the list was last cleared,
  // each once. The descendants of a listed object moved with it but are listed only
  // when they changed themselves. The physics module reads and clears it at each sync.
  const std::vector<GameObject*>& movedObjects() const { return moved_; }
  void clearMoved();

 private:
  friend class Engine;
  friend class GameObject;
  friend class Transform;
  template <class F> static void visit(GameObject& o, F& f) {
    f(o);
    for (size_t i = 0; i < o.children().size(); ++i) visit(*o.children()[i], f);
  }
  std::unique_ptr<GameObject> detachRoot(GameObject& o);
  void adoptRoot(std::unique_ptr<GameObject> o, size_t index);
  void forgetMoved(GameObject& o);

  std::string name_;
  int buildIndex_;
  Engine* engine_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> roots_;
  unsigned long structureVersion_ = 0;
  std::vector<GameObject*> moved_;
};

template <class T>
T* Scene::findObjectOfType() const {
  T* found = nullptr;
  forEach([&](GameObject& o) {
    if (!found && o.activeInHierarchy())
      if (auto* c = o.getComponent<T>()) found = c;
  });
  return found;
}

template <class T>
std::vector<T*> Scene::findObjectsOfType() const {
  std::vector<T*> out;
  forEach([&](GameObject& o) {
    if (o.activeInHierarchy())
      for (auto* c : o.getComponents<T>()) out.push_back(c);
  });
  return out;
}

}  // namespace somnia
