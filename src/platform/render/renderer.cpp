/*
 * Keeps a renderer's material slots and its own copies of their materials, and registers it with
 * the render module while enabled. The slots own the materials; copies_ holds weak pointers that
 * only mark which ones are already this renderer's own. material() and materials() go through
 * ownCopy(), while the shared getters read the slots as they are.
 */
#include "platform/render/renderer.h"

#include "platform/core/engine.h"
#include "platform/render/render_module.h"

namespace somnia {

namespace {
bool holds(const Asset<Material>& slot, const std::weak_ptr<Material>& own) {
  return slot && !own.expired() && own.lock() == slot.shared();
}
}  // namespace

Material* Renderer::ownCopy(size_t i) {
  // The slots can also be filled through the "materials" field, which leaves copies_ untouched, so
  // its size is brought up here. The index itself must be below the slot count.
  if (copies_.size() < slots_.size()) copies_.resize(slots_.size());
  Asset<Material>& slot = slots_[i];
  if (holds(slot, copies_[i])) return slot.get();
  auto copy = slot ? std::make_shared<Material>(*slot) : std::make_shared<Material>(defaultShader());
  copy->setName((slot ? slot->name() : std::string("Default-Material")) + " (Instance)");
  // The slot must take the copy, since copies_ would not keep it alive after the return. The old
  // path stays with it.
  slot = Asset<Material>(copy, slot.path());
  copies_[i] = copy;
  return copy.get();
}

Material& Renderer::material() {
  if (slots_.empty()) slots_.push_back({});
  return *ownCopy(0);
}

Material* Renderer::sharedMaterial() const { return slots_.empty() ? nullptr : slots_[0].get(); }

void Renderer::setMaterial(std::shared_ptr<Material> m) {
  if (slots_.empty()) slots_.push_back({});
  if (copies_.size() < slots_.size()) copies_.resize(slots_.size());
  // Recorded as the renderer's own before the move empties m, so ownCopy() later returns it
  // without copying.
  copies_[0] = m;
  slots_[0] = Asset<Material>(std::move(m), {});
}

void Renderer::setSharedMaterial(Asset<Material> m) {
  if (slots_.empty()) slots_.push_back({});
  slots_[0] = std::move(m);
  // Without this reset, handing the renderer's own copy back as a shared material would still
  // count as its own, and material() would return it uncopied.
  if (!copies_.empty()) copies_[0].reset();
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  out.reserve(slots_.size());
  for (size_t i = 0; i < slots_.size(); ++i) out.push_back(ownCopy(i));
  return out;
}

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  out.reserve(slots_.size());
  for (auto& s : slots_) out.push_back(s.get());
  return out;
}

void Renderer::setSharedMaterials(std::vector<Asset<Material>> list) {
  slots_.assign(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
  copies_.assign(slots_.size(), {});
}

const Asset<Material>& Renderer::slot(size_t i) const { return slots_[i]; }

Bounds Renderer::bounds() const { return localBounds().transformed(transform().localToWorld()); }

void Renderer::onEnable() {
  // Null when the engine has no render module; onDisable() then has nothing to undo.
  module_ = engine().module<RenderModule>();
  if (module_) module_->add(*this);
}

void Renderer::onDisable() {
  if (module_) module_->remove(*this);
}

}  // namespace somnia
