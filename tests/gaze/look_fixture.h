#pragma once
// A scene with a main camera at the origin looking along +z on an 800 x 600 screen, and helpers to make
// props that carry a renderer with materials of known colours.
#include <memory>
#include <string>
#include <vector>

#include "gaze/mouse_interaction.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_filter.h"
#include "platform/ui/ui_module.h"
#include "support/engine_test.h"

namespace somnia::testing {

inline void expectColour(const Color& actual, const Color& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

class LookTest : public EngineTest {
 protected:
  LookTest() {
    engine.screen() = Screen{800, 600};
    camera = &object("Camera");
    camera->setTag("MainCamera");
    mainCamera = &camera->addComponent<Camera>();
  }

  // An object at `position` with a mesh renderer whose materials have the given main colours.
  GameObject& renderedObject(const std::string& name, Vec3 position, GameObject* parent = nullptr,
                             std::vector<Color> colours = {Color{0.2f, 0.2f, 0.2f, 1}}) {
    GameObject& o = object(name, parent);
    o.transform().setPosition(position);
    auto& renderer = o.addComponent<MeshRenderer>();
    std::vector<Asset<Material>> slots;
    for (const Color& c : colours) {
      auto m = std::make_shared<Material>();
      m->setColor(c);
      m->setColor("_EmissionColor", Color{0, 0, 0, 1});
      slots.emplace_back(m, "");
    }
    renderer.setSharedMaterials(std::move(slots));
    return o;
  }

  // A look-mode prop with a tooltip text named after it.
  MouseInteraction& lookProp(const std::string& name, Vec3 position, GameObject* parent = nullptr) {
    GameObject& o = renderedObject(name, position, parent);
    auto& m = o.addComponent<MouseInteraction>();
    m.useCenterScreen = true;
    m.tooltipText = name + " tip";
    return m;
  }

  // The material in slot `i` as drawn now.
  Material& drawn(GameObject& o, size_t i = 0) { return *o.getComponent<MeshRenderer>()->slot(i).get(); }
  Color colourOf(MouseInteraction& m, size_t i = 0) { return drawn(m.gameObject(), i).color(); }

  UiModule& ui() { return *engine.module<UiModule>(); }
  // The labels of the last immediate-mode pass.
  std::vector<GuiDraw> labels() {
    std::vector<GuiDraw> out;
    for (const GuiDraw& d : ui().guiRecorder()->lastFrame())
      if (d.kind == GuiDraw::Kind::Label) out.push_back(d);
    return out;
  }

  GameObject* camera = nullptr;
  Camera* mainCamera = nullptr;
};

}  // namespace somnia::testing
