/*
 * Connects meshes to scene objects. A scene's mesh text goes through readMesh() to a built-in
 * shape or a mesh of a loaded model, and dumpMesh() writes that text back. MeshFilter holds the
 * result and copies a shared mesh when someone first asks for one to edit; MeshRenderer looks the
 * filter up for its bounds and starting materials.
 */
#include "platform/render/mesh_filter.h"

#include "platform/core/field_dump.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/render/model.h"
#include "platform/render/text_mesh.h"

namespace somnia {

namespace {

// v is written only on success; a FieldError leaves it as it was.
void readMesh(const SceneNode& n, MeshRef& v, FieldContext& ctx) {
  if (isNullNode(n)) {
    v = {};
    return;
  }
  std::string text = scalarOf(n, fieldKindOf<MeshRef>().name());
  Primitive p;
  if (primitiveFromName(text, p)) {
    v = {primitiveMesh(p), text, {}};
    return;
  }
  std::string path = text, meshName;
  if (auto hash = text.find('#'); hash != std::string::npos) path = text.substr(0, hash), meshName = text.substr(hash + 1);
  // A model path has a slash or a dot. "cube" in lower case matches no primitive and has neither,
  // so the message lists the primitives instead of reporting a missing file.
  if (path.find('/') == std::string::npos && path.find('.') == std::string::npos)
    throw FieldError("\"" + text + "\" is neither a primitive (Cube, Sphere, Capsule, Cylinder, Plane, Quad) nor a model file", n);
  Asset<Model> model;
  try {
    model = ctx.assets().load<Model>(path);
  } catch (const AssetError& e) {
    throw FieldError(e.what(), n);
  }
  std::shared_ptr<Mesh> mesh;
  if (meshName.empty()) {
    if (model->meshes.empty()) throw FieldError("the model " + path + " has no meshes", n);
    mesh = model->meshes.front();
  } else {
    mesh = model->findMesh(meshName);
    if (!mesh) {
      std::string names;
      for (auto& m : model->meshes) names += (names.empty() ? "" : ", ") + m->name();
      throw FieldError("the model " + path + " has no mesh \"" + meshName + "\" (it has " + names + ")", n);
    }
  }
  v = {mesh, text, model};
}

void dumpMesh(const MeshRef& v, DumpValue& out) {
  if (!v.mesh) out.json = nullptr;
  else out.json = v.source.empty() ? nlohmann::json("(mesh made at run time: " + v.mesh->name() + ")") : nlohmann::json(v.source);
}

}  // namespace

const FieldKind& FieldKindOf<MeshRef>::get() {
  static const StructKind<MeshRef> kind("mesh (a primitive name, or a model path with an optional #mesh)", readMesh, dumpMesh);
  return kind;
}

Mesh& MeshFilter::mesh() {
  auto own = own_.lock();
  // Both checks are needed: own_ can still be alive after mesh_ was given another mesh, as when
  // readMesh() fills the field again.
  if (own && own == mesh_.mesh) return *own;
  auto copy = mesh_.mesh ? std::make_shared<Mesh>(*mesh_.mesh) : std::make_shared<Mesh>();
  copy->setName((mesh_.mesh ? mesh_.mesh->name() : std::string("Mesh")) + " Instance");
  mesh_.mesh = copy;
  own_ = copy;
  return *copy;
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> mesh) {
  // Set before the move below empties the pointer. mesh() then recognises this mesh as its own and
  // returns it without copying.
  own_ = mesh;
  mesh_ = {std::move(mesh), {}, {}};
  Mesh::noteEdit();
}

void MeshFilter::setSharedMesh(std::shared_ptr<Mesh> mesh) {
  // With no mesh of its own, the filter copies at the next mesh() call, so the shared one isn't
  // edited.
  own_.reset();
  mesh_ = {std::move(mesh), {}, {}};
  Mesh::noteEdit();
}

MeshFilter* MeshRenderer::filter() const {
  if (!filter_) filter_ = gameObject().getComponent<MeshFilter>();
  return filter_.get();
}

void MeshRenderer::awake() {
  // A renderer given no materials takes those its model suggests for the mesh's parts.
  MeshFilter* f = filter();
  if (materialCount() == 0 && f && f->sharedMesh() && !f->sharedMesh()->suggestedMaterials.empty()) {
    std::vector<Asset<Material>> list;
    // Null entries are kept, so that material i still goes with sub-mesh i.
    for (auto& m : f->sharedMesh()->suggestedMaterials) list.emplace_back(m, f->meshRef().source);
    setSharedMaterials(std::move(list));
  }
}

const char* MeshRenderer::defaultShader() const { return text_ ? "text" : "standard"; }

Bounds MeshRenderer::localBounds() const {
  MeshFilter* f = filter();
  return f && f->sharedMesh() ? f->sharedMesh()->bounds() : Bounds{};
}

}  // namespace somnia
