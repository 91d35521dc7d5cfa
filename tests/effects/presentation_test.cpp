// Fades, the frame-rate watchdog, clip speed, sway, the panorama sphere and light-map records.
#include <gmock/gmock.h>

#include "effects/presentation.h"
#include "effects_fixture.h"
#include "platform/animation/components/animation_component.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/render_module.h"
#include "platform/scene_file/scene_file.h"

namespace somnia::testing {
namespace {

// Checks components that change how things are shown by stepping the engine and reading the result
// where it takes effect: the material's alpha, the canvas group, the quality settings, the
// transform, the renderer's light-map fields. fading() and timeToFinish() serve the material
// fades: the first puts the renderer and its shared material in place before the fade wakes, the
// second measures scaled time until done(). Other tests build their objects directly; data files
// are written first and then loaded through the engine's assets.
class PresentationTest : public EffectsTest {
 protected:
  // An object drawn with `shared`, fading by `type`.
  MaterialFade& fading(const char* type, const std::shared_ptr<Material>& shared, int fadeSpeed) {
    GameObject& o = object(type);
    o.setActive(false);
    o.addComponent<MeshRenderer>().setSharedMaterial(shared);
    auto& fade = static_cast<MaterialFade&>(o.addComponent(type));
    fade.fadeSpeed = fadeSpeed;
    o.setActive(true);
    return fade;
  }
  // Read through sharedMaterial(), which returns the object's own instance once the fade has made
  // one; the twin in the first test still gets the common material.
  static float alphaOf(MaterialFade& f) { return f.gameObject().getComponent<Renderer>()->sharedMaterial()->color().a; }
  // Frames of `dt` until the fade is done; returns the scaled time it took.
  double timeToFinish(MaterialFade& f, float dt, int limit = 2000) {
    double begun = engine.time().time;
    // The limit ends the wait for a fade that never finishes; the time returned is then too long
    // and the caller's check fails.
    for (int i = 0; i < limit && !f.done(); ++i) frames(1, dt);
    return engine.time().time - begun;
  }
  QualitySettings& quality() { return engine.module<RenderModule>()->quality(); }
};

TEST_F(PresentationTest, MaterialFadesReachTheirEndsInTheirTimeOnTheirOwnInstance) {
  struct Case {
    const char* type;
    // Seconds from one end to the other; 0 is treated as 1.
    int fadeSpeed;
    float timeScale;
    double seconds;  // of scaled time
    float endAlpha;
  } cases[] = {
      {"fade_velk", 3, 1, 3, 0},       {"fade_velk", 0, 1, 1, 0},     {"fade_velk", 3, 0.2f, 3, 0},
      {"fade_out_velk", 3, 1, 3, 1},   {"fade_out_velk", 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.fadeSpeed) + " at " + std::to_string(c.timeScale));
    // At 0.2 a frame of 0.05 s advances 0.01, so the three-second fade takes 300 frames rather
    // than 60; the duration holds in scaled time.
    engine.setTimeScale(c.timeScale);
    auto shared = std::make_shared<Material>();
    shared->setColor({0.2f, 0.4f, 0.6f, 1});
    auto& fade = fading(c.type, shared, c.fadeSpeed);
    GameObject& twin = object("Twin");
    twin.addComponent<MeshRenderer>().setSharedMaterial(shared);
    frames(1, 0.05f);
    if (c.endAlpha == 1) {
      // One frame of a three-second fade in gives 0.05 / 3 = 0.0167. The divisor repeats the rule
      // that 0 counts as 1.
      EXPECT_NEAR(alphaOf(fade), 0.05f * c.timeScale / float(c.fadeSpeed ? c.fadeSpeed : 1), 1e-5f);
    }
    double took = timeToFinish(fade, 0.05f) + 0.05 * c.timeScale;
    EXPECT_NEAR(took, c.seconds, 0.05 * c.timeScale + 1e-6);
    EXPECT_NEAR(alphaOf(fade), c.endAlpha, 0.05f);
    Color own = fade.gameObject().getComponent<Renderer>()->sharedMaterial()->color();
    // Alpha is replaced by 1 on both sides to compare only red, green and blue.
    EXPECT_EQ(Color(own.r, own.g, own.b, 1), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(shared->color(), Color(0.2f, 0.4f, 0.6f, 1));  // the shared material and the twin are untouched
    EXPECT_EQ(twin.getComponent<Renderer>()->sharedMaterial(), shared.get());
    // Done is done: a later alpha stays.
    fade.gameObject().getComponent<Renderer>()->material().setColor({0, 0, 0, 0.5f});
    frames(3, 0.05f);
    EXPECT_EQ(alphaOf(fade), 0.5f);
    for (GameObject* o : {&fade.gameObject(), &twin}) o->destroy();
    frames(1);
  }
}

TEST_F(PresentationTest, AFadeInMakesTheObjectClearWhenItStarts) {
  auto shared = std::make_shared<Material>();
  auto& fade = fading("fade_out_velk", shared, 3);
  frames(1, 0);  // the start, and a frame that moves no time
  EXPECT_EQ(alphaOf(fade), 0.0f);
}

TEST_F(PresentationTest, AFadeContinuesFromAnAlphaSetByAnotherComponent) {
  auto& fade = fading("fade_velk", std::make_shared<Material>(), 1);
  frames(2, 0.1f);
  fade.gameObject().getComponent<Renderer>()->material().setColor({1, 1, 1, 0.25f});
  frames(1, 0.1f);
  // 0.25 - 0.1: the step starts from the alpha now in the material. A fade that kept its own
  // running value would overwrite the 0.25.
  EXPECT_NEAR(alphaOf(fade), 0.15f, 1e-5f);
}

TEST_F(PresentationTest, AFadeWithoutARendererIsReportedAndChangesNothing) {
  GameObject& o = object("Bare");
  o.addComponent("fade_velk");
  frames(2);
  EXPECT_EQ(capture.count("Missing reference in fade_velk.start"), 1u);
  // Start is not tried again after it fails, but update still runs, and is reported, in each
  // frame.
  EXPECT_EQ(capture.count("Missing reference in fade_velk.update"), 2u);
}

TEST_F(PresentationTest, PanelFadesOutAndInAtOneUnitPerSecondWithinBounds) {
  GameObject& panel = object("Panel");
  auto& group = panel.addComponent<CanvasGroup>();
  group.alpha = 0.5f;
  auto& fade = panel.addComponent<UIFade>();
  fade.FadeOut();
  // Frames of an eighth add up exactly in binary, so the alphas are compared without a tolerance.
  // Four of them take 0.5 down to 0.
  frames(4, 0.125f);
  EXPECT_EQ(group.alpha, 0.0f);
  frames(4, 0.125f);
  EXPECT_EQ(group.alpha, 0.0f);  // held at the end
  // Sent by name; true means the panel had a handler. FadeIn must also end the fade-out, or the
  // two would cancel and alpha would stay at 0.
  EXPECT_TRUE(panel.send("FadeIn"));
  frames(4, 0.125f);
  EXPECT_EQ(group.alpha, 0.5f);
  frames(6, 0.125f);
  EXPECT_EQ(group.alpha, 1.0f);
  // FadeIn's flag is still set at full alpha, so raising only this one is enough to have both.
  fade.TextOut = true;  // both: they cancel
  frames(3, 0.125f);
  EXPECT_EQ(group.alpha, 1.0f);
}

TEST_F(PresentationTest, WatchdogDowngradesOnceAfterFourSlowIntervalsInARow) {
  quality().setAntiAliasing(4);
  auto& dog = make<anti_aliase_stop>("Watchdog");
  // 20 frames a second: ten frames per half-second interval.
  for (int i = 0; i < 39; ++i) frames(1, 0.05f);
  // 39 frames close three intervals and leave nine frames in the fourth; the next frame closes it
  // at 2.0 s.
  EXPECT_EQ(dog.failures(), 3);
  EXPECT_FALSE(dog.downgraded());
  frames(1, 0.05f);
  EXPECT_TRUE(dog.downgraded());
  EXPECT_NEAR(engine.time().time, 2.0, 1e-4);
  EXPECT_EQ(quality().masterTextureLimit(), 1);
  EXPECT_EQ(quality().antiAliasing(), 0);
  // Not undone, and never again.
  quality().setAntiAliasing(8);
  // Ten more slow seconds are twenty intervals: a second downgrade would turn the 8 into 0.
  frames(200, 0.05f);
  EXPECT_EQ(quality().antiAliasing(), 8);
}

TEST_F(PresentationTest, AFastIntervalResetsTheWatchdogsCount) {
  auto& dog = make<anti_aliase_stop>("Watchdog");
  // Frame times are powers of two, so intervals end exactly on a frame. 8 frames in half a second
  // are 16 a second and count as slow; 16 frames are 32 a second and count as fast.
  frames(24, 0.0625f);  // three slow intervals of eight frames
  EXPECT_EQ(dog.failures(), 3);
  frames(16, 0.03125f);  // one interval of sixteen frames
  EXPECT_EQ(dog.failures(), 0);
  frames(24, 0.0625f);
  // Six slow intervals so far, but only three in a row; the next one makes four.
  EXPECT_FALSE(dog.downgraded());
  frames(8, 0.0625f);
  EXPECT_TRUE(dog.downgraded());
}

TEST_F(PresentationTest, AnimSpeedSetsTheNamedClipsSpeedAtStart) {
  write("anim/swing.anim.yaml", "name: swing\ncurves:\n  - property: position.x\n    keys: [[0, 0], [1, 1]]\n");
  GameObject& o = object("Lamp");
  o.setActive(false);
  auto& animation = o.addComponent<Animation>();
  animation.clip = engine.assets().load<AnimationClipAsset>("anim/swing.anim.yaml");
  auto& speed = o.addComponent<animSpeed>();
  speed.clipName = "swing";
  o.setActive(true);
  frames(1);
  EXPECT_EQ(animation.state("swing").speed(), 0.2f);

  GameObject& wrong = object("Wrong");
  wrong.addComponent<Animation>();
  // This Animation has no clip of that name, so start fails and the report names the component and
  // its object.
  wrong.addComponent<animSpeed>().clipName = "nothing";
  frames(1);
  EXPECT_TRUE(capture.contains("animSpeed.start of \"Wrong\""));
}

TEST_F(PresentationTest, WeaponSwayLagsAgainstThePointerUpToItsLimitAndDriftsBack) {
  float mouseX = 0;
  // The callback holds mouseX by reference, so the assignments below steer the pointer.
  engine.inputSource = [&](Input& in) { in.setAxis("Mouse X", mouseX); };
  GameObject& gun = object("Gun");
  gun.transform().setLocalPosition({0.3f, -0.2f, 0.5f});
  gun.addComponent<SwayWeapon>();
  mouseX = 50;  // fast to the right
  frames(400);
  EXPECT_NEAR(gun.transform().localPosition().x, 0.3f - 0.03f, 1e-4f);
  EXPECT_NEAR(gun.transform().localPosition().y, -0.2f, 1e-6f);
  // The tilt has no limit here, unlike the shift: 50 * 25 = 1250 degrees, which is 170 after three
  // full turns.
  EXPECT_NEAR(gun.transform().localEulerAngles().z, std::fmod(50 * 25.0f, 360.0f), 0.5f);
  mouseX = 0;
  frames(240);
  EXPECT_NEAR(gun.transform().localPosition().x, 0.3f, 1e-4f);
  // A w of 1 or -1 is no rotation, so the tilt has faded as well.
  EXPECT_NEAR(std::abs(gun.transform().localRotation().w), 1.0f, 1e-4f);
}

TEST_F(PresentationTest, PanoramaSphereFollowsTheEyeCameraButNotItsTurn) {
  GameObject& eye = object("Eye");
  eye.transform().setPosition({1, 1.7f, -2});
  eye.transform().setEulerAngles({0, 90, 0});
  GameObject& sphere = object("Sphere");
  sphere.addComponent<StereoPanorama>().eyeCamera = &eye;
  frames(1);
  EXPECT_EQ(sphere.transform().position(), Vec3(1, 1.7f, -2));
  EXPECT_EQ(sphere.transform().localRotation(), Quat(1, 0, 0, 0));
  eye.transform().setPosition({3, 1.7f, 0});
  frames(1);
  EXPECT_EQ(sphere.transform().position(), Vec3(3, 1.7f, 0));
}

TEST_F(PresentationTest, LightMapRecordsAreReadAndRestored) {
  GameObject& wall = object("Wall");
  auto& renderer = wall.addComponent<MeshRenderer>();
  renderer.lightmapIndex = 2;
  renderer.lightmapScaleOffset = {0.5f, 0.5f, 0.25f, 0};
  auto& record = wall.addComponent<LightMapData>();
  record.GetInfo();
  EXPECT_EQ(record.m_RendererInfo.renderer.get(), &renderer);
  EXPECT_EQ(record.m_RendererInfo.lightmapIndex, 2);
  EXPECT_EQ(record.m_RendererInfo.lightmapOffsetScale, Vec4(0.5f, 0.5f, 0.25f, 0));

  write("lightmaps/room.lightmapdata.yaml",
        "lightmapIndexes: [0, 1]\nlightmapOffsetScales: [[0.5, 0.5, 0, 0], [0.5, 0.5, 0.5, 0]]\n");
  auto blank = [](int size) {
    std::vector<std::uint8_t> px(size_t(4 * size * size), 128);
    return std::make_shared<Texture2D>(size, size, std::move(px));
  };
  engine.module<RenderModule>()->setLightmapsMode(LightmapsMode::CombinedDirectional);
  GameObject& floor = object("Floor");
  auto& floorRenderer = floor.addComponent<MeshRenderer>();
  GameObject& manager = object("Lightmaps");
  manager.setActive(false);
  auto& m = manager.addComponent<LightmappingManager>();
  // The empty slot is skipped but still uses up its index: the floor becomes number 2, for which a
  // container of two entries has nothing.
  m.sceneRenderers = {&renderer, nullptr};
  m.sceneRenderers.push_back(&floorRenderer);
  m.lighmapDataContainer = engine.assets().load<LightMapDataContainerObject>("lightmaps/room.lightmapdata.yaml");
  m.lightMapTexturesFar = {Asset<Texture2D>(blank(4), "a"), Asset<Texture2D>(blank(4), "b")};
  manager.setActive(true);  // created now
  EXPECT_EQ(renderer.lightmapIndex, 0);
  EXPECT_EQ(renderer.lightmapScaleOffset, Vec4(0.5f, 0.5f, 0, 0));
  // The third renderer has no entry in the container: the step fails there and is reported.
  EXPECT_EQ(floorRenderer.lightmapIndex, -1);
  EXPECT_TRUE(capture.contains("index 2 is outside a list of 2"));
}

TEST_F(PresentationTest, LightMapTexturesBecomeTheScenesSet) {
  write("lightmaps/one.lightmapdata.yaml", "lightmapIndexes: [1]\nlightmapOffsetScales: [[1, 1, 0, 0]]\n");
  GameObject& wall = object("Wall");
  auto& renderer = wall.addComponent<MeshRenderer>();
  auto* render = engine.module<RenderModule>();
  // Set to something other than the expected result, so the switch to NonDirectional below is seen
  // to come from the manager.
  render->setLightmapsMode(LightmapsMode::CombinedDirectional);
  auto texture = std::make_shared<Texture2D>(2, 2, Color::white());
  GameObject& manager = object("Lightmaps");
  manager.setActive(false);
  auto& m = manager.addComponent<LightmappingManager>();
  m.sceneRenderers = {&renderer};
  m.lighmapDataContainer = engine.assets().load<LightMapDataContainerObject>("lightmaps/one.lightmapdata.yaml");
  m.lightMapTexturesFar = {Asset<Texture2D>(texture, "far0"), Asset<Texture2D>(texture, "far1")};
  manager.setActive(true);
  EXPECT_EQ(renderer.lightmapIndex, 1);
  ASSERT_EQ(render->lightmaps().size(), 2u);
  EXPECT_EQ(render->lightmaps()[1].color.get(), texture.get());
  EXPECT_EQ(render->lightmapsMode(), LightmapsMode::NonDirectional);

  // With no textures the scene's set stays.
  GameObject& other = object("More");
  other.setActive(false);
  other.addComponent<LightmappingManager>();
  other.setActive(true);
  EXPECT_EQ(render->lightmaps().size(), 2u);
}

TEST_F(PresentationTest, BrokenLightMapDataNamesTheFileAndLine) {
  write("lightmaps/bad.lightmapdata.yaml", "lightmapIndexes: [0]\nlightmapOffsetScales: [[1, 1, 0]]\n");
  // An unknown field is refused even though its list is empty and the indexes are valid.
  write("lightmaps/odd.lightmapdata.yaml", "lightmapIndexes: [0]\nlightmapScales: []\n");
  EXPECT_THAT([&] { engine.assets().load<LightMapDataContainerObject>("lightmaps/bad.lightmapdata.yaml"); },
              ::testing::ThrowsMessage<AssetError>(::testing::HasSubstr("bad.lightmapdata.yaml:2: field lightmapOffsetScales")));
  EXPECT_THAT([&] { engine.assets().load<LightMapDataContainerObject>("lightmaps/odd.lightmapdata.yaml"); },
              ::testing::ThrowsMessage<AssetError>(::testing::HasSubstr("odd.lightmapdata.yaml:2: unknown field lightmapScales")));
}

// Numbers that would put nan or a wrapped index into the renderer, and files that are not light-map data at all.
TEST_F(PresentationTest, LightMapDataRefusesNumbersAndFilesItCannotUse) {
  struct Case {
    const char* file;
    // Null marks the text that is too long to write here; the loop builds it.
    const char* text;
    const char* message;
  } cases[] = {
      {"nan.lightmapdata.yaml", "lightmapIndexes: [0]\nlightmapOffsetScales: [[1, .nan, 0, 0]]\n",
       "nan.lightmapdata.yaml:2: field lightmapOffsetScales: expected a finite number"},
      {"huge.lightmapdata.yaml", "lightmapIndexes: [4294967296]\n",
       "huge.lightmapdata.yaml:1: field lightmapIndexes: expected a whole number from -1 to 65535, got \"4294967296\""},
      {"key.lightmapdata.yaml", "[a]: [0]\n", "key.lightmapdata.yaml:1: expected lightmapIndexes and lightmapOffsetScales"},
      {"big.lightmapdata.yaml", nullptr, "light-map data file may hold at most 1 MiB"},
  };
  for (const Case& c : cases) {
    // 1,100,000 digits exceed the limit of 1 MiB, which is 1,048,576 bytes. The 4294967296 of the
    // second case is 2^32, which would wrap to 0 if cut to 32 bits and then look like a valid
    // index.
    write(std::string("lightmaps/") + c.file, c.text ? c.text : "lightmapIndexes: [" + std::string(1100000, '0') + "]\n");
    EXPECT_THAT([&] { engine.assets().load<LightMapDataContainerObject>(std::string("lightmaps/") + c.file); },
                ::testing::ThrowsMessage<AssetError>(::testing::HasSubstr(c.message)))
        << c.file;
  }
}

}  // namespace
}  // namespace somnia::testing
