#pragma once
// Mesh filters hold the mesh an object's MeshRenderer draws; mesh renderers draw it with materials.
//
// In scene files the mesh is a primitive name ("Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"),
// a model file ("models/chair.glb": its first mesh) or a model file and a mesh name ("models/chair.glb#Seat").
#include <memory>
#include <string>

#include "platform/core/field_kinds.h"
#include "platform/core/object.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace somnia {

class Model;
class TextMesh;

// A mesh parameter: the mesh, and how the scene named it.
struct MeshRef {
  std::shared_ptr<Mesh> mesh;
  std::string source;  // "Cube", "models/chair.glb#Seat", or empty for a mesh made in code
  Asset<Model> model;  // keeps the model loaded
};

template <>
struct FieldKindOf<MeshRef> {
  static const FieldKind& get();
};

class MeshFilter : public Component {
 public:
  // This filter's own copy of its mesh, made on first access (so that changes touch no other object).
  // With no mesh, a new empty mesh becomes its own.
  Mesh& mesh();
  // The mesh as drawn: shared, or the filter's own once made. Null when empty.
  Mesh* sharedMesh() const { return mesh_.mesh.get(); }
  // Gives the filter a mesh of its own, used as it is (a mesh built at run time).
  void setMesh(std::shared_ptr<Mesh> mesh);
  void setSharedMesh(std::shared_ptr<Mesh> mesh);
  const MeshRef& meshRef() const { return mesh_; }

  static void describe(TypeBuilder<MeshFilter>& t) { t.field("mesh", &MeshFilter::mesh_); }

 private:
  MeshRef mesh_;
  std::weak_ptr<Mesh> own_;  // the copy this filter made or was given, while it still holds it
};

class MeshRenderer : public Renderer {
 public:
  // The mesh filter on the same object (found once, again only while missing).
  MeshFilter* filter() const;
  // The TextMesh this renderer draws instead of a mesh, if one is on the object.
  TextMesh* textMesh() const { return text_.get(); }

  void awake() override;
  Bounds localBounds() const override;

  static void describe(TypeBuilder<MeshRenderer>& t) { describeRenderer(t); }

 private:
  friend class TextMesh;
  const char* defaultShader() const override;
  mutable Ref<MeshFilter> filter_;
  Ref<TextMesh> text_;
};

}  // namespace somnia
