#pragma once
// Models from glTF 2.0 files (.gltf with its buffers and images, or a single .glb), read with tinygltf.
//
// Each glTF mesh becomes a Mesh whose sub-meshes are its triangle primitives; each glTF material becomes
// a Material (base colour and texture, emission, cut-out or transparent from the alpha mode). glTF is
// right-handed; x is mirrored and the triangle order reversed, so a model's front (+z) stays in front.
// Node placements are not applied: each mesh keeps its own space.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace somnia {

class Model {
 public:
  static constexpr const char* kAssetKind = "model";
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::shared_ptr<Material>> materials;

  std::shared_ptr<Mesh> findMesh(std::string_view name) const;
};

// Throws AssetError naming the file.
std::shared_ptr<Model> loadModelFile(const std::filesystem::path& file);

}  // namespace somnia
