/*
 * Keeps a mesh's vertex arrays and index lists consistent, and builds the six built-in shapes. The
 * setters for vertex data and triangles check their input before storing it, so an EngineFailure
 * leaves the mesh as it was, and then call changed() to move the version. Vertices come first,
 * because attributes and indices are checked against the current vertex count. The shapes gather
 * their points in a Builder, whose finish() passes them through the same setters.
 */
#include "platform/render/mesh.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/core/ref.h"

namespace somnia {

// The faces count as inside. A box with a negative extent on some axis contains nothing, as the
// distance is never below 0.
bool Bounds::contains(const Vec3& p) const {
  Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// Both corners are read from the old box before the assignment. A default box is a point at the
// origin, not an empty box: adding (1, 1, 1) to it gives the box from 0 to 1.
void Bounds::encapsulate(const Vec3& p) { *this = fromMinMax(glm::min(min(), p), glm::max(max(), p)); }

// Moves the centre as a point and sizes the box with the absolute values of the upper 3 x 3 part,
// which gives the same box as transforming all eight corners. A quarter turn about z takes
// half-sizes (1, 2, 3) to (2, 1, 3). Expects an affine matrix, as nothing is divided by w.
Bounds Bounds::transformed(const Mat4& m) const {
  Vec3 c = Vec3(m * Vec4(center, 1.0f));
  Mat4 a(0.0f);
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) a[col][row] = std::abs(m[col][row]);
  Vec3 e = Vec3(a * Vec4(extents, 0.0f));
  return {c, e};
}

void Mesh::setVertices(std::vector<Vec3> vertices) {
  // Checked before anything is stored. Going below the highest index in use therefore needs new
  // triangles, or clear(), first.
  for (auto& list : subMeshes_)
    for (int i : list)
      if (static_cast<size_t>(i) >= vertices.size())
        throw EngineFailure("mesh \"" + name_ + "\": " + std::to_string(vertices.size()) +
                            " vertices are fewer than the triangles use (index " + std::to_string(i) + ")");
  vertices_ = std::move(vertices);
  // Only the counts are compared: new positions with the same count keep the old normals, so call
  // recalculateNormals() when the shape changes.
  if (normals_.size() != vertices_.size()) normals_.clear();
  if (uv_.size() != vertices_.size()) uv_.clear();
  if (colors_.size() != vertices_.size()) colors_.clear();
  boundsDirty_ = true;
  changed();
}

namespace {
template <class V>
void checkAttribute(const std::string& mesh, const char* what, const V& values, size_t vertexCount) {
  if (!values.empty() && values.size() != vertexCount)
    throw EngineFailure("mesh \"" + mesh + "\": " + std::to_string(values.size()) + " " + what + " for " +
                        std::to_string(vertexCount) + " vertices (give one per vertex, or none)");
}
}  // namespace

void Mesh::setNormals(std::vector<Vec3> normals) {
  checkAttribute(name_, "normals", normals, vertices_.size());
  normals_ = std::move(normals);
  changed();
}

void Mesh::setUV(std::vector<Vec2> uv) {
  checkAttribute(name_, "texture coordinates", uv, vertices_.size());
  uv_ = std::move(uv);
  changed();
}

void Mesh::setColors(std::vector<Color> colors) {
  checkAttribute(name_, "colours", colors, vertices_.size());
  colors_ = std::move(colors);
  changed();
}

// Requires whole triangles, with indices from 0 to vertexCount() - 1. recalculateNormals() relies
// on this and indexes vertices_ with no check of its own.
void Mesh::checkIndices(const std::vector<int>& indices) const {
  if (indices.size() % 3 != 0)
    throw EngineFailure("mesh \"" + name_ + "\": " + std::to_string(indices.size()) +
                        " triangle indices is not a multiple of 3");
  for (size_t k = 0; k < indices.size(); ++k)
    if (indices[k] < 0 || static_cast<size_t>(indices[k]) >= vertices_.size())
      throw EngineFailure("mesh \"" + name_ + "\": triangle index " + std::to_string(indices[k]) + " at position " +
                          std::to_string(k) + " is outside the " + std::to_string(vertices_.size()) + " vertices");
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  all.reserve(indexCount());
  for (auto& list : subMeshes_) all.insert(all.end(), list.begin(), list.end());
  return all;
}

// The reference points into subMeshes_, so a later setSubMeshCount() or setTriangles() can
// invalidate it.
const std::vector<int>& Mesh::triangles(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount())
    throw EngineFailure("mesh \"" + name_ + "\": sub-mesh " + std::to_string(subMesh) + " is outside " +
                        std::to_string(subMeshCount()));
  return subMeshes_[static_cast<size_t>(subMesh)];
}

void Mesh::setTriangles(std::vector<int> indices) {
  checkIndices(indices);
  subMeshes_.assign(1, std::move(indices));
  changed();
}

void Mesh::setTriangles(std::vector<int> indices, int subMesh) {
  if (subMesh < 0 || subMesh >= subMeshCount())
    throw EngineFailure("mesh \"" + name_ + "\": sub-mesh " + std::to_string(subMesh) + " is outside " +
                        std::to_string(subMeshCount()) + " (set the sub-mesh count first)");
  checkIndices(indices);
  subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
  changed();
}

void Mesh::setSubMeshCount(int count) {
  if (count < 1) throw EngineFailure("mesh \"" + name_ + "\": a mesh has at least one sub-mesh, got " + std::to_string(count));
  subMeshes_.resize(static_cast<size_t>(count));
  changed();
}

size_t Mesh::indexCount() const {
  size_t n = 0;
  for (auto& list : subMeshes_) n += list.size();
  return n;
}

// Const callers still fill the cache, which is why bounds_ and boundsDirty_ are mutable. A box
// given to setBounds() is returned as it is until setVertices(), clear() or recalculateBounds()
// marks it dirty.
const Bounds& Mesh::bounds() const {
  if (boundsDirty_) {
    if (vertices_.empty()) {
      bounds_ = {};
    } else {
      Vec3 lo = vertices_[0], hi = vertices_[0];
      for (auto& v : vertices_) lo = glm::min(lo, v), hi = glm::max(hi, v);
      bounds_ = Bounds::fromMinMax(lo, hi);
    }
    boundsDirty_ = false;
  }
  return bounds_;
}

void Mesh::setBounds(const Bounds& b) {
  bounds_ = b;
  boundsDirty_ = false;
  changed();
}

void Mesh::recalculateBounds() {
  boundsDirty_ = true;
  bounds();
  changed();
}

// Adds up unnormalised face normals at each vertex, then scales the sums to length 1. The length
// of a cross product is twice the triangle's area, so a triangle of area 2 pulls a shared vertex
// four times as hard as one of area 0.5.
void Mesh::recalculateNormals() {
  std::vector<Vec3> n(vertices_.size(), Vec3(0));
  for (auto& list : subMeshes_)
    for (size_t k = 0; k + 2 < list.size(); k += 3) {
      const Vec3& a = vertices_[static_cast<size_t>(list[k])];
      const Vec3& b = vertices_[static_cast<size_t>(list[k + 1])];
      const Vec3& c = vertices_[static_cast<size_t>(list[k + 2])];
      // Clockwise triangles face the viewer in this left-handed space, so b-a x c-a points outwards.
      Vec3 face = glm::cross(b - a, c - a);
      for (size_t j = 0; j < 3; ++j) n[static_cast<size_t>(list[k + j])] += face;
    }
  for (auto& v : n) {
    float len = glm::length(v);
    // A vertex that no triangle uses, or whose faces cancel out, has a zero sum; it gets a zero
    // normal, as dividing by 0 would give NaN.
    v = len > 0 ? v / len : Vec3(0, 0, 0);
  }
  normals_ = std::move(n);
  changed();
}

void Mesh::clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  subMeshes_.assign(1, {});
  boundsDirty_ = true;
  changed();
}

// --- primitives ---

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Collects one shape's points and indices. add() keeps v, n and uv the same length and returns the
// index to use in tri; finish() moves the arrays out, so a Builder makes one mesh.
struct Builder {
  std::vector<Vec3> v, n;
  std::vector<Vec2> uv;
  std::vector<int> tri;
  int add(Vec3 p, Vec3 normal, Vec2 t) {
    v.push_back(p), n.push_back(normal), uv.push_back(t);
    return static_cast<int>(v.size()) - 1;
  }
  // A quad a b c d, listed clockwise as seen from the side it faces.
  void quad(int a, int b, int c, int d) { tri.insert(tri.end(), {a, b, c, a, c, d}); }
  std::shared_ptr<Mesh> finish(const char* name) {
    auto m = std::make_shared<Mesh>(name);
    // Vertices go first: the setters that follow compare against their count.
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUV(std::move(uv));
    m->setTriangles(std::move(tri));
    m->recalculateBounds();
    return m;
  }
};

std::shared_ptr<Mesh> makeCube() {
  Builder b;
  // Each face: normal, and its right and up directions as seen from outside.
  const std::array<std::array<Vec3, 3>, 6> faces = {{
      {Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, 1, 0)},   // front (towards -z)
      {Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, 1, 0)},   // back
      {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)},    // right
      {Vec3(-1, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0)},  // left
      {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},    // top
      {Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)},  // bottom
  }};
  // Faces share no corners, since each needs its own normal for a hard edge. The order lower left,
  // upper left, upper right, lower right is clockwise from outside.
  for (auto& [normal, right, up] : faces) {
    Vec3 c = normal * 0.5f;
    int a = b.add(c - right * 0.5f - up * 0.5f, normal, {0, 0});
    int u = b.add(c - right * 0.5f + up * 0.5f, normal, {0, 1});
    int r = b.add(c + right * 0.5f + up * 0.5f, normal, {1, 1});
    int d = b.add(c + right * 0.5f - up * 0.5f, normal, {1, 0});
    b.quad(a, u, r, d);
  }
  return b.finish("Cube");
}

// A surface of revolution about y: `profile(t)` gives (radius, height, normal-in-profile) for t in [0, 1]
// from the bottom to the top.
template <class Profile>
void revolve(Builder& b, int segments, int rows, Profile profile) {
  int first = static_cast<int>(b.v.size());
  for (int r = 0; r <= rows; ++r) {
    float t = static_cast<float>(r) / static_cast<float>(rows);
    auto [radius, height, nr, ny] = profile(t);
    // Runs to segments inclusive: the last column sits on the first but has u = 1 instead of 0, so
    // the texture doesn't run backwards across the seam. With 24 segments a row has 25 vertices.
    for (int s = 0; s <= segments; ++s) {
      float a = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
      Vec3 dir(std::sin(a), 0, std::cos(a));
      b.add(Vec3(dir.x * radius, height, dir.z * radius), glm::normalize(Vec3(dir.x * nr, ny, dir.z * nr)),
            {static_cast<float>(s) / static_cast<float>(segments), t});
    }
  }
  int stride = segments + 1;
  for (int r = 0; r < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      // lo is in the lower row and hi straight above it. With 24 segments and first at 0, row 1
      // and segment 2 give lo = 27 and hi = 52.
      int lo = first + r * stride + s, hi = lo + stride;
      b.quad(lo, lo + 1, hi + 1, hi);
    }
}

void cap(Builder& b, int segments, float y, float radius, bool top) {
  Vec3 normal(0, top ? 1.0f : -1.0f, 0);
  int centre = b.add(Vec3(0, y, 0), normal, {0.5f, 0.5f});
  int first = static_cast<int>(b.v.size());
  for (int s = 0; s <= segments; ++s) {
    float a = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
    b.add(Vec3(std::sin(a) * radius, y, std::cos(a) * radius), normal, {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f});
  }
  for (int s = 0; s < segments; ++s) {
    // The angles run from +z towards +x, which is clockwise seen from above, so the bottom cap
    // swaps the two rim points to face down.
    if (top) b.tri.insert(b.tri.end(), {centre, first + s, first + s + 1});
    else b.tri.insert(b.tri.end(), {centre, first + s + 1, first + s});
  }
}

constexpr int kSegments = 24;

std::shared_ptr<Mesh> makeSphere() {
  Builder b;
  revolve(b, kSegments, 16, [](float t) {
    float polar = (1.0f - t) * kPi;  // from the bottom pole (pi) to the top (0)
    float r = std::sin(polar), y = std::cos(polar);
    // A sphere's normal is the direction from its centre, so (r, y) serves unhalved.
    return std::array<float, 4>{r * 0.5f, y * 0.5f, r, y};
  });
  return b.finish("Sphere");
}

std::shared_ptr<Mesh> makeCapsule() {
  Builder b;
  constexpr int capRows = 8;
  // Bottom hemisphere, the straight part, top hemisphere: one profile of 2 * capRows + 1 rows.
  revolve(b, kSegments, 2 * capRows + 1, [](float t) {
    // Rows 0 to 8 are the bottom cap and 9 to 17 the top one; the step from 8 to 9 is the straight
    // side, y = -0.5 to 0.5. The pieces meet at those rows, so a rounding error in row does no
    // harm.
    float row = t * (2 * capRows + 1);
    if (row <= capRows) {  // bottom cap: from the pole to the equator
      float polar = kPi - (row / capRows) * (kPi / 2);
      return std::array<float, 4>{std::sin(polar) * 0.5f, -0.5f + std::cos(polar) * 0.5f, std::sin(polar), std::cos(polar)};
    }
    if (row >= capRows + 1) {  // top cap
      float polar = (kPi / 2) - ((row - capRows - 1) / capRows) * (kPi / 2);
      return std::array<float, 4>{std::sin(polar) * 0.5f, 0.5f + std::cos(polar) * 0.5f, std::sin(polar), std::cos(polar)};
    }
    float y = -0.5f + (row - capRows);
    return std::array<float, 4>{0.5f, y, 1.0f, 0.0f};
  });
  return b.finish("Capsule");
}

std::shared_ptr<Mesh> makeCylinder() {
  Builder b;
  revolve(b, kSegments, 1, [](float t) { return std::array<float, 4>{0.5f, -1.0f + 2.0f * t, 1.0f, 0.0f}; });
  cap(b, kSegments, 1.0f, 0.5f, true);
  cap(b, kSegments, -1.0f, 0.5f, false);
  return b.finish("Cylinder");
}

std::shared_ptr<Mesh> makePlane() {
  Builder b;
  constexpr int cells = 10;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      b.add(Vec3(static_cast<float>(x) - 5.0f, 0, static_cast<float>(z) - 5.0f), Vec3(0, 1, 0),
            {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      int lo = z * (cells + 1) + x, hi = lo + cells + 1;
      b.quad(lo, hi, hi + 1, lo + 1);
    }
  return b.finish("Plane");
}

std::shared_ptr<Mesh> makeQuad() {
  Builder b;
  Vec3 n(0, 0, -1);
  int a = b.add({-0.5f, -0.5f, 0}, n, {0, 0});
  int u = b.add({-0.5f, 0.5f, 0}, n, {0, 1});
  int r = b.add({0.5f, 0.5f, 0}, n, {1, 1});
  int d = b.add({0.5f, -0.5f, 0}, n, {1, 0});
  b.quad(a, u, r, d);
  return b.finish("Quad");
}

// Kept in the order of the Primitive enumerators, as names and enumerators are converted by
// position.
constexpr std::array<const char*, 6> kPrimitiveNames = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};

}  // namespace

std::shared_ptr<Mesh> primitiveMesh(Primitive p) {
  // All six are built together at the first call and kept until the program ends. The order has to
  // match the enumerators, since p is the index.
  static const std::array<std::shared_ptr<Mesh>, 6> meshes = {makeCube(), makeSphere(), makeCapsule(),
                                                             makeCylinder(), makePlane(), makeQuad()};
  return meshes[static_cast<size_t>(p)];
}

bool primitiveFromName(std::string_view name, Primitive& out) {
  for (size_t i = 0; i < kPrimitiveNames.size(); ++i)
    if (name == kPrimitiveNames[i]) {
      out = static_cast<Primitive>(i);
      return true;
    }
  return false;
}

const char* primitiveName(Primitive p) { return kPrimitiveNames[static_cast<size_t>(p)]; }

}  // namespace somnia
