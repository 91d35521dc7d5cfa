#pragma once
// Meshes: vertex arrays and triangle lists (one list per sub-mesh), with bounds worked out on demand.
// Built-in primitives, glTF models and meshes made at run time all use this class; every change bumps
// `version()`, so a drawer knows when to upload again.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace somnia {

class Material;

// An axis-aligned box by centre and half-size.
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};
  static Bounds fromMinMax(const Vec3& min, const Vec3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool contains(const Vec3& p) const;
  void encapsulate(const Vec3& p);
  // The box around this box carried by `m` (a world matrix).
  Bounds transformed(const Mat4& m) const;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Setting vertices drops normals, uv and colours whose count no longer matches. Fewer vertices than the
  // triangles use raises EngineFailure and changes nothing.
  const std::vector<Vec3>& vertices() const { return vertices_; }
  void setVertices(std::vector<Vec3> vertices);
  size_t vertexCount() const { return vertices_.size(); }

  // Per-vertex attributes: empty, or one per vertex (anything else raises EngineFailure).
  const std::vector<Vec3>& normals() const { return normals_; }
  void setNormals(std::vector<Vec3> normals);
  const std::vector<Vec2>& uv() const { return uv_; }
  void setUV(std::vector<Vec2> uv);
  const std::vector<Color>& colors() const { return colors_; }
  void setColors(std::vector<Color> colors);

  // Triangles: three vertex indices each. `setTriangles(list)` makes a single sub-mesh. An index outside
  // the vertices, or a count that is not a multiple of 3, raises EngineFailure and changes nothing.
  std::vector<int> triangles() const;  // every sub-mesh, in order
  const std::vector<int>& triangles(int subMesh) const;
  void setTriangles(std::vector<int> indices);
  void setTriangles(std::vector<int> indices, int subMesh);
  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void setSubMeshCount(int count);  // new sub-meshes are empty; extra ones are dropped
  size_t indexCount() const;

  // The box around every vertex, worked out again after the vertices change (or set by hand until then).
  const Bounds& bounds() const;
  void setBounds(const Bounds& b);
  void recalculateBounds();
  // Smooth normals: each vertex gets the area-weighted average of the faces that use it.
  void recalculateNormals();
  // Kept for callers that prepare a mesh for drawing; the drawer reorders nothing, so this does nothing.
  void optimize() {}
  void clear();

  // The materials a model gives its sub-meshes; renderers without materials of their own start with these.
  std::vector<std::shared_ptr<Material>> suggestedMaterials;

  unsigned long version() const { return version_; }
  // Counts edits of every mesh (and swaps of a filter's mesh), so that users of many meshes can tell
  // cheaply whether any of theirs may have changed.
  static unsigned long editCount() { return edits_.load(std::memory_order_relaxed); }
  static void noteEdit() { edits_.fetch_add(1, std::memory_order_relaxed); }

 private:
  void checkIndices(const std::vector<int>& indices) const;
  void changed() {
    ++version_;
    noteEdit();
  }
  static inline std::atomic<unsigned long> edits_{0};

  std::string name_;
  std::vector<Vec3> vertices_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uv_;
  std::vector<Color> colors_;
  std::vector<std::vector<int>> subMeshes_{1};
  mutable Bounds bounds_;
  mutable bool boundsDirty_ = false;
  unsigned long version_ = 0;
};

// Built-in shapes, each 1 unit across unless noted, centred on the origin:
//   Cube      1 x 1 x 1, 24 vertices (4 per face), 36 indices
//   Sphere    diameter 1, 24 segments x 16 rings: 425 vertices, 2304 indices
//   Capsule   height 2, radius 0.5, along y, 24 segments, 8 rings per cap: 450 vertices, 2448 indices
//   Cylinder  height 2, radius 0.5, along y, with caps, 24 segments: 102 vertices, 288 indices
//   Plane     10 x 10 in xz facing +y, 11 x 11 vertices, 600 indices
//   Quad      1 x 1 in xy facing -z (towards a camera looking along +z), 4 vertices, 6 indices
enum class Primitive { Cube, Sphere, Capsule, Cylinder, Plane, Quad };
// One shared mesh per primitive (changing it changes every user: take a copy to edit).
std::shared_ptr<Mesh> primitiveMesh(Primitive p);
// "Cube", "Sphere", ... (case as written); false when the name is not a primitive.
bool primitiveFromName(std::string_view name, Primitive& out);
const char* primitiveName(Primitive p);

}  // namespace somnia
