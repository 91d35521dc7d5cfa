/*
 * Keeps a scene's tree of objects and a list of those that moved. Roots enter and leave through
 * adoptRoot() and detachRoot(), which both advance the structure version, and the look-ups walk
 * down from the roots. The moved list holds plain pointers into the tree, and each listed
 * transform stores its own slot there.
 */
#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace somnia {

// Members are destroyed in reverse order, so moved_ would go before roots_; emptying both here
// keeps the list alive while the objects are destroyed.
Scene::~Scene() {
  clearMoved();
  roots_.clear();
}

void Scene::clearMoved() {
  for (GameObject* o : moved_) o->transform_.moved_ = false;
  moved_.clear();
}

// Fills the gap with the last entry, so no search is needed but order is lost: removing B from [A,
// B, C] leaves [A, C] with C in slot 1. `o` must be listed.
void Scene::forgetMoved(GameObject& o) {
  const std::uint32_t slot = o.transform_.movedSlot_;
  GameObject* last = moved_.back();
  moved_[slot] = last;
  last->transform_.movedSlot_ = slot;
  moved_.pop_back();
  o.transform_.moved_ = false;
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  if (parent) return parent->createChild(std::move(name));
  auto o = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *o;
  adoptRoot(std::move(o), roots_.size());
  if (live()) engine_->objectActivityChanged(ref);
  return ref;
}

std::unique_ptr<GameObject> Scene::detachRoot(GameObject& o) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &o; });
  if (it == roots_.end()) return nullptr;
  auto out = std::move(*it);
  roots_.erase(it);
  structureChanged();
  return out;
}

void Scene::adoptRoot(std::unique_ptr<GameObject> o, size_t index) {
  o->parent_ = nullptr;
  index = std::min(index, roots_.size());
  roots_.insert(roots_.begin() + static_cast<long>(index), std::move(o));
  structureChanged();
}

GameObject* Scene::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view p = nameOrPath;
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    size_t slash = p.find('/');
    std::string_view first = p.substr(0, slash);
    // Roots may share a name, so when the rest of the path fails under one, the next is tried.
    for (auto& r : roots_) {
      if (r->name() != first || !r->activeInHierarchy()) continue;
      if (Transform* t = r->transform().find(p.substr(slash + 1)); t && t->gameObject().activeInHierarchy())
        return &t->gameObject();
    }
    return nullptr;
  }
  GameObject* found = nullptr;
  forEach([&](GameObject& o) {
    // forEach() cannot stop early; testing `found` keeps the first match in pre-order.
    if (!found && o.activeInHierarchy() && o.name() == nameOrPath) found = &o;
  });
  return found;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  forEach([&](GameObject& o) {
    if (!found && o.activeInHierarchy() && o.tag() == tag) found = &o;
  });
  return found;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  forEach([&](GameObject& o) {
    if (o.activeInHierarchy() && o.tag() == tag) out.push_back(&o);
  });
  return out;
}

}  // namespace somnia
