#pragma once
// The base of everything drawn with materials: mesh renderers, sprite renderers and text meshes' renderers.
//
// Material slots hold shared materials (assets, or materials made in code). `material()` gives this
// renderer its own copy of the first slot's material, made on first access and kept in the slot from then
// on (so `sharedMaterial()` returns that copy afterwards); the shared material itself never changes.
// Assigning a shared material replaces the slot and drops the copy.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_kinds.h"
#include "platform/core/registry.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace somnia {

class RenderModule;

class Renderer : public Component {
 public:
  // Light maps: the index into the scene's light-map set (-1: none) and the scale (xy) and offset (zw) of
  // this renderer's part of that light map.
  int lightmapIndex = -1;
  Vec4 lightmapScaleOffset{1, 1, 0, 0};
  bool castShadows = true;
  bool receiveShadows = true;

  // This renderer's own copy of the first slot's material, made on first access. With no material at all,
  // a new "standard" material becomes the renderer's own.
  Material& material();
  // The first slot's material as drawn: the shared one, or this renderer's copy once made. Null when empty.
  Material* sharedMaterial() const;
  // Puts `m` in the first slot as the renderer's material, used as it is (no further copy is made of it).
  void setMaterial(std::shared_ptr<Material> m);
  void setSharedMaterial(Asset<Material> m);
  void setSharedMaterial(std::shared_ptr<Material> m) { setSharedMaterial(Asset<Material>(std::move(m), {})); }

  // Every slot: `materials()` makes this renderer's own copies of the slots that have none yet.
  std::vector<Material*> materials();
  std::vector<Material*> sharedMaterials() const;
  void setSharedMaterials(std::vector<Asset<Material>> list);
  size_t materialCount() const { return slots_.size(); }
  // The slot as held (its asset path is the shared material's, also after copying).
  const Asset<Material>& slot(size_t i) const;

  // The box around what this renderer draws, in its object's space and in the world.
  virtual Bounds localBounds() const { return {}; }
  Bounds bounds() const;

  // Register with the render module; final so that no renderer kind forgets to.
  void onEnable() final;
  void onDisable() final;

 protected:
  friend class RenderModule;
  // Declares the parameters every renderer shares: materials, lightmapIndex, lightmapScaleOffset,
  // castShadows, receiveShadows.
  template <class T>
  static void describeRenderer(TypeBuilder<T>& t) {
    t.field("materials", &Renderer::slots_)
        .field("lightmapIndex", &Renderer::lightmapIndex)
        .field("lightmapScaleOffset", &Renderer::lightmapScaleOffset)
        .field("castShadows", &Renderer::castShadows)
        .field("receiveShadows", &Renderer::receiveShadows);
  }

 private:
  // The shader of the material made when a renderer without materials is asked for its own.
  virtual const char* defaultShader() const { return "standard"; }
  Material* ownCopy(size_t i);
  List<Asset<Material>> slots_;
  std::vector<std::weak_ptr<Material>> copies_;  // per slot: this renderer's own material, while the slot holds it
  RenderModule* module_ = nullptr;
};

}  // namespace somnia
