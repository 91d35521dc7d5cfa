// Camera filters drawn as image passes over their camera's picture.
#include "platform/render/camera.h"
#include "platform/render/camera_filter.h"
#include "window_fixture.h"

namespace somnia {
namespace {

using testing::Picture;
using testing::WindowTest;

// Pixels in pure green, the ink colour the tests give the comics look.
int greenInk(const Picture& p) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += p.at(x, y).g > 0.9f && p.at(x, y).r < 0.1f;
  return n;
}

class FiltersTest : public WindowTest {
 protected:
  void SetUp() override {
    write("materials/red.yaml", "shader: standard\ncolors:\n  _Color: [1, 0.1, 0.1]\n");
    write("materials/blue.yaml", "shader: standard\ncolors:\n  _Color: [0.1, 0.2, 1]\n");
    startScene(R"(
objects:
  - name: Head
    tag: MainCamera
    components:
      - {type: Camera, clearFlags: SolidColor, backgroundColor: [0.4, 0.4, 0.4]}
  - name: Crate
    position: [-0.7, 0, 3]
    rotation: [20, 30, 0]
    components: [{type: MeshFilter, mesh: Cube}, {type: MeshRenderer, materials: [materials/red.yaml]}]
  - name: Ball
    position: [0.8, 0, 3]
    components: [{type: MeshFilter, mesh: Sphere}, {type: MeshRenderer, materials: [materials/blue.yaml]}]
  - name: Lamp
    position: [0, 1, 1]
    components: [{type: Light, range: 10}]
)");
  }
};

TEST_F(FiltersTest, EachFilterChangesThePictureAndSwitchingItOffRestoresIt) {
  Picture plain = frame();
  GameObject& head = find("Head");
  for (const CameraFilterKind& kind : cameraFilterKinds()) {
    SCOPED_TRACE(kind.type);
    auto& filter = static_cast<CameraFilter&>(head.addComponent(kind.type));
    Picture filtered = frame(0.25f);  // a quarter second on, so that moving looks have moved
    EXPECT_GT(filtered.difference(plain), 0.01) << "a measurable change";
    EXPECT_EQ(1, renderer->stats().filterPasses);
    filter.setEnabled(false);
    EXPECT_EQ(0.0, frame().difference(plain));
    filter.destroy();
  }
}

TEST_F(FiltersTest, HorrorAndComicsLooksFollowTheirParameters) {
  Picture plain = frame();
  auto& horror = static_cast<CameraFilter&>(find("Head").addComponent("HorrorFilter"));
  Picture tv = frame();
  // The TV look drains the colour: the red crate and the blue ball come close to grey-green.
  Color crate = plain.at(kWidth / 2 - 40, kHeight / 2), crateTv = tv.at(kWidth / 2 - 40, kHeight / 2);
  EXPECT_LT(crateTv.r - crateTv.b, (crate.r - crate.b) * 0.5f);
  horror.setFloat("intensity", 0);
  EXPECT_LT(frame().difference(plain), 0.002) << "intensity 0 leaves the picture as it was";
  horror.setEnabled(false);

  auto& comics = static_cast<CameraFilter&>(find("Head").addComponent("ComicsFilter"));
  comics.setColor("inkColor", Color(0, 1, 0, 1));
  EXPECT_GT(greenInk(frame()), 100) << "edges in the ink colour";
  EXPECT_EQ(0, greenInk(plain));
}

// Light labels on a dark panel stay light under the comics look: the ink outlines thin strokes from the
// dark side instead of covering them.
TEST_F(FiltersTest, ComicsKeepsThinLightStrokesLight) {
  write("materials/white.yaml", "shader: unlit\ncolors:\n  _Color: [0.95, 0.95, 1]\n");
  startScene(R"(
objects:
  - name: Head
    tag: MainCamera
    components:
      - {type: Camera, fieldOfView: 60, clearFlags: SolidColor, backgroundColor: [0.1, 0.12, 0.2]}
      - {type: ComicsFilter}
  - name: Stroke
    position: [0, 0, 3]
    scale: [0.04, 1, 0.01]
    components: [{type: MeshFilter, mesh: Cube}, {type: MeshRenderer, materials: [materials/white.yaml]}]
)");
  // The stroke is about 4 px wide: its middle column must stay light.
  Picture p = frame();
  float brightest = 0;
  for (int x = kWidth / 2 - 3; x <= kWidth / 2 + 3; ++x) brightest = std::max(brightest, p.at(x, kHeight / 2).r);
  EXPECT_GT(brightest, 0.6f);
}

// The comics look inks the edges it finds in pure green (and finds them all over the horror look's grain); the
// horror look drains and tints whatever it is given. The order on the object decides which sees the other's work.
TEST_F(FiltersTest, SeveralFiltersRunInTheirOrderOnTheObject) {
  GameObject& head = find("Head");
  auto addComics = [&] { static_cast<CameraFilter&>(head.addComponent("ComicsFilter")).setColor("inkColor", Color(0, 1, 0, 1)); };
  head.addComponent("HorrorFilter");
  addComics();
  const int inkedLast = greenInk(frame());
  EXPECT_EQ(2, renderer->stats().filterPasses);
  EXPECT_GT(inkedLast, 100) << "horror, then comics: the ink is drawn last and stays pure";

  for (auto& c : head.components())
    if (dynamic_cast<CameraFilter*>(c.get())) c->destroy();
  frame();
  addComics();
  head.addComponent("HorrorFilter");
  const int inkedFirst = greenInk(frame());
  EXPECT_EQ(2, renderer->stats().filterPasses);
  EXPECT_LT(inkedFirst, inkedLast / 10) << "comics, then horror: the horror look drains the ink";
}

}  // namespace
}  // namespace somnia
