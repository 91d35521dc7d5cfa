// Feeds arbitrary bytes to one kind of content file, chosen when it is built (FUZZ_KIND, see kHarnesses): input timelines (also
// applied for a few frames), materials, sprites, animation clips and controllers, and build lists (whose first
// scene is then loaded). The reader's own error is the expected answer to bad input; anything else (another
// exception, a crash, a sanitizer report, a hang, runaway memory) is a fault.
#include <cstdint>
#include <string>

#include "fuzz_content.h"
#include "platform/animation/animator_controller.h"
#include "platform/animation/clip_file.h"
#include "platform/core/core_components.h"
#include "platform/core/head_tracker.h"
#include "platform/core/registry.h"
#include "platform/input/input_timeline.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"

namespace somnia {
namespace {

void timeline(const std::string& text) {
  InputTimeline t;
  try {
    t = InputTimeline::parse(text, "fuzz.yaml");
  } catch (const TimelineError&) {
    return;
  }
  Engine engine(fuzz::engineConfig());
  engine.setSettings(SettingsStore::openInMemory());
  engine.startScene(std::make_unique<Scene>("fuzz", 0));
  GameObject& head = engine.scene().createObject("Head");
  head.setTag("MainCamera");
  head.addComponent<HeadTracker>();
  engine.scene().createObject("Door").transform().setPosition({0, 1, 5});
  engine.scene().createObject("Door", &head);
  engine.inputSource = [&](Input& input) { t.apply(engine, input); };
  for (int frame = 0; frame < 4; ++frame) engine.runFrame(0.25f);
}

template <class T>
void asset(const std::string& text, const char* file) {
  fuzz::content().write(file, text);
  AssetLibrary assets(fuzz::content().root());
  try {
    assets.load<T>(file);
  } catch (const AssetError&) {
  }
}

void clip(const std::string& text) {
  (void)parseClip(text, "fuzz.anim.yaml");
  (void)parseController(text, "fuzz.controller.yaml");
}

void buildList(const std::string& text) {
  fuzz::content().write("build.yaml", text);
  BuildList list;
  try {
    list = loadBuildList(fuzz::content().root() / "build.yaml");
  } catch (const SceneLoadError&) {
    return;
  }
  if (list.scenes.empty()) return;
  AssetLibrary assets(fuzz::content().root());
  try {
    loadSceneFile(assets, list.scenes[0].file, list.scenes[0].name, 0);
  } catch (const SceneLoadError&) {
  }
}

void material(const std::string& text) { asset<Material>(text, "materials/fuzz.yaml"); }
void sprite(const std::string& text) { asset<Sprite>(text, "sprites/fuzz.yaml"); }

// By FUZZ_KIND: 1 timeline, 2 material, 3 sprite, 4 clip and controller, 5 build list.
constexpr void (*kHarnesses[])(const std::string&) = {nullptr, timeline, material, sprite, clip, buildList};
static_assert(FUZZ_KIND >= 1 && FUZZ_KIND <= 5, "FUZZ_KIND names no content kind");

}  // namespace
}  // namespace somnia

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  somnia::registerCoreComponents(somnia::ComponentRegistry::instance());
  somnia::fuzz::content();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  somnia::kHarnesses[FUZZ_KIND](text);
  return 0;
}
