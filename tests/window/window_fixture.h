#pragma once
// Tests of the window's drawing: SDL's offscreen driver (EGL on Mesa's llvmpipe), no display needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/gl/gl_window.h"
#include "platform/render/gl/window_renderer.h"
#include "platform/render/render_module.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"
#include "support/temp_folder.h"

namespace somnia::testing {

// A picture read back from the window: RGBA, rows from the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  Color at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1};
  }
  Color centre() const { return at(width / 2, height / 2); }
  // Mean absolute difference of the colour channels, 0..1.
  double difference(const Picture& o) const {
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); ++i)
      if (i % 4 != 3) sum += std::abs(rgba[i] - o.rgba[i]);
    return sum / (static_cast<double>(rgba.size()) * 0.75 * 255.0);
  }
};

class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 180;

  WindowTest() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // never a window on a developer's screen
    WindowSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.hidden = true;
    s.vsync = false;
    window = GlWindow::open(s);
    EngineConfig c;
    c.contentRoot = root;
    c.screen = {kWidth, kHeight};
    engine = std::make_unique<Engine>(c);
    engine->setSettings(SettingsStore::openInMemory());
    engine->startScene(std::make_unique<Scene>("empty", 0));
    renderer = std::make_unique<WindowRenderer>(*engine);
    renderer->setSize(kWidth, kHeight);
  }
  ~WindowTest() override {
    renderer.reset();
    engine.reset();
    window.reset();
  }

  void write(const std::string& rel, const std::string& text) { content.write(rel, text); }
  void startScene(const std::string& text) {
    engine->startScene(loadSceneText(engine->assets(), text, "test.yaml", "test", 0));
    renderer->sceneChanged();
  }
  // Runs one frame through the whole pipeline and reads the picture back.
  Picture frame(float dt = 1.0f / 60.0f) {
    renderer->beginFrame(dt);
    engine->runFrame(dt);
    if (beforeEnd) beforeEnd();
    renderer->endFrame();
    Picture p{renderer->width(), renderer->height(), renderer->readPixels()};
    return p;
  }
  GameObject& find(const std::string& name) {
    GameObject* o = nullptr;
    engine->scene().forEach([&](GameObject& g) {
      if (!o && g.name() == name) o = &g;
    });
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }

  TempFolder content{"somnia-window"};
  const std::filesystem::path& root = content.path();
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<WindowRenderer> renderer;
  std::function<void()> beforeEnd;  // ImGui calls of a test, between the frame and its end
};

}  // namespace somnia::testing
