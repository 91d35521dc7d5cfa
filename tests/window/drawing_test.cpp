/*
 * Draws small scenes through the window fixture and judges the renderer by the pixels that come
 * back. A test writes its material files first, starts a scene that names them, then changes
 * lights, materials or renderer settings in the live scene and calls frame() for a new picture.
 * Several tests draw before and after one change, so the comparison isolates that change. Bounds
 * are loose where shading is involved, and scenes use black backgrounds and pure colours so that a
 * single channel tells which part of the drawing produced a pixel.
 */
#include "platform/render/camera.h"
#include "platform/render/lightmap_settings.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/texture.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/gl/text_atlas.h"
#include "window_fixture.h"

namespace somnia {
namespace {

using testing::Picture;
using testing::WindowTest;

class DrawingTest : public WindowTest {
 protected:
  // A camera looking along +z at a unit cube 3 units ahead, with a point light between them.
  void cubeScene(const std::string& cubeMaterial = "materials/red.yaml", const std::string& light = "intensity: 1.5, range: 10") {
    // Written on each call, whichever material is asked for, so the default argument names a file
    // that exists before the scene is loaded.
    write("materials/red.yaml", "shader: standard\ncolors:\n  _Color: [1, 0, 0]\nfloats:\n  _Glossiness: 0\n");
    // Both arguments are pasted into the YAML as text: cubeMaterial lands inside a flow list and
    // light inside a flow map, so light must be comma-separated "key: value" pairs without braces
    // of its own.
    startScene(R"(
objects:
  - name: Camera
    tag: MainCamera
    components:
      - type: Camera
        clearFlags: SolidColor
        backgroundColor: [0, 0, 0]
  - name: Cube
    position: [0, 0, 3]
    components:
      - type: MeshFilter
        mesh: Cube
      - type: MeshRenderer
        materials: [)" + cubeMaterial + R"(]
  - name: Lamp
    position: [0, 0, 1]
    components:
      - {type: Light, )" + light + R"(}
)");
  }
};

TEST_F(DrawingTest, ALitRedCubeStraightAheadIsRedAtTheCentre) {
  cubeScene();
  Picture p = frame();
  Color c = p.centre();
  EXPECT_GT(c.r, 0.6f);
  EXPECT_LT(c.g, 0.1f);
  EXPECT_LT(c.b, 0.1f);
  Color corner = p.at(2, 2);
  EXPECT_LT(corner.r + corner.g + corner.b, 0.05f) << "the background is the camera's colour";
}


TEST_F(DrawingTest, LightsAreDrawnPerPixelWithinTheBudgetAndPerVertexBeyondIt) {
  // A point light close to the middle of a face lights the middle brightly per pixel; per vertex only
  // the face's corners are lit, far and aslant, so the middle is dimmer.
  struct Case {
    // The cases cover both ways to decide: Auto follows the pixel light budget (4 gives per pixel,
    // 0 per vertex), Important stays per pixel with a budget of 0, and NotImportant stays per
    // vertex with a budget of 4.
    const char* mode;
    int pixelLights;
    bool perPixel;
  } cases[] = {{"Auto", 4, true}, {"Auto", 0, false}, {"Important", 0, true}, {"NotImportant", 4, false}};
  float perPixel = 0, perVertex = 1;
  for (const Case& c : cases) {
    cubeScene("materials/red.yaml", std::string("intensity: 1, range: 4, renderMode: ") + c.mode);
    // The cube's near face is at z = 3 - 0.5 = 2.5, so the lamp hangs 0.2 in front of its middle,
    // while a corner is sqrt(0.25 + 0.25 + 0.04), about 0.73, away.
    find("Lamp").transform().setLocalPosition({0, 0, 2.3f});
    engine.module<RenderModule>()->quality().setPixelLightCount(c.pixelLights);
    float r = frame().centre().r;
    if (c.perPixel) perPixel = std::max(perPixel, r);
    else perVertex = std::min(perVertex, r);
    SCOPED_TRACE(c.mode);
    EXPECT_GT(r, 0.2f) << "lit at all";
  }
  EXPECT_GT(perPixel, perVertex + 0.15f);
}

TEST_F(DrawingTest, WithoutLightsOnlyTheAmbientLightRemains) {
  cubeScene();
  find("Lamp").setActive(false);
  // The material's red is 1, so the red channel reads the ambient level directly, here the
  // renderer's 0.2.
  EXPECT_NEAR(0.2f, frame().centre().r, 0.02f);
  renderer->ambient = Color::black();
  EXPECT_LT(frame().centre().r, 0.01f);
}

TEST_F(DrawingTest, FogFadesDistantSurfacesToItsColour) {
  cubeScene();
  const Color clear = frame().centre();
  // Blue fog over a red cube keeps the two effects apart: the fall in red shows the surface
  // fading, and blue can come only from the fog.
  renderer->fog = {true, Color(0, 0, 1, 1), 0.5f};
  const Color fogged = frame().centre();
  EXPECT_LT(fogged.r, clear.r * 0.6f);
  EXPECT_GT(fogged.b, 0.3f);
}

TEST_F(DrawingTest, AlphaCutOffDropsPixelsUnderTheThreshold) {
  write("materials/cut.yaml", "shader: cutout\ncolors:\n  _Color: [1, 0, 0, 1]\n");
  cubeScene("materials/cut.yaml");
  Material& m = find("Cube").getComponent<MeshRenderer>()->material();
  // Every texel has the same alpha, so it does not matter which one the centre samples. The
  // colour's alpha is 1, which leaves 0.3 to compare with _Cutoff: dropped at 0.5, kept at 0.2.
  m.setTexture("_MainTex", Asset<Texture2D>(std::make_shared<Texture2D>(2, 2, Color(1, 1, 1, 0.3f)), ""));
  m.setFloat("_Cutoff", 0.5f);
  EXPECT_LT(frame().centre().r, 0.05f) << "alpha 0.3 under a cut-off of 0.5";
  m.setFloat("_Cutoff", 0.2f);
  EXPECT_GT(frame().centre().r, 0.5f);
}

TEST_F(DrawingTest, TransparentSurfacesBlendOverWhatIsBehind) {
  write("materials/glass.yaml", "shader: transparent\ncolors:\n  _Color: [1, 0, 0, 0.5]\n");
  cubeScene("materials/glass.yaml");
  // The scene's black background would add nothing to the blend. With blue at 1 behind an alpha of
  // 0.5, an ordinary blend leaves about 0.5 blue, clear of the 0.3 bound.
  find("Camera").getComponent<Camera>()->backgroundColor = Color(0, 0, 1, 1);
  Color c = frame().centre();
  EXPECT_GT(c.r, 0.3f);
  EXPECT_GT(c.b, 0.3f) << "the blue background shows through";
}

TEST_F(DrawingTest, EmissionAndUnlitColoursNeedNoLight) {
  // The base colour is black, so ambient light, which stays on here, cannot brighten the surface;
  // the green has to come from emission.
  write("materials/glow.yaml", "shader: standard\ncolors:\n  _Color: [0, 0, 0]\n  _EmissionColor: [0, 1, 0]\n");
  write("materials/flat.yaml", "shader: unlit\ncolors:\n  _Color: [0, 0, 1]\n");
  for (const char* m : {"materials/glow.yaml", "materials/flat.yaml"}) {
    cubeScene(m);
    find("Lamp").setActive(false);
    Color c = frame().centre();
    // One material is green and the other blue, so taking the larger channel lets one check serve
    // both.
    EXPECT_GT(std::max(c.g, c.b), 0.95f) << m;
  }
}

TEST_F(DrawingTest, LightMapsLightTheirRenderers) {
  cubeScene();
  // With the lamp and the ambient light both gone, the light map is the only light left: a grey of
  // 0.5 on a red of 1 should read about 0.5.
  find("Lamp").setActive(false);
  renderer->ambient = Color::black();
  std::vector<LightmapData> maps{{Asset<Texture2D>(std::make_shared<Texture2D>(4, 4, Color(0.5f, 0.5f, 0.5f, 1)), ""), {}}};
  engine.module<RenderModule>()->setLightmaps(maps);
  EXPECT_LT(frame().centre().r, 0.01f) << "the renderer names no light map";
  find("Cube").getComponent<MeshRenderer>()->lightmapIndex = 0;
  EXPECT_NEAR(0.5f, frame().centre().r, 0.03f);
  find("Cube").getComponent<MeshRenderer>()->lightmapIndex = 3;  // outside the set: none
  EXPECT_LT(frame().centre().r, 0.01f);
}

TEST_F(DrawingTest, SpritesShowTheirTextureTinted) {
  cubeScene();
  // The cube is hidden so that, once the tint is clear, only the black background is left to show.
  find("Cube").setActive(false);
  GameObject& o = engine.scene().createObject("Sign");
  o.transform().setLocalPosition({0, 0, 2});
  auto& sr = o.addComponent<SpriteRenderer>();
  sr.setSprite(Sprite::wholeTexture(std::make_shared<Texture2D>(100, 100, Color(1, 1, 1, 1))));
  sr.color = Color(0, 1, 0, 1);
  Color c = frame().centre();
  EXPECT_GT(c.g, 0.95f);
  EXPECT_LT(c.r, 0.05f);
  sr.color = Color(0, 1, 0, 0);
  EXPECT_LT(frame().centre().g, 0.05f) << "a clear tint shows nothing";
}

TEST_F(DrawingTest, TextMeshesDrawTheirGlyphs) {
  startScene(R"(
objects:
  - name: Camera
    components: [{type: Camera, clearFlags: SolidColor, backgroundColor: [0, 0, 0]}]
    tag: MainCamera
  - name: Label
    position: [0, 0, 3]
    components:
      - {type: TextMesh, text: "<b>MMMM</b>", characterSize: 0.1, fontSize: 40, anchor: MiddleCenter, color: [1, 1, 0]}
)");
  // Counts yellow pixels, the label's colour, by asking for both red and green; each comparison
  // adds 0 or 1.
  auto lit = [](const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) n += p.at(x, y).r > 0.5f && p.at(x, y).g > 0.5f;
    return n;
  };
  Picture p = frame();
  const int glyphs = lit(p);
  EXPECT_GT(glyphs, 150);
  EXPECT_LT(p.at(5, 5).r, 0.05f);
  find("Label").getComponent<TextMesh>()->text = "M";
  EXPECT_LT(lit(frame()), glyphs / 2) << "the tags are not drawn, and a shorter text covers less";
  // The font's path names a file that does not exist, so any lit pixel proves that a substitute
  // was used.
  find("Label").getComponent<TextMesh>()->font = Asset<Font>(std::make_shared<Font>(Font{"nothing", root / "missing.ttf"}), "");
  EXPECT_GT(lit(frame()), 0) << "a font that cannot be read falls back to DejaVu Sans";
  EXPECT_EQ("Hello world", gl::TextAtlas::stripTags("<color=#ff0000>Hello</color> <i>world</i>"));
  // A "<" that opens no tag is ordinary text and must survive.
  EXPECT_EQ("a < b", gl::TextAtlas::stripTags("a < b"));
}

TEST_F(DrawingTest, TheRadialFillShowsMoreOfItsCircleAsCutoffFalls) {
  write("materials/fill.yaml", "shader: radial fill\ncolors:\n  _Color: [1, 1, 1, 1]\n");
  cubeScene("materials/fill.yaml");
  // A flat quad facing the camera shows the whole fill circle undistorted, which the sampling
  // below relies on.
  find("Cube").getComponent<MeshFilter>()->setSharedMesh(primitiveMesh(Primitive::Quad));
  find("Lamp").setActive(false);
  Material& m = find("Cube").getComponent<MeshRenderer>()->material();
  // Each sample lies on the diagonal of its quarter, at 45, 135, 225 and 315 degrees clockwise
  // from the top, and the shown arc is (1 - cutoff) of a full turn. A cutoff of 0.75 shows 90
  // degrees and reaches only the first sample; 0.3 shows 252 degrees and reaches three.
  auto shown = [&](float cutoff) {
    m.setFloat("_Cutoff", cutoff);
    Picture p = frame();
    const int d = 12;  // pixels from the centre, well inside the quad
    auto on = [&](int dx, int dy) { return p.at(p.width / 2 + dx, p.height / 2 + dy).r > 0.5f; };
    // Quarters clockwise from the top: up-right, down-right, down-left, up-left (picture rows run downwards).
    return std::string() + (on(d, -d) ? '1' : '0') + (on(d, d) ? '1' : '0') + (on(-d, d) ? '1' : '0') + (on(-d, -d) ? '1' : '0');
  };
  EXPECT_EQ("0000", shown(1));
  EXPECT_EQ("1000", shown(0.75f));
  EXPECT_EQ("1110", shown(0.3f));
  EXPECT_EQ("1111", shown(0));
}

TEST_F(DrawingTest, AntiAliasingSoftensEdges) {
  write("materials/flat.yaml", "shader: unlit\ncolors:\n  _Color: [1, 0, 0]\n");
  cubeScene("materials/flat.yaml");
  find("Cube").transform().setLocalEulerAngles({0, 0, 20});  // slanted edges
  // Counts pixels between background and full red. The material is unlit, so shading cannot
  // produce such values and only blended edges can; averaging four samples would give 0.25, 0.5 or
  // 0.75, all inside the range.
  auto partial = [](const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) n += p.at(x, y).r > 0.15f && p.at(x, y).r < 0.85f;
    return n;
  };
  const int hard = partial(frame());
  engine.module<RenderModule>()->quality().setAntiAliasing(4);
  const Picture soft = frame();
  EXPECT_GT(partial(soft), hard + 50);
  EXPECT_GT(soft.centre().r, 0.95f);
}

}  // namespace
}  // namespace somnia
