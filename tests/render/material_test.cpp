/*
 * Checks what a material gets from its shader and when a renderer works on a material of its own.
 * A Material starts from its shader's defaults and can take further values. Renderers built by the
 * fixture point at one shared material; reading it through sharedMaterial() leaves it in place,
 * while the first material() or materials() call puts a private copy in the slot. The tests
 * therefore compare pointers as well as colours, and look at sharedMaterial() before asking for
 * the copy.
 */
#include <gmock/gmock.h>

#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/shaders.h"
#include "platform/render/sprite_renderer.h"
#include "render_fixture.h"

namespace somnia {
namespace {

using testing::RenderTest;

TEST(Material, ShadersGiveTheirPropertiesAndDefaults) {
  Material m;
  EXPECT_EQ("standard", m.shader());
  EXPECT_EQ(Color::white(), m.color());
  EXPECT_EQ(Color::black(), m.getColor("_EmissionColor"));
  EXPECT_FLOAT_EQ(0.5f, m.getFloat("_Glossiness"));
  EXPECT_TRUE(m.hasProperty("_MainTex"));
  EXPECT_FALSE(m.hasProperty("_InnerDiameter"));
  EXPECT_EQ(2000, m.renderQueue());

  Material ring("ring reticle");
  EXPECT_TRUE(ring.hasProperty("_InnerDiameter"));
  EXPECT_TRUE(ring.hasProperty("_OuterDiameter"));
  EXPECT_TRUE(ring.hasProperty("_DistanceInMeters"));
  EXPECT_FALSE(ring.hasProperty("_EmissionColor"));
  EXPECT_EQ(Color::clear(), ring.getColor("_EmissionColor"));  // missing properties read empty
  EXPECT_EQ(0.0f, ring.getFloat("_Nothing"));

  Material fill("radial fill");
  fill.setFloat("_Cutoff", 0.25f);
  EXPECT_FLOAT_EQ(0.25f, fill.getFloat("_Cutoff"));
  fill.setFloat("_Extra", 2);  // a property the shader does not declare is kept
  EXPECT_TRUE(fill.hasProperty("_Extra"));

  for (const ShaderInfo& s : allShaders()) EXPECT_NO_THROW(Material{s.name}) << s.name;
  // Shader names are matched by case: the default shader is "standard", and "Standard" is refused.
  EXPECT_THROW(Material("Standard"), std::invalid_argument);
}

TEST(Material, ChangingTheShaderKeepsValuesAndAddsTheNewDefaults) {
  Material m("unlit");
  m.setColor("_Color", {1, 0, 0, 1});
  // Only a rise of the version is checked, so a shader change may count as more than one step.
  unsigned long before = m.version();
  m.setShader("cutout");
  EXPECT_GT(m.version(), before);
  EXPECT_EQ(Color(1, 0, 0, 1), m.color());
  // Nothing here set _Cutoff, so 0.5 is the new shader's default, while the red set under the old
  // shader stays.
  EXPECT_FLOAT_EQ(0.5f, m.getFloat("_Cutoff"));
  EXPECT_EQ(2450, m.renderQueue());
  // A queue set by hand wins over the 2450 that came with the shader.
  m.setRenderQueue(3100);
  EXPECT_EQ(3100, m.renderQueue());
}

class RendererMaterialTest : public RenderTest {
 protected:
  // Each call adds an object whose slot 0 points at the same shared material and path, so two
  // renderers differ only once one of them makes a copy.
  MeshRenderer& renderer(const std::string& name) {
    GameObject& o = engine.scene().createObject(name);
    auto& r = o.addComponent<MeshRenderer>();
    r.setSharedMaterial(Asset<Material>(shared, "materials/wall.yaml"));
    return r;
  }
  std::shared_ptr<Material> shared = std::make_shared<Material>();
};

TEST_F(RendererMaterialTest, FirstAccessCopiesTheSharedMaterialForThatRendererOnly) {
  shared->setName("Wall");
  MeshRenderer& a = renderer("A");
  MeshRenderer& b = renderer("B");
  EXPECT_EQ(shared.get(), a.sharedMaterial());

  Material& own = a.material();
  EXPECT_NE(shared.get(), &own);
  EXPECT_EQ("Wall (Instance)", own.name());
  EXPECT_EQ(&own, &a.material());        // made once
  EXPECT_EQ(&own, a.sharedMaterial());   // the slot now holds the copy
  EXPECT_EQ("materials/wall.yaml", a.slot(0).path());

  own.setColor({1, 0, 0, 1});
  EXPECT_EQ(Color::white(), shared->color());
  EXPECT_EQ(Color::white(), b.sharedMaterial()->color());

  // Changes to the shared material reach renderers that have no copy, and only them.
  shared->setColor({0, 0, 1, 1});
  EXPECT_EQ(Color(0, 0, 1, 1), b.sharedMaterial()->color());
  EXPECT_EQ(Color(1, 0, 0, 1), a.sharedMaterial()->color());

  // Assigning a shared material again drops the copy; the next access copies anew.
  a.setSharedMaterial(Asset<Material>(shared, "materials/wall.yaml"));
  // Has to be looked at before the next material() call, which would put a fresh copy in the slot.
  EXPECT_EQ(shared.get(), a.sharedMaterial());
  EXPECT_NE(shared.get(), &a.material());
  // Blue comes from the shared material as it is now; red would mean the dropped copy was used
  // again.
  EXPECT_EQ(Color(0, 0, 1, 1), a.material().color());
}

TEST_F(RendererMaterialTest, MaterialListsCopyEverySlotOnce) {
  auto second = std::make_shared<Material>("transparent");
  MeshRenderer& r = renderer("R");
  r.setSharedMaterials({Asset<Material>(shared, "a.yaml"), Asset<Material>(second, "b.yaml")});
  std::vector<Material*> own = r.materials();
  ASSERT_EQ(2u, own.size());
  EXPECT_NE(shared.get(), own[0]);
  EXPECT_NE(second.get(), own[1]);
  EXPECT_EQ("transparent", own[1]->shader());
  // The vectors hold pointers, so equality means the second call made no new copies.
  EXPECT_EQ(own, r.materials());
  EXPECT_EQ(own, r.sharedMaterials());
  EXPECT_EQ(own[0], &r.material());

  // New shared materials in the slots are never taken for this renderer's own copies.
  r.setSharedMaterials({Asset<Material>(shared, "a.yaml")});
  r.material().setFloat("_Glossiness", 0);
  EXPECT_FLOAT_EQ(0.5f, shared->getFloat("_Glossiness"));
}

TEST_F(RendererMaterialTest, ARendererWithoutMaterialsMakesOneOfItsKind) {
  GameObject& o = engine.scene().createObject("Empty");
  MeshRenderer& mesh = o.addComponent<MeshRenderer>();
  EXPECT_EQ(nullptr, mesh.sharedMaterial());
  EXPECT_EQ("standard", mesh.material().shader());
  // material() leaves what it made in the first slot, so it counts from now on.
  EXPECT_EQ(1u, mesh.materialCount());

  SpriteRenderer& sprite = engine.scene().createObject("Sprite").addComponent<SpriteRenderer>();
  EXPECT_EQ("sprite", sprite.material().shader());

  // A material given as the renderer's own is used as it is.
  auto given = std::make_shared<Material>("unlit");
  mesh.setMaterial(given);
  EXPECT_EQ(given.get(), &mesh.material());
}

}  // namespace
}  // namespace somnia
