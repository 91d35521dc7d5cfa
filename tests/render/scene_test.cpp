/*
 * Starts scenes from YAML text and checks what the render module then draws, lights and reports.
 * Components in the scene feed the module's frame snapshot, which leaves out what is disabled or
 * sits on an inactive object; a test that changes a component asks for a new snapshot or runs
 * another frame before it looks again. Quality settings belong to the module and outlast a scene,
 * while light maps go with the scene that named them. Asset files are written before the scene
 * that names them starts, and mistakes in a scene are reported with line and column.
 */
#include <gmock/gmock.h>

#include "platform/render/camera.h"
#include "platform/render/camera_filter.h"
#include "platform/render/light.h"
#include "platform/render/lightmap_settings.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "render_fixture.h"

namespace somnia {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::RenderTest;

class RenderSceneTest : public RenderTest {};

TEST_F(RenderSceneTest, EveryCameraFilterIsATypeOfItsOwnWithItsParameters) {
  const char* names[] = {"HorrorFilter", "ComicsFilter", "BloodFilter", "BloodVisionFilter", "Distortion3DFilter",
                         "OldMovieFilter", "FlagDistortionFilter", "AuraFilter", "VHSRewindFilter", "VHSFilter",
                         "ShieldFilter"};
  // With equal counts, finding each of these names below proves the list complete, as long as the
  // names differ.
  ASSERT_EQ(std::size(names), cameraFilterKinds().size());
  for (const char* name : names) {
    const ComponentType* type = ComponentRegistry::instance().find(name);
    ASSERT_NE(nullptr, type) << name;
    EXPECT_NE(nullptr, type->findField("intensity")) << name;
  }
  startScene(R"(
objects:
  - name: LeftEye
    components:
      - type: Camera
        stereoEye: Left
        rect: [0, 0, 0.5, 1]
      - type: HorrorFilter
        enabled: false
      - type: BloodFilter
        intensity: 0.25
        bloodColor: [1, 0, 0]
      - type: ComicsFilter
)");
  GameObject& eye = find("LeftEye");
  CameraFilter* horror = findCameraFilter(eye, "HorrorFilter");
  CameraFilter* blood = findCameraFilter(eye, "BloodFilter");
  ASSERT_TRUE(horror && blood);
  EXPECT_EQ(nullptr, findCameraFilter(eye, "VHSFilter"));
  EXPECT_EQ("BloodFilter", blood->filterName());
  EXPECT_FALSE(horror->enabled());
  EXPECT_FLOAT_EQ(0.25f, blood->getFloat("intensity"));
  // The file gives three numbers; alpha is then 1.
  EXPECT_EQ(Color(1, 0, 0, 1), blood->getColor("bloodColor"));
  EXPECT_FLOAT_EQ(0.5f, blood->getFloat("coverage"));  // the default
  try {
    blood->getFloat("grain");
    ADD_FAILURE();
  } catch (const EngineFailure& e) {
    // Only the float parameters are listed, so bloodColor is missing from the text.
    EXPECT_STREQ("BloodFilter has no float parameter \"grain\" (it has intensity, coverage, dripSpeed)", e.what());
  }

  const FrameSnapshot& frame = render().frameSnapshot();
  ASSERT_EQ(1u, frame.views.size());
  // Filters keep the order of the components, and the disabled horror filter is left out.
  EXPECT_THAT(frame.views[0].filters, ElementsAre(blood, findCameraFilter(eye, "ComicsFilter")));
  horror->setEnabled(true);
  EXPECT_EQ(horror, render().frameSnapshot().views[0].filters.front());

  EXPECT_THAT(sceneError("objects:\n  - components:\n      - type: AuraFilter\n        glow: 1\n"),
              HasSubstr("4:9: objects[0].components[0].glow: unknown parameter of AuraFilter (it has intensity, spread, speed, auraColor)"));
}

TEST_F(RenderSceneTest, PixelLightsFollowTheQualitySettingsAndRenderModes) {
  startScene(R"(
objects:
  - name: Near
    position: [0, 0, 1]
    components: [{type: Light, range: 10, intensity: 1}]
  - name: Far
    position: [0, 0, 8]
    components: [{type: Light, range: 10, intensity: 1}]
  - name: Sun
    components: [{type: Light, lightType: Directional, intensity: 0.1, renderMode: Important}]
  - name: Fill
    components: [{type: Light, intensity: 5, renderMode: NotImportant}]
  - name: Outside
    position: [0, 0, 50]
    components: [{type: Light, range: 10}]
)");
  const Light* near = find("Near").getComponent<Light>();
  const Light* far = find("Far").getComponent<Light>();
  const Light* sun = find("Sun").getComponent<Light>();
  EXPECT_EQ(Light::Type::Directional, sun->type);
  EXPECT_EQ(5u, render().lights().size());

  QualitySettings& q = render().quality();
  EXPECT_EQ(4, q.pixelLightCount());
  // Sun comes first despite its intensity of 0.1 because it is Important. Fill is left out as
  // NotImportant however bright, Outside is 50 away with a range of 10, and Near beats Far at
  // equal intensity by being closer. That makes three lights, one under the limit of 4.
  EXPECT_THAT(render().pixelLightsAt({0, 0, 0}), ElementsAre(sun, near, far));
  q.setPixelLightCount(2);
  // Important lights use up the limit too: Sun takes one of the two places and leaves one for
  // Near.
  EXPECT_THAT(render().pixelLightsAt({0, 0, 0}), ElementsAre(sun, near));
  q.setPixelLightCount(0);  // important lights stay per pixel
  EXPECT_THAT(render().pixelLightsAt({0, 0, 0}), ElementsAre(sun));
  EXPECT_THAT(render().pixelLightsAt({0, 0, 9}), ElementsAre(sun));
  q.setPixelLightCount(1);
  find("Near").setActive(false);
  EXPECT_THAT(render().pixelLightsAt({0, 0, 0}), ElementsAre(sun));  // the room is taken by the sun
  q.setPixelLightCount(2);
  // With Near inactive the second place goes to Far, 8 away and within its range of 10.
  EXPECT_THAT(render().pixelLightsAt({0, 0, 0}), ElementsAre(sun, far));
}

TEST(QualitySettings, ValuesAreKeptInTheirRanges) {
  QualitySettings q;
  EXPECT_EQ(0, q.masterTextureLimit());
  EXPECT_EQ(0, q.antiAliasing());
  // Pairs of given and kept values: a value between the steps 0, 2, 4 and 8 drops to the lower
  // one, as 7 to 4, and values outside end at 0 or 8.
  const std::pair<int, int> samples[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {7, 4}, {8, 8}, {16, 8}, {-2, 0}};
  for (auto [given, kept] : samples) {
    q.setAntiAliasing(given);
    EXPECT_EQ(kept, q.antiAliasing()) << given;
  }
  q.setMasterTextureLimit(1);
  EXPECT_EQ(1, q.masterTextureLimit());
  q.setMasterTextureLimit(9);
  EXPECT_EQ(3, q.masterTextureLimit());
  q.setPixelLightCount(-1);
  EXPECT_EQ(0, q.pixelLightCount());
}

TEST_F(RenderSceneTest, QualityOutlivesScenesAndLightMapsBelongToTheirScene) {
  writePng("lightmaps/far0.png");
  writePng("lightmaps/far1.png");
  // Set before the first scene starts, so the value has to last through two scene starts.
  render().quality().setAntiAliasing(4);
  startScene(R"(
objects:
  - name: Settings
    components:
      - type: LightmapSettings
        lightmaps: [lightmaps/far0.png, lightmaps/far1.png]
  - name: Wall
    components:
      - type: MeshFilter
        mesh: Plane
      - type: MeshRenderer
        lightmapIndex: 1
        lightmapScaleOffset: [0.5, 0.5, 0.25, 0]
        castShadows: false
)");
  ASSERT_EQ(2u, render().lightmaps().size());
  EXPECT_EQ("lightmaps/far1.png", render().lightmaps()[1].color.path());
  EXPECT_FALSE(render().lightmaps()[1].direction);
  auto* wall = find("Wall").getComponent<MeshRenderer>();
  EXPECT_EQ(1, wall->lightmapIndex);
  EXPECT_EQ(Vec4(0.5f, 0.5f, 0.25f, 0), wall->lightmapScaleOffset);
  EXPECT_FALSE(wall->castShadows);
  EXPECT_TRUE(wall->receiveShadows);

  // wall belongs to the scene replaced here and is not read after this line.
  engine.startScene(std::make_unique<Scene>("next", 1));
  EXPECT_TRUE(render().lightmaps().empty());
  EXPECT_EQ(4, render().quality().antiAliasing());
  EXPECT_TRUE(render().renderers().empty());
}

// Records what a window would draw.
class RecordingDrawer : public FrameDrawer {
 public:
  // Keeps a reference, so the caller's vector has to exist whenever a frame is drawn.
  explicit RecordingDrawer(std::vector<std::string>& log) : log_(log) {}
  void draw(const FrameSnapshot& f, const RenderModule&) override {
    std::string line;
    for (auto& v : f.views) line += v.camera->gameObject().name() + " ";
    line += "| meshes " + std::to_string(f.meshes.size()) + " sprites " + std::to_string(f.sprites.size()) + " texts " +
            std::to_string(f.texts.size());
    log_.push_back(line);
  }

 private:
  std::vector<std::string>& log_;
};

TEST_F(RenderSceneTest, TheFrameSnapshotHoldsWhatIsEnabledOnActiveObjects) {
  writePng("ui/dot.png", 16, 16);
  write("materials/red.yaml", "shader: unlit\ncolors: {_Color: [1, 0, 0]}\n");
  startScene(R"(
objects:
  - name: Overlay
    components: [{type: Camera, depth: 5}]
  - name: Main
    tag: MainCamera
    components: [{type: Camera, depth: -1}]
  - name: Box
    position: [0, 0, 5]
    components:
      - {type: MeshFilter, mesh: Cube}
      - {type: MeshRenderer, materials: [materials/red.yaml, materials/red.yaml]}
  - name: NoMesh
    components: [{type: MeshRenderer}]
  - name: Hidden
    active: false
    components: [{type: MeshFilter, mesh: Sphere}, {type: MeshRenderer}]
  - name: Dot
    components: [{type: SpriteRenderer, sprite: ui/dot.png, color: [1, 1, 1, 0.5]}]
  - name: Score
    components: [{type: TextMesh, text: "00h:00m:00s", anchor: MiddleCenter}]
)");
  std::vector<std::string> drawn;
  render().setDrawer(std::make_unique<RecordingDrawer>(drawn));
  frames(1);
  ASSERT_EQ(1u, drawn.size());
  // Only Box counts as a mesh: NoMesh has nothing to draw, Hidden is inactive, and Score's
  // renderer counts under texts. Main's depth of -1 puts it before Overlay's 5.
  EXPECT_EQ("Main Overlay | meshes 1 sprites 1 texts 1", drawn[0]);  // cameras by depth

  const FrameSnapshot& f = render().frameSnapshot();
  EXPECT_EQ(primitiveMesh(Primitive::Cube).get(), f.meshes[0].mesh);
  // Column 3 of the world matrix holds the translation.
  EXPECT_EQ(Vec3(0, 0, 5), Vec3(f.meshes[0].world[3]));
  ASSERT_EQ(2u, f.meshes[0].materials.size());
  EXPECT_EQ(Color(1, 0, 0, 1), f.meshes[0].materials[0]->color());
  EXPECT_EQ(0.5f, f.sprites[0].renderer->color.a);
  EXPECT_EQ("00h:00m:00s", f.texts[0].text->text);
  EXPECT_EQ(&find("Main"), &Camera::main(engine)->gameObject());

  // The text mesh brought its renderer; disabling the renderer hides the text.
  TextMesh* score = find("Score").getComponent<TextMesh>();
  ASSERT_NE(nullptr, score->renderer());
  EXPECT_EQ(score->renderer(), find("Score").getComponent<MeshRenderer>());
  EXPECT_EQ("text", score->renderer()->material().shader());
  score->renderer()->setEnabled(false);
  find("Dot").getComponent<SpriteRenderer>()->setEnabled(false);
  find("Hidden").setActive(true);
  frames(1);
  // Hidden's sphere joins the box, which makes two meshes, while the dot and the score are gone.
  EXPECT_EQ("Main Overlay | meshes 2 sprites 0 texts 0", drawn[1]);

  // A mesh changed at run time is drawn as it now is.
  Mesh& own = find("Box").getComponent<MeshFilter>()->mesh();
  unsigned long version = own.version();
  // The mesh is the filter's own copy, so flattening it to a point leaves the built-in cube alone.
  own.setVertices(std::vector<Vec3>(24, Vec3(0, 0, 0)));
  EXPECT_EQ(&own, render().frameSnapshot().meshes[0].mesh);
  EXPECT_GT(render().frameSnapshot().meshes[0].mesh->version(), version);
}

TEST_F(RenderSceneTest, ScenesReportBadRenderAssetsWithTheirPlace) {
  write("materials/bad.yaml", "shader: glossy\n");
  std::string error = sceneError(R"(
objects:
  - name: A
    components:
      - type: MeshRenderer
        materials: [materials/bad.yaml]
)");
  EXPECT_THAT(error, HasSubstr("test.yaml:6:21: objects[0].components[0].materials: "));
  EXPECT_THAT(error, HasSubstr("bad.yaml:1:9: shader: unknown shader \"glossy\""));
  // A bad value is reported where the value starts, column 20, not at its key in column 9.
  EXPECT_THAT(sceneError("objects:\n  - components:\n      - type: Camera\n        stereoEye: Middle\n"),
              HasSubstr("4:20: objects[0].components[0].stereoEye: expected one of None, Left, Right, got \"Middle\""));
}

}  // namespace
}  // namespace somnia
