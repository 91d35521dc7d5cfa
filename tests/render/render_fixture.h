#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/render/render_module.h"
#include "platform/scene_file/scene_file.h"
#include "support/engine_test.h"
// Debian ships stb_image_write prebuilt in libstb; only its declarations are wanted here.
#include <stb_image_write.h>

namespace somnia::testing {

// The shared engine fixture; each test writes the files it needs into its content folder.
class RenderTest : public EngineTest {
 protected:
  // An RGBA image, rows listed from the top as image files store them.
  void writePng(const std::string& rel, int w, int h, const std::vector<unsigned char>& rgba);
  void writePng(const std::string& rel, int w = 4, int h = 2) {
    writePng(rel, w, h, std::vector<unsigned char>(static_cast<size_t>(w * h * 4), 200));
  }
  RenderModule& render() { return *engine.module<RenderModule>(); }
};

inline void RenderTest::writePng(const std::string& rel, int w, int h, const std::vector<unsigned char>& rgba) {
  std::filesystem::create_directories((root / rel).parent_path());
  ASSERT_NE(0, stbi_write_png((root / rel).string().c_str(), w, h, 4, rgba.data(), w * 4));
}

}  // namespace somnia::testing
