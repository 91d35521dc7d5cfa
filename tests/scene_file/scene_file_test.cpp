#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "support/temp_folder.h"
#include "support/test_areas.h"

namespace somnia {
namespace {

enum class Mode { Off, Slow, Fast };

class Probe : public Component {
 public:
  bool flag = false;
  int count = 3;
  float speed = 1.5f;
  std::string label = "none";
  Color tint = Color::white();
  Vec3 offset{0, 0, 0};
  Quat turn{1, 0, 0, 0};
  Mode mode = Mode::Off;
  ObjectRef target;
  Ref<Probe> peer;
  List<ObjectRef> targets;
  List<float> weights;
  Asset<TextAsset> note;
  static void describe(TypeBuilder<Probe>& t) {
    t.field("flag", &Probe::flag)
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("label", &Probe::label)
        .field("tint", &Probe::tint)
        .field("offset", &Probe::offset)
        .field("turn", &Probe::turn)
        .enumField("mode", &Probe::mode, {{"Off", Mode::Off}, {"Slow", Mode::Slow}, {"Fast", Mode::Fast}})
        .field("target", &Probe::target)
        .field("peer", &Probe::peer)
        .field("targets", &Probe::targets)
        .field("weights", &Probe::weights)
        .field("note", &Probe::note);
  }
};

// A content folder of its own, with prefabs and assets written by each test.
class SceneFileTest : public ::testing::Test {
 protected:
  SceneFileTest() : assets(content.path()) {
    std::filesystem::create_directories(content / "prefabs");
    write("notes/hello.txt", "hello");
  }
  void write(const std::string& rel, const std::string& text) { content.write(rel, text); }
  std::unique_ptr<Scene> load(const std::string& text) { return loadSceneText(assets, text, "test.yaml", "test", 0); }
  std::string errorOf(const std::string& text) {
    try {
      load(text);
    } catch (const SceneLoadError& e) {
      return e.what();
    }
    return "no error";
  }
  testing::TempFolder content{"somnia-scene"};
  const std::filesystem::path& root = content.path();
  AssetLibrary assets;
};

TEST_F(SceneFileTest, EveryFieldKindReadsFromItsWrittenForm) {
  auto scene = load(R"(
objects:
  - name: A
    id: a
    tag: Player
    layer: 4
    position: [1, 2, 3]
    rotation: [30, 0, 0]
    components:
      - type: Test_Probe
        enabled: false
        flag: true
        count: 7
        speed: 0.25
        label: "Hi there"
        tint: "#FF000080"
        offset: [1, 0, -1]
        turn: [0, 90, 0]
        mode: Fast
        target: {ref: b}
        peer: {ref: b, component: Test_Probe}
        targets: [{ref: a}, {path: "B/C"}]
        weights: [1, 2.5]
        note: notes/hello.txt
  - name: B
    id: b
    active: false
    components: [{type: Test_Probe}]
    children:
      - name: C
)");
  ASSERT_EQ(scene->roots().size(), 2u);
  GameObject& a = *scene->roots()[0];
  GameObject& b = *scene->roots()[1];
  auto* p = a.getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(a.tag(), "Player");
  EXPECT_EQ(a.layer(), 4);
  EXPECT_NEAR((a.transform().rotation() * axis::forward).y, -0.5f, 1e-5f);
  EXPECT_FALSE(p->enabled());
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, 7);
  EXPECT_FLOAT_EQ(p->speed, 0.25f);
  EXPECT_EQ(p->label, "Hi there");
  EXPECT_EQ(p->tint, Color(1, 0, 0, 128.0f / 255.0f));
  EXPECT_EQ(p->offset, Vec3(1, 0, -1));
  EXPECT_EQ(p->mode, Mode::Fast);
  EXPECT_EQ(p->target.get(), &b);
  EXPECT_EQ(p->peer.get(), b.getComponent<Probe>());
  ASSERT_EQ(p->targets.size(), 2u);
  EXPECT_EQ(p->targets[1].get(), b.children()[0].get());
  EXPECT_EQ(p->weights[1], 2.5f);
  EXPECT_EQ(p->note->text, "hello");
  EXPECT_FALSE(b.activeSelf());
  EXPECT_EQ(b.getComponent<Probe>()->count, 3);  // unset parameters keep their construction values
}

TEST_F(SceneFileTest, PrefabOverridesApply) {
  write("prefabs/button.yaml", R"(
object:
  name: Button
  components:
    - type: Test_Probe
      label: from prefab
      target: {ref: fill}
  children:
    - name: Fill
      id: fill
      components: [{type: Test_Probe, count: 1}]
)");
  auto scene = load(R"(
objects:
  - prefab: prefabs/button.yaml
    id: first
    name: NewGame
    position: [0, 1, 0]
    overrides:
      - components: [{type: Test_Probe, label: new game, peer: {ref: second, path: Fill}}]
      - path: Fill
        active: false
        components: [{type: Test_Probe, count: 9}]
  - prefab: prefabs/button.yaml
    id: second
)");
  GameObject& first = *scene->roots()[0];
  GameObject& second = *scene->roots()[1];
  EXPECT_EQ(first.name(), "NewGame");
  EXPECT_EQ(second.name(), "Button");
  auto* p = first.getComponent<Probe>();
  EXPECT_EQ(p->label, "new game");
  EXPECT_EQ(p->target.get(), first.children()[0].get());  // the prefab's own id, within its instance
  EXPECT_EQ(p->peer.get(), second.children()[0]->getComponent<Probe>());
  EXPECT_EQ(first.children()[0]->getComponent<Probe>()->count, 9);
  EXPECT_FALSE(first.children()[0]->activeSelf());
  EXPECT_EQ(second.children()[0]->getComponent<Probe>()->count, 1);
  EXPECT_EQ(second.getComponent<Probe>()->label, "from prefab");
}

struct BrokenCase {
  const char* what;
  const char* text;
  const char* error;
};

// Notes, per component, the fields each scene entry set.
class Given : public Component {
 public:
  float a = 0, b = 0;
  std::vector<std::vector<std::string>> loads;
  static void describe(TypeBuilder<Given>& t) {
    t.field("a", &Given::a).field("b", &Given::b).afterLoad([](Given& self, const std::vector<std::string>& given) {
      self.loads.push_back(given);
    });
  }
};

TEST_F(SceneFileTest, TheHookAfterLoadingHearsTheFieldsEachEntrySet) {
  write("prefabs/given.yaml", "object:\n  name: G\n  components: [{type: Test_Given, a: 1}]\n");
  auto scene = load(R"(
objects:
  - prefab: prefabs/given.yaml
    overrides:
      - components: [{type: Test_Given, b: 2, enabled: true}]
  - name: Plain
    components: [{type: Test_Given}]
)");
  using Names = std::vector<std::string>;
  EXPECT_EQ(scene->roots()[0]->getComponent<Given>()->loads, (std::vector<Names>{{"a"}, {"b"}}));
  EXPECT_TRUE(scene->roots()[1]->getComponent<Given>()->loads.empty()) << "no fields, no call";
}

TEST_F(SceneFileTest, BrokenFilesGiveOneClearErrorWithPlaceAndField) {
  write("prefabs/a.yaml", "object:\n  name: A\n  children:\n    - prefab: prefabs/b.yaml\n");
  write("prefabs/b.yaml", "object:\n  name: B\n  children:\n    - prefab: prefabs/a.yaml\n");
  const BrokenCase cases[] = {
      {"syntax", "objects:\n  - name: [unclosed\n", "test.yaml:3:1: "},
      {"unknown type", "objects:\n  - name: A\n    components:\n      - type: Nope\n",
       "test.yaml:4:15: objects[0].components[0].type: unknown component type \"Nope\""},
      {"unknown parameter", "objects:\n  - components:\n      - type: Test_Probe\n        sped: 2\n",
       "test.yaml:4:9: objects[0].components[0].sped: unknown parameter of Test_Probe (it has flag, count, speed, label, tint, "
       "offset, turn, mode, target, peer, targets, weights, note)"},
      {"wrong type", "objects:\n  - components:\n      - type: Test_Probe\n        count: [1]\n",
       "test.yaml:4:16: objects[0].components[0].count: expected an integer, got a list"},
      {"float for int", "objects:\n  - components:\n      - type: Test_Probe\n        count: 1.5\n",
       "test.yaml:4:16: objects[0].components[0].count: expected an integer, got \"1.5\""},
      {"bad enum", "objects:\n  - components:\n      - type: Test_Probe\n        mode: Medium\n",
       "test.yaml:4:15: objects[0].components[0].mode: expected one of Off, Slow, Fast, got \"Medium\""},
      {"dangling reference", "objects:\n  - components:\n      - type: Test_Probe\n        target: {ref: ghost}\n",
       "test.yaml:4:23: objects[0].components[0].target: no object with id \"ghost\" in test.yaml"},
      {"missing component on target", "objects:\n  - id: a\n    components:\n      - type: Test_Probe\n        peer: {ref: b}\n  - id: b\n",
       "test.yaml:5:15: objects[0].components[0].peer: object \"GameObject\" has no component Test_Probe"},
      {"missing asset", "objects:\n  - components:\n      - type: Test_Probe\n        note: notes/none.txt\n",
       "test.yaml:4:15: objects[0].components[0].note: missing asset \"notes/none.txt\""},
      {"missing prefab", "objects:\n  - prefab: prefabs/none.yaml\n",
       "test.yaml:2:13: objects[0].prefab: missing prefab: missing file prefabs/none.yaml"},
      {"prefab cycle", "objects:\n  - prefab: prefabs/a.yaml\n",
       "prefabs/b.yaml:4:15: object.children[0].prefab: prefab cycle: prefabs/a.yaml -> prefabs/b.yaml -> prefabs/a.yaml"},
      {"unknown object key", "objects:\n  - name: A\n    positon: [0, 0, 0]\n",
       "test.yaml:3:5: objects[0].positon: unknown key (expected one of active, children, components, id, layer, name, "
       "overrides, position, prefab, rotation, scale, tag)"},
      {"duplicate id", "objects:\n  - id: x\n  - id: x\n", "test.yaml:3:9: objects[1].id: the id \"x\" is used twice"},
      {"layer out of range", "objects:\n  - layer: 40\n", "test.yaml:2:12: objects[0].layer: layer must be 0 to 31, got 40"},
      {"asset path escaping", "objects:\n  - components:\n      - type: Test_Probe\n        note: ../secret.txt\n",
       "test.yaml:4:15: objects[0].components[0].note: asset path \"../secret.txt\" must be relative to the content folder"},
      {"object containing itself", "objects: &o\n  - children: *o\n",
       "test.yaml:2:15: the alias *o stands inside the node it names"},
      {"path too long for the file system", "objects: [{prefab: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa}]\n",
       "test.yaml:1:20: objects[0].prefab: missing prefab: missing file"},
  };
  for (const auto& c : cases) EXPECT_THAT(errorOf(c.text), ::testing::StartsWith(c.error)) << c.what;
  // Aliases that multiply objects without end stop at the reader's limit on what aliases may add.
  std::string bomb = "objects:\n  - &l0 {name: a}\n";
  for (int level = 1; level <= 8; ++level) {
    bomb += "  - &l" + std::to_string(level) + " {children: [";
    for (int i = 0; i < 10; ++i) bomb += (i ? ", *l" : "*l") + std::to_string(level - 1);
    bomb += "]}\n";
  }
  EXPECT_THAT(errorOf(bomb), ::testing::HasSubstr("aliases expand the document to more than 1000000 nodes"));
  // A value that aliases multiply, or that nests without end, is refused where it starts, before it is read.
  std::string values = "objects:\n  - components:\n      - type: Test_Probe\n        weights: [&v0 [1, 1, 1, 1, 1, 1, 1, 1, 1, 1]";
  for (int level = 1; level <= 7; ++level) {
    values += ", &v" + std::to_string(level) + " [";
    for (int i = 0; i < 10; ++i) values += (i ? ", *v" : "*v") + std::to_string(level - 1);
    values += "]";
  }
  EXPECT_THAT(errorOf(values + "]\n"), ::testing::StartsWith("test.yaml:4:319: aliases expand the document to more than 1000000 nodes"));
  const std::string deep = "objects:\n  - components:\n      - type: Test_Probe\n        weights: " + std::string(300, '[') + std::string(300, ']') + "\n";
  EXPECT_THAT(errorOf(deep), ::testing::StartsWith("test.yaml:4:213: lists and maps nest more than 200 levels deep"));
}

TEST_F(SceneFileTest, NumbersMustBeFiniteDecimals) {
  const BrokenCase cases[] = {
      {"nan", "objects:\n  - components:\n      - type: Test_Probe\n        speed: nan\n",
       "test.yaml:4:16: objects[0].components[0].speed: expected a finite number, got \"nan\""},
      {"YAML's .nan", "objects:\n  - components:\n      - type: Test_Probe\n        speed: .NaN\n",
       "test.yaml:4:16: objects[0].components[0].speed: expected a finite number, got \".NaN\""},
      {"inf in a vector", "objects:\n  - position: [-inf, 0, 0]\n",
       "test.yaml:2:16: objects[0].position: expected a finite number, got \"-inf\""},
      {"beyond a float", "objects:\n  - position: [1e39, 0, 0]\n",
       "test.yaml:2:16: objects[0].position: the number \"1e39\" is out of range"},
      {"hexadecimal", "objects:\n  - scale: [0x10, 1, 1]\n", "test.yaml:2:13: objects[0].scale: expected a number, got \"0x10\""},
      {"colour component", "objects:\n  - components:\n      - type: Test_Probe\n        tint: [1, nan, 0]\n",
       "test.yaml:4:19: objects[0].components[0].tint: expected a finite number, got \"nan\""},
  };
  for (const auto& c : cases) EXPECT_THAT(errorOf(c.text), ::testing::StartsWith(c.error)) << c.what;
  // Plain forms still read, and a value too small for a float is zero.
  auto scene = load("objects:\n  - position: [+2, -0.5, 1e-50]\n    components: [{type: Test_Probe, speed: 2E2}]\n");
  EXPECT_EQ(scene->roots()[0]->transform().localPosition(), Vec3(2, -0.5f, 0));
  EXPECT_FLOAT_EQ(scene->roots()[0]->getComponent<Probe>()->speed, 200.0f);
}

TEST_F(SceneFileTest, PrefabsNestAtMost64Deep) {
  auto chain = [&](int depth) {
    for (int i = 0; i < depth; ++i) {
      std::string next = i + 1 < depth ? "\n  children: [{prefab: prefabs/p" + std::to_string(i + 1) + ".yaml}]" : "";
      write("prefabs/p" + std::to_string(i) + ".yaml", "object:\n  name: P" + std::to_string(i) + next + "\n");
    }
  };
  chain(64);
  auto scene = load("objects: [{prefab: prefabs/p0.yaml}]\n");
  size_t depth = 0;
  for (Transform* t = &scene->roots()[0]->transform(); t->childCount() > 0; t = &t->child(0)) ++depth;
  EXPECT_EQ(depth, 63u);
  chain(65);
  EXPECT_THAT(errorOf("objects: [{prefab: prefabs/p0.yaml}]\n"),
              ::testing::StartsWith("prefabs/p63.yaml:3:23: object.children[0].prefab: prefabs nest more than 64 deep: "
                                    "prefabs/p0.yaml -> prefabs/p1.yaml -> prefabs/p2.yaml -> ... -> prefabs/p61.yaml -> "
                                    "prefabs/p62.yaml -> prefabs/p63.yaml -> prefabs/p64.yaml"));
}

TEST_F(SceneFileTest, NestingBeyondTheParserLimitSaysSo) {
  std::string deep = "objects:\n  - name: " + std::string(600, '[') + std::string(600, ']') + "\n";
  EXPECT_THAT(errorOf(deep), ::testing::HasSubstr("test.yaml:2:208: lists and maps nest more than 200 levels deep"));
}

// Every file is read from the content folder only, as a regular file within its kind's size limit.
TEST_F(SceneFileTest, FilesAreRegularBoundedAndInsideTheContentFolder) {
  const std::filesystem::path outside = root.string() + "-outside";
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "secret.txt") << "secret";
  std::ofstream(outside / "door.yaml") << "object: {name: Door}\n";
  std::filesystem::create_directories(root / "prefabs/folder.yaml");
  ASSERT_EQ(::mkfifo((root / "prefabs/pipe.yaml").c_str(), 0600), 0);  // opening it must not wait for a writer
  std::filesystem::create_symlink("/dev/zero", root / "prefabs/zero.yaml");
  std::filesystem::create_symlink(outside / "door.yaml", root / "prefabs/linked.yaml");
  std::filesystem::create_symlink(outside, root / "notes/away");
  write("prefabs/huge.yaml", "object: {name: Huge}\n#" + std::string(1024 * 1024, 'x') + "\n");
  const BrokenCase cases[] = {
      {"a folder", "objects: [{prefab: prefabs/folder.yaml}]\n", "is a folder, not a prefab file"},
      {"a pipe", "objects: [{prefab: prefabs/pipe.yaml}]\n", "test.yaml:1:20: objects[0].prefab: cannot read the prefab: "},
      {"a pipe", "objects: [{prefab: prefabs/pipe.yaml}]\n", "pipe.yaml: is a pipe, not a prefab file"},
      {"a device outside", "objects: [{prefab: prefabs/zero.yaml}]\n", "leads outside the content folder (to /dev/zero)"},
      {"too large", "objects: [{prefab: prefabs/huge.yaml}]\n", "a prefab file may hold at most 1 MiB, this one has 1048599 bytes"},
      {"a link out", "objects: [{prefab: prefabs/linked.yaml}]\n", "the path \"prefabs/linked.yaml\" leads outside the content folder"},
      {"an asset through a linked folder", "objects:\n  - components: [{type: Test_Probe, note: notes/away/secret.txt}]\n",
       "the path \"notes/away/secret.txt\" leads outside the content folder"},
  };
  for (const auto& c : cases) EXPECT_THAT(errorOf(c.text), ::testing::HasSubstr(c.error)) << c.what;
  // A scene file named by an absolute path (the command line's) is bounded too.
  write("big.yaml", "objects: []\n#" + std::string(4 * 1024 * 1024, 'x') + "\n");
  EXPECT_THAT([&] { loadSceneFile(assets, (root / "big.yaml").string(), "big", -1); },
              ::testing::ThrowsMessage<SceneLoadError>(::testing::HasSubstr("a scene file may hold at most 4 MiB")));
  std::filesystem::remove_all(outside);
}

TEST_F(SceneFileTest, BuildListEntriesStayInTheContentFolder) {
  auto errorOfList = [&](const std::string& text) -> std::string {
    write("list.yaml", text);
    try {
      loadBuildList(root / "list.yaml");
    } catch (const SceneLoadError& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(errorOfList("scenes:\n  - name: a\n    file: /etc/passwd\n"),
            "list.yaml:3:11: scenes[0].file: a scene file path is relative to the content folder, without \"..\"");
  EXPECT_EQ(errorOfList("scenes:\n  - name: a\n    file: ../../x.yaml\n"),
            "list.yaml:3:11: scenes[0].file: a scene file path is relative to the content folder, without \"..\"");
  EXPECT_EQ(errorOfList(""), "list.yaml:1:1: a build list is a map with a \"scenes\" list");
  // The list itself: a folder or a device is named as such, with no made-up position.
  std::filesystem::create_directories(root / "folder/build.yaml");
  EXPECT_THAT([&] { loadBuildList(root / "folder/build.yaml"); },
              ::testing::ThrowsMessage<SceneLoadError>(::testing::EndsWith("build.yaml: is a folder, not a build list file")));
  std::filesystem::create_symlink("/dev/zero", root / "zero.yaml");
  EXPECT_THAT([&] { loadBuildList(root / "zero.yaml"); },
              ::testing::ThrowsMessage<SceneLoadError>(::testing::HasSubstr("is a character device, not a build list file")));
}

TEST_F(SceneFileTest, BuildListNamesAndAliases) {
  write("build.yaml", "scenes:\n  - name: a\n    file: a.yaml\n  - name: B\n    file: b.yaml\n    aliases: [b]\nsettings:\n  link1: x\n");
  BuildList list = loadBuildList(root / "build.yaml");
  EXPECT_EQ(list.indexOf("a"), 0);
  EXPECT_EQ(list.indexOf("b"), 1);
  EXPECT_EQ(list.indexOf("B"), 1);
  EXPECT_EQ(list.indexOf("A"), std::nullopt);
  EXPECT_EQ(list.setting("link1"), "x");
  write("dup.yaml", "scenes:\n  - name: a\n    file: a.yaml\n  - name: a\n    file: b.yaml\n");
  EXPECT_THROW(loadBuildList(root / "dup.yaml"), SceneFileError);
}

TEST_F(SceneFileTest, EngineKeepsTheCurrentSceneWhenALoadFails) {
  write("scenes/good.yaml", "objects:\n  - name: Here\n");
  write("scenes/bad.yaml", "objects:\n  - components: [{type: Nope}]\n");
  EngineConfig config;
  config.contentRoot = root;
  Engine engine(config);
  LogCapture capture(engine.log());
  BuildList list;
  list.scenes = {{"good", "scenes/good.yaml", {}}, {"bad", "scenes/bad.yaml", {}}, {"gone", "scenes/gone.yaml", {}}};
  engine.setBuildList(list);
  engine.setSceneSource(std::make_unique<FileSceneSource>());
  engine.startScene("good");
  for (const char* name : {"bad", "gone", "unknown"}) {
    engine.loadScene(name);
    engine.runFrame(0.016f);
    EXPECT_EQ(engine.scene().name(), "good") << name;
  }
  auto errors = capture.texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_THAT(errors[0], ::testing::HasSubstr("scenes/bad.yaml:2:25: objects[0].components[0].type: unknown component type"));
  EXPECT_THAT(errors[1], ::testing::HasSubstr("missing file scenes/gone.yaml"));
  EXPECT_EQ(errors[2], "Scene 'unknown' couldn't be loaded because it is not in the build list");
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
void registerSceneFileTestComponents(ComponentRegistry& registry) {
  addTestComponent<Probe>(registry, "Probe");
  addTestComponent<Given>(registry, "Given");
}
}  // namespace somnia::testing
