/*
 * Checks the built-in shapes, meshes built at run time and the way a MeshFilter hands them out.
 * The ring helper builds the run-time mesh that several tests change. Vertices go in before
 * triangles, because each index is checked against the vertices present, and a refused change must
 * leave the mesh as it was. Bounds follow the vertices unless set by hand. A filter copies a
 * shared mesh on the first mesh() call, so the built-in shapes keep their data.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "platform/core/ref.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "render_fixture.h"

namespace somnia {
namespace {

using ::testing::HasSubstr;

struct PrimitiveCase {
  Primitive primitive;
  size_t vertices, indices;
  Vec3 min, max;
};

TEST(Mesh, PrimitivesHaveTheirDocumentedSizesAndFaceOutwards) {
  // Index counts are three per triangle: the cube's 36 are 12 triangles, two for each of 6 faces,
  // and its 24 vertices give each face four corners of its own.
  const PrimitiveCase cases[] = {
      {Primitive::Cube, 24, 36, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {Primitive::Sphere, 425, 2304, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {Primitive::Capsule, 450, 2448, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {Primitive::Cylinder, 102, 288, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {Primitive::Plane, 121, 600, {-5, 0, -5}, {5, 0, 5}},
      {Primitive::Quad, 4, 6, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
  };
  for (const PrimitiveCase& c : cases) {
    SCOPED_TRACE(primitiveName(c.primitive));
    const Mesh& m = *primitiveMesh(c.primitive);
    EXPECT_EQ(c.vertices, m.vertexCount());
    EXPECT_EQ(c.indices, m.indexCount());
    EXPECT_EQ(m.vertexCount(), m.normals().size());
    EXPECT_EQ(m.vertexCount(), m.uv().size());
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(c.min[axis], m.bounds().min()[axis], 1e-5f);
      EXPECT_NEAR(c.max[axis], m.bounds().max()[axis], 1e-5f);
    }
    // Front faces are clockwise as seen from outside: the winding agrees with the vertex normals.
    auto tri = m.triangles();
    // Counted rather than checked one by one, so a shape with reversed winding gives one failure
    // instead of hundreds.
    int wrong = 0;
    for (size_t k = 0; k < tri.size(); k += 3) {
      Vec3 a = m.vertices()[tri[k]], b = m.vertices()[tri[k + 1]], d = m.vertices()[tri[k + 2]];
      Vec3 face = glm::cross(b - a, d - a);
      if (glm::length(face) < 1e-8f) continue;  // the poles' slivers
      Vec3 normal = m.normals()[tri[k]] + m.normals()[tri[k + 1]] + m.normals()[tri[k + 2]];
      if (glm::dot(face, normal) <= 0) ++wrong;
    }
    EXPECT_EQ(0, wrong);
  }
  Primitive p;
  EXPECT_TRUE(primitiveFromName("Capsule", p));
  EXPECT_EQ(Primitive::Capsule, p);
  EXPECT_FALSE(primitiveFromName("cube", p));
}

// The gaze ring the game builds at run time: pairs of vertices on the unit circle, z 0 inside and 1 outside.
std::shared_ptr<Mesh> ring(int segments) {
  std::vector<Vec3> v;
  // Room for one group of six more than the second loop fills, so the last six indices stay 0 and
  // form two triangles without area. For 20 segments that is 126 indices, 120 of them filled.
  std::vector<int> t(static_cast<size_t>(6 * (segments + 1)), 0);
  // Runs to segments inclusive: the last pair lies at the first pair's place and closes the ring,
  // which gives 2 * (20 + 1) = 42 vertices for 20 segments.
  for (int i = 0; i <= segments; ++i) {
    float a = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * std::numbers::pi_v<float>;
    v.emplace_back(std::sin(a), std::cos(a), 0.0f);
    v.emplace_back(std::sin(a), std::cos(a), 1.0f);
  }
  for (int i = 0; i < segments; ++i) {
    int k = 6 * i;
    // Even numbers are the z 0 vertices and odd ones z 1. Segment 0 gives 1, 0, 2 and 1, 2, 3, two
    // triangles sharing the edge from 1 to 2.
    int q[6] = {2 * i + 1, 2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 2, 2 * i + 3};
    for (int j = 0; j < 6; ++j) t[static_cast<size_t>(k + j)] = q[j];
  }
  auto m = std::make_shared<Mesh>("ring");
  m->setVertices(std::move(v));
  m->setTriangles(std::move(t));
  m->recalculateBounds();
  return m;
}

TEST(Mesh, RuntimeMeshesKeepTheirDataAndRecalculateBoundsAfterChanges) {
  auto m = ring(20);
  EXPECT_EQ(42u, m->vertexCount());
  ASSERT_EQ(126u, m->indexCount());
  for (size_t i = 120; i < 126; ++i) EXPECT_EQ(0, m->triangles()[i]);
  EXPECT_NEAR(-1, m->bounds().min().x, 1e-5f);
  EXPECT_NEAR(1, m->bounds().max().y, 1e-5f);
  EXPECT_NEAR(0, m->bounds().min().z, 1e-5f);
  EXPECT_NEAR(1, m->bounds().max().z, 1e-5f);

  unsigned long before = m->version();
  std::vector<Vec3> moved = m->vertices();
  for (auto& p : moved) p *= 3.0f;
  m->setVertices(moved);
  EXPECT_GT(m->version(), before);
  EXPECT_NEAR(3, m->bounds().max().x, 1e-5f);  // worked out again on demand

  m->setBounds(Bounds{{0, 0, 0}, {9, 9, 9}});  // set by hand: kept until the vertices change
  EXPECT_EQ(Vec3(9, 9, 9), m->bounds().extents);
  m->recalculateBounds();
  // The box runs from -3 to 3, and extents are half its size.
  EXPECT_NEAR(3, m->bounds().extents.x, 1e-5f);
}

TEST(Mesh, BadDataIsRefusedAndLeavesTheMeshAsItWas) {
  // Four segments give 10 vertices, so 9 is the highest valid index and 10 the first one refused.
  auto m = ring(4);
  const std::vector<int> before = m->triangles();
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* message;
  } cases[] = {
      {"index past the end", [&] { m->setTriangles({0, 1, 10}); }, "triangle index 10 at position 2 is outside the 10 vertices"},
      {"negative index", [&] { m->setTriangles({0, -1, 2}); }, "triangle index -1"},
      {"not whole triangles", [&] { m->setTriangles({0, 1}); }, "2 triangle indices is not a multiple of 3"},
      {"too few vertices", [&] { m->setVertices({{0, 0, 0}}); }, "1 vertices are fewer than the triangles use"},
      {"normals per vertex", [&] { m->setNormals({{0, 0, 1}}); }, "1 normals for 10 vertices"},
      {"sub-mesh outside", [&] { m->setTriangles({0, 1, 2}, 3); }, "sub-mesh 3 is outside 1"},
      {"no sub-mesh", [&] { m->setSubMeshCount(0); }, "at least one sub-mesh"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.change();
      ADD_FAILURE() << "no error";
    } catch (const EngineFailure& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    EXPECT_EQ(before, m->triangles());
    EXPECT_EQ(10u, m->vertexCount());
  }
}

TEST(Mesh, SubMeshesAndNormals) {
  Mesh m("two quads");
  m.setVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  m.setSubMeshCount(2);
  m.setTriangles({0, 1, 2}, 0);
  m.setTriangles({0, 2, 3}, 1);
  EXPECT_EQ(2, m.subMeshCount());
  EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 2, 3}), m.triangles());
  // For the first triangle the edges from vertex 0 are (0, 2, 0) and (2, 2, 0); their cross
  // product is (0, 0, -4), which becomes (0, 0, -1) at unit length.
  m.recalculateNormals();
  for (auto& n : m.normals()) EXPECT_EQ(Vec3(0, 0, -1), n);  // clockwise from -z: facing -z
  // Fewer vertices than before drops attributes that no longer fit.
  m.setTriangles({0, 1, 2});
  // Works only after the triangles were cut down: while one still used vertex 3, three vertices
  // would be refused as too few.
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  EXPECT_TRUE(m.normals().empty());
}

class MeshFilterTest : public testing::RenderTest {};

TEST_F(MeshFilterTest, OwnMeshIsACopyMadeOnFirstAccess) {
  GameObject& a = engine.scene().createObject("A");
  GameObject& b = engine.scene().createObject("B");
  auto& fa = a.addComponent<MeshFilter>();
  auto& fb = b.addComponent<MeshFilter>();
  fa.setSharedMesh(primitiveMesh(Primitive::Cube));
  fb.setSharedMesh(primitiveMesh(Primitive::Cube));

  Mesh& own = fa.mesh();
  EXPECT_EQ(&own, &fa.mesh());
  EXPECT_EQ(&own, fa.sharedMesh());
  // As many vertices as the cube has, so the copy's triangles stay valid.
  own.setVertices(std::vector<Vec3>(24, Vec3(1, 1, 1)));
  EXPECT_EQ(primitiveMesh(Primitive::Cube).get(), fb.sharedMesh());
  EXPECT_NE(Vec3(1, 1, 1), primitiveMesh(Primitive::Cube)->vertices()[0]);

  auto built = ring(8);
  fb.setMesh(built);
  EXPECT_EQ(built.get(), &fb.mesh());  // given as its own: no copy
  auto& renderer = b.addComponent<MeshRenderer>();
  EXPECT_NEAR(1, renderer.localBounds().max().x, 1e-5f);
  b.transform().setLocalScale({2, 2, 2});
  b.transform().setLocalPosition({10, 0, 0});
  // Scaled by 2 and moved by 10, the ring's -1 to 1 along x becomes 8 to 12.
  EXPECT_NEAR(12, renderer.bounds().max().x, 1e-4f);
  EXPECT_NEAR(8, renderer.bounds().min().x, 1e-4f);
}

}  // namespace
}  // namespace somnia
