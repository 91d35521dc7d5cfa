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
#include "support/engine_test.h"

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

// The shared engine fixture on a 320 x 180 screen, drawn into a hidden window through the whole pipeline.
class WindowTest : public EngineTest {
 protected:
  static constexpr int kWidth = 320, kHeight = 180;

  WindowTest() : EngineTest(screenConfig()) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // never a window on a developer's screen
    WindowSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.hidden = true;
    s.vsync = false;
    window = GlWindow::open(s);
    renderer = std::make_unique<WindowRenderer>(engine);
    renderer->setSize(kWidth, kHeight);
  }
  ~WindowTest() override {
    renderer.reset();
    window.reset();
  }

  static EngineConfig screenConfig() {
    EngineConfig c;
    c.screen = {kWidth, kHeight};
    return c;
  }
  void startScene(const std::string& text) {
    EngineTest::startScene(text);
    renderer->sceneChanged();
  }
  // Runs one frame through the whole pipeline and reads the picture back.
  Picture frame(float dt = 1.0f / 60.0f) {
    renderer->beginFrame(dt);
    engine.runFrame(dt);
    if (beforeEnd) beforeEnd();
    renderer->endFrame();
    Picture p{renderer->width(), renderer->height(), renderer->readPixels()};
    return p;
  }

  std::unique_ptr<GlWindow> window;
  std::unique_ptr<WindowRenderer> renderer;
  std::function<void()> beforeEnd;  // ImGui calls of a test, between the frame and its end
};

}  // namespace somnia::testing
