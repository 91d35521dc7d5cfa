#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/render/render_module.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"
// Debian ships stb_image_write prebuilt in libstb; only its declarations are wanted here.
#include <stb_image_write.h>

namespace somnia::testing {

// An engine on a content folder of its own, where each test writes the files it needs.
class RenderTest : public ::testing::Test {
 protected:
  RenderTest() : root(makeRoot()), engine(config(root)), capture(engine.log()) {
    engine.setSettings(SettingsStore::openInMemory());
    engine.startScene(std::make_unique<Scene>("empty", 0));
  }
  ~RenderTest() override { std::filesystem::remove_all(root); }

  static EngineConfig config(const std::filesystem::path& root) {
    EngineConfig c;
    c.contentRoot = root;
    return c;
  }
  static std::filesystem::path makeRoot() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    auto dir = std::filesystem::temp_directory_path() / ("somnia-render-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
    return dir;
  }
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << text;
  }
  // An RGBA image, rows listed from the top as image files store them.
  void writePng(const std::string& rel, int w, int h, const std::vector<unsigned char>& rgba);
  void writePng(const std::string& rel, int w = 4, int h = 2) {
    writePng(rel, w, h, std::vector<unsigned char>(static_cast<size_t>(w * h * 4), 200));
  }

  void startScene(const std::string& text) { engine.startScene(loadSceneText(engine.assets(), text, "test.yaml", "test", 0)); }
  std::string sceneError(const std::string& text) {
    try {
      loadSceneText(engine.assets(), text, "test.yaml", "test", 0);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine.runFrame(dt);
  }
  RenderModule& render() { return *engine.module<RenderModule>(); }
  GameObject& find(const std::string& name) {
    GameObject* o = nullptr;
    engine.scene().forEach([&](GameObject& g) {
      if (!o && g.name() == name) o = &g;
    });
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }

  std::filesystem::path root;
  Engine engine;
  LogCapture capture;
};

inline void RenderTest::writePng(const std::string& rel, int w, int h, const std::vector<unsigned char>& rgba) {
  std::filesystem::create_directories((root / rel).parent_path());
  ASSERT_NE(0, stbi_write_png((root / rel).string().c_str(), w, h, 4, rgba.data(), w * 4));
}

}  // namespace somnia::testing
