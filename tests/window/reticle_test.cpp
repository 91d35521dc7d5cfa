// The headset's ring reticle: a ring drawn a fixed distance ahead of the eyes, sized by its material.
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "window_fixture.h"

namespace somnia {
namespace {

using testing::Picture;
using testing::WindowTest;

// The ring mesh as the gaze ray builds it: pairs of vertices (sin a, cos a, 0 inner / 1 outer).
std::shared_ptr<Mesh> ringMesh(int segments) {
  std::vector<Vec3> v;
  std::vector<int> t;
  for (int i = 0; i <= segments; ++i) {
    float a = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * 3.14159265f;
    v.push_back({std::sin(a), std::cos(a), 0});
    v.push_back({std::sin(a), std::cos(a), 1});
  }
  for (int i = 0; i < segments; ++i)
    for (int k : {2 * i + 1, 2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 2, 2 * i + 3}) t.push_back(k);
  for (int k = 0; k < 6; ++k) t.push_back(0);
  auto m = std::make_shared<Mesh>("reticle");
  m->setVertices(v);
  m->setTriangles(t);
  return m;
}

class ReticleTest : public WindowTest {
 protected:
  void SetUp() override {
    engine.screen() = {1280, 720};
    renderer->setSize(1280, 720);
    write("materials/ring.yaml", "shader: ring reticle\ncolors:\n  _Color: [1, 1, 1, 1]\n");
    startScene(R"(
objects:
  - name: Head
    tag: MainCamera
    components: [{type: Camera, fieldOfView: 60, clearFlags: SolidColor, backgroundColor: [0, 0, 0]}]
    children:
      - name: Reticle
        components:
          - type: MeshFilter
          - {type: MeshRenderer, materials: [materials/ring.yaml]}
  - name: Wall
    position: [0, 0, 3]
    scale: [10, 10, 1]
    components: [{type: MeshFilter, mesh: Cube}, {type: MeshRenderer}]
)");
    find("Reticle").getComponent<MeshFilter>()->setMesh(ringMesh(20));
    ring = &find("Reticle").getComponent<MeshRenderer>()->material();
    ring->setFloat("_DistanceInMeters", 10);
    renderer->ambient = Color::black();  // the wall in front of the ring is black
  }
  void size(float inner, float outer) {
    ring->setFloat("_InnerDiameter", inner);
    ring->setFloat("_OuterDiameter", outer);
  }
  // Lit pixels along the row through the centre, as distances from the centre.
  static std::vector<int> litAlongRow(const Picture& p) {
    std::vector<int> out;
    for (int x = 0; x < p.width; ++x)
      if (p.at(x, p.height / 2).r > 0.5f) out.push_back(std::abs(x - p.width / 2));
    return out;
  }
  Material* ring = nullptr;
};

TEST_F(ReticleTest, AtRestTheRingIsADotAtTheCentreAndOnAButtonAWiderRing) {
  // Pixels per tangent unit at 720 rows and 60 degrees: 360 / tan(30 degrees).
  const float perTangent = 360.0f / std::tan(3.14159265f / 6);
  size(0, 0.0873f);  // the rest angles 0 and 0.5 degrees, at 10 m
  Picture rest = frame();
  EXPECT_GT(rest.centre().r, 0.5f) << "a dot at the centre";
  std::vector<int> restLit = litAlongRow(rest);
  ASSERT_FALSE(restLit.empty());
  const int restReach = *std::max_element(restLit.begin(), restLit.end());
  EXPECT_LE(restReach, 4);

  size(0.2618f, 0.3491f);  // on a button: 1.5 and 2 degrees
  Picture on = frame();
  EXPECT_LT(on.centre().r, 0.1f) << "the ring is open in the middle";
  std::vector<int> onLit = litAlongRow(on);
  ASSERT_FALSE(onLit.empty());
  const float inner = 0.2618f / 2 / 10 * perTangent, outer = 0.3491f / 2 / 10 * perTangent;
  for (int d : onLit) {
    EXPECT_GE(d, inner - 1.5f);
    EXPECT_LE(d, outer + 1.5f);
  }
  EXPECT_GT(*std::max_element(onLit.begin(), onLit.end()), restReach + 5);
}

TEST_F(ReticleTest, TheRingIsDrawnOverWhatIsCloserThanItsDistance) {
  size(0, 0.2f);
  find("Wall").transform().setLocalPosition({0, 0, 1});  // the wall is nearer than the ring's 10 m
  EXPECT_GT(frame().centre().r, 0.5f);
  ring->setColor(Color(1, 0, 0, 1));
  Color c = frame().centre();
  EXPECT_GT(c.r, 0.5f);
  EXPECT_LT(c.g, 0.1f) << "in the material's colour";
}

}  // namespace
}  // namespace somnia
