/*
 * Checks how files in a content folder become materials, textures, sprites, fonts and models, and
 * which message a bad file gives. The fixture tests write small files below `root`, load them by
 * relative path through engine.assets(), and compare either the object or, through errorOf, the
 * error text. Loads share objects, so several checks compare pointers rather than values. The glTF
 * tests build their model with triangleModel, whose JSON offsets describe the byte layout made by
 * triangleBuffer, so those two must change together. The last test uses no fixture and opens its
 * own AssetLibrary on the game's content.
 */
#include <gmock/gmock.h>

#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/model.h"
#include "platform/render/texture.h"
#include "render_fixture.h"

namespace somnia {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using testing::RenderTest;

class AssetFilesTest : public RenderTest {
 protected:
  // A load that succeeds gives "(no error)", which contains none of the expected texts, so an
  // error that fails to appear shows up as a failed match. Only AssetError is caught; another
  // exception type escapes and fails the test.
  template <class T>
  std::string errorOf(const std::string& rel) {
    try {
      engine.assets().load<T>(rel);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "(no error)";
  }
};

TEST_F(AssetFilesTest, MaterialFileGivesShaderPropertiesAndTextures) {
  writePng("textures/wall.png", 8, 4);
  write("materials/wall.yaml", R"(
shader: cutout
renderQueue: 2460
colors:
  _Color: [0.5, 0.25, 1]
  _Tint: "#FF000080"
floats:
  _Cutoff: 0.3
textures:
  _MainTex: ../textures/wall.png
  _Detail: {file: ../textures/wall.png, scale: [2, 3], offset: [0.5, 0]}
)");
  // Texture paths count from the material's own folder: "../textures/wall.png" in materials/ means
  // textures/wall.png below the root.
  Asset<Material> m = engine.assets().load<Material>("materials/wall.yaml");
  EXPECT_EQ("wall", m->name());
  EXPECT_EQ("cutout", m->shader());
  EXPECT_EQ(2460, m->renderQueue());
  // The file lists three numbers for _Color, so alpha comes out as 1.
  EXPECT_EQ(Color(0.5f, 0.25f, 1, 1), m->color());
  // The last hex pair is alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(128.0f / 255.0f, m->getColor("_Tint").a, 1e-6f);
  EXPECT_FLOAT_EQ(0.3f, m->getFloat("_Cutoff"));
  // ASSERT stops the test here if there is no texture, since the next line dereferences it.
  ASSERT_TRUE(m->mainTexture());
  EXPECT_EQ(8, m->mainTexture()->width());
  // Scale fills x and y, offset fills z and w.
  EXPECT_EQ(Vec4(2, 3, 0.5f, 0), m->getTextureScaleOffset("_Detail"));
  // One texture object per image file, shared by every material and sprite naming it.
  EXPECT_EQ(m->mainTexture().get(), m->getTexture("_Detail").get());
  EXPECT_EQ(m->mainTexture().get(), engine.assets().load<Texture2D>("textures/wall.png").get());
  // A repeated load gives the same object, not an equal copy, so a change made through one handle
  // is seen through the other.
  EXPECT_EQ(m.get(), engine.assets().load<Material>("materials/wall.yaml").get());
}

// Lines and columns count from 1 and point at the offending value: in "shader: shiny" the value
// starts at column 9. An unknown key is reported at the key itself (2:1), and a missing shader at
// the start of the map (1:1).
TEST_F(AssetFilesTest, BadMaterialFilesNameFileLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;  // after "<file>:"
  } cases[] = {
      {"colors: {_Color: [1, 1, 1]}\n", "1:1: a material file names its shader"},
      {"shader: shiny\n", "1:9: shader: unknown shader \"shiny\" (known: standard, unlit,"},
      {"shader: unlit\ncolors:\n  _Color: [1, 2]\n", "3:11: colors._Color: expected a colour"},
      {"shader: unlit\nfloats:\n  _Cutoff: high\n", "3:12: floats._Cutoff: expected a number, got \"high\""},
      {"shader: unlit\ncolour:\n  _Color: [1, 1, 1]\n", "2:1: colour: unknown key (expected name, shader, renderQueue"},
      {"shader: unlit\ntextures:\n  _MainTex: missing.png\n", "3:13: textures._MainTex: missing texture"},
      {"shader: unlit\ntextures:\n  _MainTex: /etc/passwd\n", "3:13: textures._MainTex: expected a path relative to this file's folder"},
      {"shader: unlit\nrenderQueue: 9000\n", "2:14: renderQueue: must be 0 to 5000, got 9000"},
      {"shader: unlit\nfloats: [1, 2]\n", "2:9: floats: expected a map of property names to values"},
      {"shader: [unlit\n", "2:1: end of sequence flow not found"},
      {"- shader\n", "1:1: expected a map of keys"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a file name of its own, so no case can be answered by what was loaded for
    // another.
    std::string rel = "materials/bad" + std::to_string(++n) + ".yaml";
    write(rel, c.text);
    std::string error = errorOf<Material>(rel);
    // The expected text starts with the full path on disk, not the relative path passed to load.
    EXPECT_THAT(error, HasSubstr((root / rel).string() + ":" + c.error)) << c.text;
  }
  // Here the texture file exists but is no image. The message must carry both the position in the
  // material and the reason from the image reader, which the two checks test separately.
  write("materials/notatexture.yaml", "shader: unlit\ntextures:\n  _MainTex: notes.txt\n");
  write("materials/notes.txt", "hello");
  EXPECT_THAT(errorOf<Material>("materials/notatexture.yaml"), HasSubstr("3:13: textures._MainTex: "));
  EXPECT_THAT(errorOf<Material>("materials/notatexture.yaml"), HasSubstr("not a readable PNG or JPEG image"));
}

TEST_F(AssetFilesTest, TexturesReadTheirSizeFirstAndPixelsBottomRowFirst) {
  // Two rows: red on top, blue below (files list the top row first).
  writePng("textures/two.png", 1, 2, {255, 0, 0, 255, 0, 0, 255, 255});
  Asset<Texture2D> t = engine.assets().load<Texture2D>("textures/two.png");
  EXPECT_EQ(1, t->width());
  EXPECT_EQ(2, t->height());
  // Must come before the first getPixel: the size is known without decoding, and reading a pixel
  // is what loads the rest.
  EXPECT_FALSE(t->pixelsLoaded());
  // Row 0 is the bottom row, so it holds the blue pixel that the file lists second.
  EXPECT_EQ(Color(0, 0, 1, 1), t->getPixel(0, 0));
  EXPECT_EQ(Color(1, 0, 0, 1), t->getPixel(0, 1));
  EXPECT_TRUE(t->pixelsLoaded());

  write("textures/fake.png", "not an image");
  // The image is opened at load time to learn its size, so a fake file fails in load and not at
  // the first getPixel.
  EXPECT_THAT(errorOf<Texture2D>("textures/fake.png"), HasSubstr("fake.png: not a readable PNG or JPEG image"));

  Texture2D made(2, 2, Color(0, 1, 0, 1));
  made.setPixel(1, 1, Color::white());
  made.setPixel(5, 5, Color::white());  // outside: ignored
  EXPECT_EQ(Color(0, 1, 0, 1), made.getPixel(0, 0));
  EXPECT_EQ(Color::white(), made.getPixel(1, 1));
  EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);
  // Three values cannot fill a 2 x 2 texture; the wrong amount is refused instead of being padded.
  EXPECT_THROW(made.setPixels({1, 2, 3}), std::invalid_argument);
}

TEST_F(AssetFilesTest, SpritesComeFromImagesOrSpriteFiles) {
  writePng("ui/button.png", 64, 32);
  Asset<Sprite> whole = engine.assets().load<Sprite>("ui/button.png");
  EXPECT_EQ(Vec4(0, 0, 64, 32), whole->rect);
  EXPECT_EQ(Vec2(0.5f, 0.5f), whole->pivot);
  // An image loaded directly as a sprite uses 100 pixels per unit: 64 / 100 = 0.64 and 32 / 100 =
  // 0.32.
  EXPECT_EQ(Vec2(0.64f, 0.32f), whole->size());
  // The order is left, bottom, right, top, measured from the pivot. With the pivot in the middle,
  // the 0.64 width runs from -0.32 to 0.32.
  EXPECT_EQ(Vec4(-0.32f, -0.16f, 0.32f, 0.16f), whole->localRect());

  write("ui/left.yaml", "texture: button.png\nrect: [0, 0, 32, 32]\npivot: [0, 0]\npixelsPerUnit: 32\n");
  Asset<Sprite> left = engine.assets().load<Sprite>("ui/left.yaml");
  EXPECT_EQ("left", left->name);
  // Both sprites refer to one texture object; only the rectangle differs.
  EXPECT_EQ(whole->texture.get(), left->texture.get());
  // 32 pixels at 32 per unit make 1 unit on each side.
  EXPECT_EQ(Vec2(1, 1), left->size());
  // The rectangle as fractions of the 64 x 32 texture: 32 / 64 = 0.5 across and 32 / 32 = 1 up.
  EXPECT_EQ(Vec4(0, 0, 0.5f, 1), left->uvRect());

  // The second case fails on its right edge: 40 + 32 = 72, beyond the width of 64. A pixelsPerUnit
  // of 0 is refused because the size is divided by it.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"rect: [0, 0, 8, 8]\n", "1:1: a sprite file names its texture"},
      {"texture: button.png\nrect: [40, 0, 32, 32]\n", "2:7: rect: the rectangle must lie inside the 64 x 32 texture"},
      {"texture: button.png\npixelsPerUnit: 0\n", "2:16: pixelsPerUnit: must be greater than 0"},
      {"texture: nothing.png\n", "1:10: texture: missing texture"},
      {"texture: button.png\npivot: middle\n", "2:8: pivot: expected a list of 2 numbers"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string rel = "ui/bad" + std::to_string(++n) + ".yaml";
    write(rel, c.text);
    EXPECT_THAT(errorOf<Sprite>(rel), HasSubstr((root / rel).string() + ":" + c.error)) << c.text;
  }
}

TEST_F(AssetFilesTest, FontsAreFontFilesOrNameASystemFont) {
  // The length 4 is needed because the literal begins with a zero byte; without it the string
  // would end at once and the signature would be lost. The text after it is not font data, so
  // loading accepts a file by its start and does not read its tables.
  write("fonts/mine.ttf", std::string("\x00\x01\x00\x00", 4) + "rest of a font");
  Asset<Font> mine = engine.assets().load<Font>("fonts/mine.ttf");
  EXPECT_EQ("mine", mine->name);
  EXPECT_EQ(root / "fonts/mine.ttf", mine->file);

  write("fonts/fake.ttf", "hello");
  EXPECT_THAT(errorOf<Font>("fonts/fake.ttf"), HasSubstr("fake.ttf: not a TrueType or OpenType font"));
  write("fonts/both.yaml", "file: mine.ttf\nsystem: DejaVuSans.ttf\n");
  EXPECT_THAT(errorOf<Font>("fonts/both.yaml"), HasSubstr("both.yaml:1:1: a font file gives either"));
  write("fonts/none.yaml", "system: NoSuchFont.ttf\n");
  EXPECT_THAT(errorOf<Font>("fonts/none.yaml"), HasSubstr("none.yaml:1:9: system: no system font file named \"NoSuchFont.ttf\""));
  write("fonts/beside.yaml", "name: Mine\nfile: mine.ttf\n");
  // A given name wins over the file's stem, which would have been "beside".
  EXPECT_EQ("Mine", engine.assets().load<Font>("fonts/beside.yaml")->name);

  // The skip stands after the checks that need no installed font, so those run on every machine.
  // What follows compares with the system's DejaVu file.
  if (!std::filesystem::exists(Font::defaultFont()->file)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  write("fonts/ui.yaml", "system: DejaVuSans.ttf\n");
  EXPECT_EQ(Font::defaultFont()->file, engine.assets().load<Font>("fonts/ui.yaml")->file);
}

// Three float positions (0,0,0) (1,0,0) (0,1,0), then three normals (0,0,1), then indices 0 1 2 (u16).
std::vector<unsigned char> triangleBuffer() {
  std::vector<unsigned char> bytes;
  // Appends the raw memory of an array. glTF buffers are little-endian, so this gives a valid
  // buffer only on a little-endian machine.
  auto put = [&](const void* p, size_t n) { bytes.insert(bytes.end(), (const unsigned char*)p, (const unsigned char*)p + n); };
  float pos[] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, nor[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  // The fourth index is padding: 36 + 36 + 8 makes 80 bytes, a multiple of four, while the model's
  // index view covers just the first 6 of these 8.
  uint16_t idx[] = {0, 1, 2, 0};
  put(pos, sizeof pos), put(nor, sizeof nor), put(idx, sizeof idx);
  return bytes;
}

// A one-triangle glTF model facing +z (counter-clockwise seen from +z, as glTF wants), with its buffer inline,
// or in the file `bufferUri` names.
std::string triangleModel(const std::string& bufferUri = {}) {
  const std::vector<unsigned char> bytes = triangleBuffer();
  static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string data;
  // Base64: three bytes form 24 bits, written as four characters of 6 bits each. Bytes past the
  // end count as 0 and their characters become '='. With 80 bytes the last group starts at i = 78
  // and has two bytes, so the text ends in a single '='.
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    data += b64[v >> 18 & 63], data += b64[v >> 12 & 63];
    data += i + 1 < bytes.size() ? b64[v >> 6 & 63] : '=';
    data += i + 2 < bytes.size() ? b64[v & 63] : '=';
  }
  // The first view spans positions and normals, 36 bytes each, which is why the normals' accessor
  // starts at 36 and the index view at 72. The buffer's byteLength is taken from the real data,
  // but these offsets are fixed by hand.
  return R"({"asset": {"version": "2.0"},
  "buffers": [{"byteLength": )" + std::to_string(bytes.size()) + R"(, "uri": ")" +
         (bufferUri.empty() ? "data:application/octet-stream;base64," + data : bufferUri) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 72}, {"buffer": 0, "byteOffset": 72, "byteLength": 6}],
  "accessors": [
    {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0,0,0], "max": [1,1,0]},
    {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"},
    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
  "materials": [{"name": "Red", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1], "roughnessFactor": 0.25}}],
  "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2, "material": 0}]}]
})";
}

TEST_F(AssetFilesTest, GltfModelsGiveMeshesAndMaterialsInThisEnginesSpace) {
  write("models/tri.gltf", triangleModel());
  Asset<Model> model = engine.assets().load<Model>("models/tri.gltf");
  ASSERT_EQ(1u, model->meshes.size());
  const Mesh& m = *model->findMesh("Tri");
  ASSERT_EQ(3u, m.vertexCount());
  EXPECT_EQ(Vec3(-1, 0, 0), m.vertices()[1]);  // x mirrored
  EXPECT_EQ(Vec3(0, 0, 1), m.normals()[0]);
  // The reversed order makes the triangle face its normal under this engine's clockwise rule.
  Mesh check = m;
  // Recomputes normals from the winding of a copy, leaving the shared mesh alone. Mirroring x
  // flips a triangle's facing, so without the reversed index order the dot product would be -1
  // instead of 1.
  check.recalculateNormals();
  EXPECT_NEAR(1, glm::dot(check.normals()[0], m.normals()[0]), 1e-5f);
  ASSERT_EQ(1u, model->materials.size());
  EXPECT_EQ("Red", model->materials[0]->name());
  EXPECT_EQ(Color(1, 0, 0, 1), model->materials[0]->color());
  // Smoothness is one minus the file's roughness: 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(0.75f, model->materials[0]->getFloat("_Glossiness"));
  EXPECT_EQ(model->materials[0], m.suggestedMaterials.at(0));

  write("models/broken.gltf", "{\"asset\": ");
  EXPECT_THAT(errorOf<Model>("models/broken.gltf"), HasSubstr("broken.gltf: not a readable glTF model"));
}

// Whatever file an asset names, through "..", a symbolic link or a model's buffer, it is read only from inside
// the content folder.
TEST_F(AssetFilesTest, AssetsReadNoFileOutsideTheContentFolder) {
  // A sibling whose path begins with the root's own text, so comparing paths as plain string
  // prefixes would wrongly count it as inside.
  const std::filesystem::path outside = root.string() + "-outside";
  std::filesystem::create_directories(outside);
  writePng("textures/inside.png");
  std::filesystem::copy_file(root / "textures/inside.png", outside / "secret.png");
  const std::vector<unsigned char> buffer = triangleBuffer();
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // file is copied below.
  std::ofstream(outside / "tri.bin", std::ios::binary).write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
  std::filesystem::create_directories(root / "models");
  // The same buffer inside the folder serves as the control: beside.gltf loads it, so the other
  // models fail for where their buffer lies and not for its content.
  std::filesystem::copy_file(outside / "tri.bin", root / "models/tri.bin");
  // The link's own path lies inside the folder; only following it shows that it leads out.
  std::filesystem::create_symlink(outside / "secret.png", root / "textures/link.png");
  // From a folder such as materials/, the first ".." reaches the root and the second its parent,
  // where the sibling lies.
  const std::string away = "../../" + outside.filename().string();
  write("materials/dots.yaml", "shader: unlit\ntextures:\n  _MainTex: " + away + "/secret.png\n");
  write("materials/linked.yaml", "shader: unlit\ntextures:\n  _MainTex: ../textures/link.png\n");
  write("ui/dots.yaml", "texture: " + away + "/secret.png\n");
  write("models/absolute.gltf", triangleModel((outside / "tri.bin").string()));
  write("models/dots.gltf", triangleModel(away + "/tri.bin"));
  write("models/beside.gltf", triangleModel("tri.bin"));
  // The filler is a YAML comment, so size is the only thing wrong: 64 KiB of x plus 16 other
  // bytes.
  write("materials/huge.yaml", "shader: unlit\n#" + std::string(64 * 1024, 'x') + "\n");
  const std::string leads = "leads outside the content folder";
  EXPECT_THAT(errorOf<Material>("materials/dots.yaml"), HasSubstr("dots.yaml:3:13: textures._MainTex: the path \"" + away + "/secret.png\" " + leads));
  EXPECT_THAT(errorOf<Material>("materials/linked.yaml"), HasSubstr(leads + " (to " + (outside / "secret.png").string() + ")"));
  EXPECT_THAT(errorOf<Sprite>("ui/dots.yaml"), HasSubstr("dots.yaml:1:10: texture: the path"));
  EXPECT_THAT(errorOf<Texture2D>("textures/link.png"), HasSubstr(leads));
  // An absolute buffer path is looked up below the model's folder, where it is not.
  EXPECT_THAT(errorOf<Model>("models/absolute.gltf"), ::testing::AnyOf(HasSubstr(leads), HasSubstr("File not found")));
  EXPECT_THAT(errorOf<Model>("models/dots.gltf"), HasSubstr(leads));
  EXPECT_THAT(errorOf<Material>("materials/huge.yaml"), HasSubstr("huge.yaml: a material file may hold at most 64 KiB"));
  // Inside the folder, the same forms load.
  EXPECT_EQ(3u, engine.assets().load<Model>("models/beside.gltf")->meshes.at(0)->vertexCount());
  write("materials/fine.yaml", "shader: unlit\ntextures:\n  _MainTex: ../textures/inside.png\n");
  EXPECT_TRUE(engine.assets().load<Material>("materials/fine.yaml")->mainTexture());
  // The handle keeps the path as the material wrote it, not the resolved one.
  EXPECT_EQ("../textures/inside.png", engine.assets().load<Material>("materials/fine.yaml")->mainTexture().path());
  // This folder lies beside the root, so removing the root would not remove it. A leftover would
  // make copy_file throw if the same root name came up again.
  std::filesystem::remove_all(outside);
}

TEST_F(AssetFilesTest, SceneFilesNameMeshesByPrimitiveOrModel) {
  write("models/tri.gltf", triangleModel());
  startScene(R"(
objects:
  - name: Box
    components:
      - type: MeshFilter
        mesh: Cube
      - type: MeshRenderer
  - name: Tri
    components:
      - type: MeshFilter
        mesh: "models/tri.gltf#Tri"
      - type: MeshRenderer
)");
  // The scene refers to the shared primitive mesh itself, not to a copy.
  EXPECT_EQ(primitiveMesh(Primitive::Cube).get(), find("Box").getComponent<MeshFilter>()->sharedMesh());
  auto* tri = find("Tri").getComponent<MeshRenderer>();
  EXPECT_EQ(3u, tri->filter()->sharedMesh()->vertexCount());
  // A renderer given no materials takes the model's.
  ASSERT_EQ(1u, tri->materialCount());
  EXPECT_EQ("Red", tri->sharedMaterial()->name());

  auto meshError = [&](const std::string& mesh) {
    return sceneError("objects:\n  - name: A\n    components:\n      - type: MeshFilter\n        mesh: " + mesh + "\n");
  };
  EXPECT_THAT(meshError("Cuboid"), HasSubstr("test.yaml:5:15: objects[0].components[0].mesh: \"Cuboid\" is neither a primitive"));
  EXPECT_THAT(meshError("\"models/tri.gltf#Seat\""), HasSubstr("the model models/tri.gltf has no mesh \"Seat\" (it has Tri)"));
  EXPECT_THAT(meshError("models/none.glb"), HasSubstr("5:15: objects[0].components[0].mesh: missing asset \"models/none.glb\""));
}

}  // namespace
}  // namespace somnia

namespace somnia {
namespace {

// Runs on the game's real content, so a broken material file fails here without starting the game.
TEST(GameMaterials, EveryMaterialOfTheGameLoads) {
  AssetLibrary assets(SOMNIA_CONTENT_DIR);
  int count = 0;
  for (auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SOMNIA_CONTENT_DIR) / "materials")) {
    if (entry.path().extension() != ".yaml") continue;
    std::string rel = "materials/" + entry.path().filename().string();
    // EXPECT lets the loop go on after a failure, so one run names every broken file.
    EXPECT_NO_THROW(assets.load<Material>(rel)) << rel;
    ++count;
  }
  // Without this, a folder holding no material would pass with nothing checked.
  EXPECT_GT(count, 0);
  EXPECT_EQ("ring reticle", assets.load<Material>("materials/gaze_ring.yaml")->shader());
}

}  // namespace
}  // namespace somnia
