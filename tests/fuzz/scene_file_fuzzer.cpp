// Feeds arbitrary bytes to the scene loader. A SceneLoadError is the expected answer to bad input; any other
// exception, a crash, a sanitizer report, a hang or runaway memory is a fault in the loader.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/core_components.h"
#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"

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

// A content folder of our own: prefabs (one that includes itself, one that is not YAML) and a text asset.
class ContentFolder {
 public:
  ContentFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "somnia-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    root_ = pattern;
    write("notes/hello.txt", "hello");
    write("prefabs/crate.yaml",
          "object:\n"
          "  name: Crate\n"
          "  id: crate\n"
          "  components:\n"
          "    - type: Test_Probe\n"
          "      target: {ref: lid}\n"
          "      note: notes/hello.txt\n"
          "  children:\n"
          "    - name: Lid\n"
          "      id: lid\n"
          "      components: [{type: Test_Marker, probes: [{ref: crate}]}]\n");
    write("prefabs/loop.yaml", "object:\n  name: Loop\n  children:\n    - prefab: prefabs/loop.yaml\n");
    write("prefabs/broken.yaml", "object: [\n");
  }
  ~ContentFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  void write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  std::filesystem::path root_;
};

ContentFolder& content() {
  static ContentFolder folder;
  return folder;
}

}  // namespace
}  // namespace somnia

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The fuzzer's own components, under the tests' reserved prefix, and the core's.
  somnia::ComponentRegistry& registry = somnia::ComponentRegistry::instance();
  somnia::registerCoreComponents(registry);
  registry.add<somnia::Probe>("Test_Probe");
  registry.add<somnia::Marker>("Test_Marker");
  somnia::content();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  somnia::AssetLibrary assets(somnia::content().root());  // a fresh cache per input
  try {
    auto scene = somnia::loadSceneText(assets, text, "fuzz.yaml", "fuzz", 0);
  } catch (const somnia::SceneLoadError&) {
  }
  return 0;
}
