/*
 * Checks that clip curves reach render components: colour channels of a MeshRenderer's material,
 * and the fields of a Light on a child object. Both tests drive only some channels of a colour and
 * check that the others keep their values.
 */
#include "animation_components/animation_fixture.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"

namespace somnia {
namespace {

using testing::AnimationComponentTest;

TEST_F(AnimationComponentTest, MaterialColourChannelsAnimateTheRenderersOwnCopy) {
  write("anim/fade.anim.yaml", R"(
name: fade
curves:
  - { property: material._Color.a, keys: [[0, 1], [1, 0]] }
  - { property: material._EmissionColor.g, keys: [[0, 0], [1, 2]] }
  - { path: Bare, property: material._Color.r, keys: [[0, 0], [1, 1]] }
)");
  GameObject& ghost = object("Ghost");
  // This child has no MeshRenderer, so the material curve aimed at it cannot bind and must warn.
  object("Bare", &ghost);
  auto& renderer = ghost.addComponent<MeshRenderer>();
  auto shared = std::make_shared<Material>();
  // The four channels all differ, so a write to the wrong one would show.
  shared->setColor("_Color", Color(0.5f, 0.25f, 0.75f, 1.0f));
  renderer.setSharedMaterial(shared);
  Animation& a = animated(ghost, {"anim/fade.anim.yaml"});
  a.play("fade");
  frames(4);
  const Color c = renderer.material().getColor("_Color");
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.g, 0.25f);
  EXPECT_FLOAT_EQ(c.b, 0.75f);
  // After four frames alpha has fallen from 1 to 0.6. Emission green has risen to 0.4 x 2 = 0.8,
  // although no emission colour was ever set on the shared material.
  EXPECT_NEAR(c.a, 0.6f, 1e-5);
  EXPECT_NEAR(renderer.material().getColor("_EmissionColor").g, 0.8f, 1e-5);
  EXPECT_EQ(shared->getColor("_Color"), Color(0.5f, 0.25f, 0.75f, 1.0f)) << "the shared material is untouched";
  EXPECT_EQ(capture.count("'Bare' has no property 'material._Color.r'"), 1u);
}

TEST_F(AnimationComponentTest, LightIntensityRangeAndColourAnimate) {
  write("anim/flicker.anim.yaml", R"(
name: flicker
curves:
  - { path: Lamp, property: Light.intensity, keys: [[0, 0], [1, 2]] }
  - { path: Lamp, property: Light.range, keys: [[0, 5], [1, 15]] }
  - { path: Lamp, property: Light.color.b, keys: [[0, 0], [1, 0.5]] }
)");
  GameObject& room = object("Room");
  auto& light = object("Lamp", &room).addComponent<Light>();
  light.color = Color(1.0f, 0.5f, 1.0f, 1.0f);
  Animation& a = animated(room, {"anim/flicker.anim.yaml"});
  a.play("flicker");
  frames(5);
  // Half way, intensity is 1, range is 5 + 0.5 x 10 = 10 and blue is 0.25. Blue started at 1, so
  // that value can only come from the curve.
  EXPECT_NEAR(light.intensity, 1.0f, 1e-5);
  EXPECT_NEAR(light.range, 10.0f, 1e-4);
  EXPECT_FLOAT_EQ(light.color.r, 1.0f);
  EXPECT_FLOAT_EQ(light.color.g, 0.5f);
  EXPECT_NEAR(light.color.b, 0.25f, 1e-6);
  EXPECT_FALSE(capture.contains("has no property"));
}

}  // namespace
}  // namespace somnia
