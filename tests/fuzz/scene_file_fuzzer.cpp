// Feeds arbitrary bytes to the scene loader, and runs a few frames of every scene it loads, ending with the
// state dump. A SceneLoadError is the expected answer to bad input; any other exception, a crash, a sanitizer
// report, a hang or runaway memory is a fault in the loader or the engine.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz_content.h"
#include "platform/core/core_components.h"
#include "platform/core/registry.h"
#include "platform/core/state_dump.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"

namespace somnia {
namespace {

enum class Mode { Off, Slow, Fast };

// Every kind of parameter a scene file can set.
class Probe : public Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 1;
  std::string label;
  Color tint = Color::white();
  Vec2 size{1, 1};
  Vec3 offset{0, 0, 0};
  Vec4 plane{0, 1, 0, 0};
  Quat turn{1, 0, 0, 0};
  Mode mode = Mode::Off;
  ObjectRef target;
  Ref<Probe> peer;
  List<ObjectRef> targets;
  List<float> weights;
  List<std::string> names;
  Asset<TextAsset> note;
  static void describe(TypeBuilder<Probe>& t) {
    t.field("flag", &Probe::flag)
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("label", &Probe::label)
        .field("tint", &Probe::tint)
        .field("size", &Probe::size)
        .field("offset", &Probe::offset)
        .field("plane", &Probe::plane)
        .field("turn", &Probe::turn)
        .enumField("mode", &Probe::mode, {{"Off", Mode::Off}, {"Slow", Mode::Slow}, {"Fast", Mode::Fast}})
        .field("target", &Probe::target)
        .field("peer", &Probe::peer)
        .field("targets", &Probe::targets)
        .field("weights", &Probe::weights)
        .field("names", &Probe::names)
        .field("note", &Probe::note);
  }
};

class Marker : public Component {
 public:
  List<Ref<Probe>> probes;
  static void describe(TypeBuilder<Marker>& t) { t.field("probes", &Marker::probes); }
};

}  // namespace
}  // namespace somnia

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The fuzzer's own components, under the tests' reserved prefix, and the core's.
  somnia::ComponentRegistry& registry = somnia::ComponentRegistry::instance();
  somnia::registerCoreComponents(registry);
  registry.add<somnia::Probe>("Test_Probe");
  registry.add<somnia::Marker>("Test_Marker");
  somnia::fuzz::content();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  somnia::Engine engine(somnia::fuzz::engineConfig());  // a fresh asset cache per input
  engine.setSettings(somnia::SettingsStore::openInMemory());
  try {
    engine.startScene(somnia::loadSceneText(engine.assets(), text, "fuzz.yaml", "fuzz", 0));
  } catch (const somnia::SceneLoadError&) {
    return 0;
  }
  for (int frame = 0; frame < 3; ++frame) engine.runFrame(1.0f / 30);
  if (somnia::stateDumpText(engine).empty()) abort();
  return 0;
}
