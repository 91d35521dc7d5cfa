/*
 * Loads scenes, prefabs and build lists from texts the tests write, then checks the objects,
 * component fields and error messages that result. One test component has the field kinds a scene
 * can set; another records which fields each entry gave. The fixture keeps a temporary content
 * folder and an asset library over it, so a test writes its prefabs and assets first and then
 * loads a scene from a string. One test runs a whole engine over the same folder to see what a
 * failed load does to the current scene. Both components must be registered before a scene can
 * name them.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "support/temp_folder.h"
#include "support/test_areas.h"

namespace somnia {
namespace {

enum class Mode { Off, Slow, Fast };

// The starting values differ from those the first test's scene writes, so a field that was never
// read shows up as a mismatch, and an entry that leaves a field out can be told by its starting
// value, such as count 3.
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
    // The strings are the keys a scene file uses. Their order is visible: the error for an unknown
    // parameter lists them in this order, so a field added here also changes the text expected
    // there.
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
  // content is declared before assets, so the folder exists when the library is given its path.
  // Moving assets above content would ask for the path of an object not yet constructed.
  SceneFileTest() : assets(content.path()) {
    std::filesystem::create_directories(content / "prefabs");
    write("notes/hello.txt", "hello");
  }
  void write(const std::string& rel, const std::string& text) { content.write(rel, text); }
  // No file called test.yaml is written. The name only labels the text, and errors found in that
  // text begin with it.
  std::unique_ptr<Scene> load(const std::string& text) { return loadSceneText(assets, text, "test.yaml", "test", 0); }
  std::string errorOf(const std::string& text) {
    // Only SceneLoadError is turned into text; an exception of another type leaves the helper and
    // fails the test. A load that succeeds gives "no error", which matches none of the expected
    // messages.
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
  // A rotation of 30 degrees about x tips the forward axis down: its y becomes -sin 30 = -0.5.
  EXPECT_NEAR((a.transform().rotation() * axis::forward).y, -0.5f, 1e-5f);
  EXPECT_FALSE(p->enabled());
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, 7);
  EXPECT_FLOAT_EQ(p->speed, 0.25f);
  EXPECT_EQ(p->label, "Hi there");
  // The hex pairs are red, green, blue and alpha: FF gives 1, 00 gives 0 and 80 is 128 of 255.
  EXPECT_EQ(p->tint, Color(1, 0, 0, 128.0f / 255.0f));
  EXPECT_EQ(p->offset, Vec3(1, 0, -1));
  EXPECT_EQ(p->mode, Mode::Fast);
  // B comes after A in the file, so a reference can only be resolved once the later objects exist
  // too.
  EXPECT_EQ(p->target.get(), &b);
  EXPECT_EQ(p->peer.get(), b.getComponent<Probe>());
  ASSERT_EQ(p->targets.size(), 2u);
  // The path B/C starts from the scene's roots, and C is found although B is inactive.
  EXPECT_EQ(p->targets[1].get(), b.children()[0].get());
  EXPECT_EQ(p->weights[1], 2.5f);
  EXPECT_EQ(p->note->text, "hello");
  EXPECT_FALSE(b.activeSelf());
  EXPECT_EQ(b.getComponent<Probe>()->count, 3);  // unset parameters keep their construction values
}

TEST_F(SceneFileTest, PrefabOverridesApply) {
  // A prefab file holds one object under the key object, where a scene holds a list under objects.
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
  // An override without a path applies to the instance's root, one with a path to the descendant
  // it names. Only the keys given are replaced: the first root gets a new label, while its target
  // still comes from the prefab.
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
  // The id second picks the other instance, which stands later in the file, and the path Fill
  // leads on from that instance's root.
  EXPECT_EQ(p->peer.get(), second.children()[0]->getComponent<Probe>());
  EXPECT_EQ(first.children()[0]->getComponent<Probe>()->count, 9);
  EXPECT_FALSE(first.children()[0]->activeSelf());
  // The second instance still has the prefab's values, so overriding the first one did not write
  // into anything the two share.
  EXPECT_EQ(second.children()[0]->getComponent<Probe>()->count, 1);
  EXPECT_EQ(second.getComponent<Probe>()->label, "from prefab");
}

// what names the case when it fails, text is the scene to load, and error is only the beginning of
// the expected message, so a case can leave the rest open.
struct BrokenCase {
  const char* what;
  const char* text;
  const char* error;
};

// Notes, per component, the fields each scene entry set.
class Given : public Component {
 public:
  float a = 0, b = 0;
  // Each call of the hook adds one inner list, so a test can check the number of calls and their
  // order as well as the fields.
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
  // The prefab's entry and the override each make one call, in that order. enabled is not in the
  // second list, as it is not one of the fields describe declares. The outer parentheses keep the
  // commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(scene->roots()[0]->getComponent<Given>()->loads, (std::vector<Names>{{"a"}, {"b"}}));
  EXPECT_TRUE(scene->roots()[1]->getComponent<Given>()->loads.empty()) << "no fields, no call";
}

TEST_F(SceneFileTest, BrokenFilesGiveOneClearErrorWithPlaceAndField) {
  // The two prefabs include each other. Starting from the scene the chain runs a, b, a, so the
  // error is placed in b.yaml, where the repeated prefab is named.
  write("prefabs/a.yaml", "object:\n  name: A\n  children:\n    - prefab: prefabs/b.yaml\n");
  write("prefabs/b.yaml", "object:\n  name: B\n  children:\n    - prefab: prefabs/a.yaml\n");
  // Lines and columns count from 1. An unknown key is marked at the key, as sped at 4:9, but a bad
  // value at the value, as count at 4:16. An unclosed list is noticed only where the text ends, at
  // 3:1. Two of the messages spell out the accepted names, so a new object key or Probe field
  // changes the text expected here.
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
  // Each level holds ten aliases of the level before, so level 6 already stands for 10^6 copies of
  // l0 while the text itself stays short.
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
  // Column 319 is the eighth *v4 inside v5. One copy of v4 is 111111 nodes, counting the lists.
  // The aliases in v1 to v4 add 123440 nodes, seven copies of v4 bring that to 901217, and the
  // eighth makes 1012328, past the limit.
  EXPECT_THAT(errorOf(values + "]\n"), ::testing::StartsWith("test.yaml:4:319: aliases expand the document to more than 1000000 nodes"));
  // The first bracket stands at column 18, so column 213 in the expected error is the 196th of the
  // 300.
  const std::string deep = "objects:\n  - components:\n      - type: Test_Probe\n        weights: " + std::string(300, '[') + std::string(300, ']') + "\n";
  EXPECT_THAT(errorOf(deep), ::testing::StartsWith("test.yaml:4:213: the value is nested too deeply"));
}

TEST_F(SceneFileTest, BuildListNamesAndAliases) {
  write("build.yaml", "scenes:\n  - name: a\n    file: a.yaml\n  - name: B\n    file: b.yaml\n    aliases: [b]\nsettings:\n  link1: x\n");
  BuildList list = loadBuildList(root / "build.yaml");
  // An index is the scene's position in the list. Case matters: b is found only through the alias
  // of scene B, and A matches nothing because scene a has no alias.
  EXPECT_EQ(list.indexOf("a"), 0);
  EXPECT_EQ(list.indexOf("b"), 1);
  EXPECT_EQ(list.indexOf("B"), 1);
  EXPECT_EQ(list.indexOf("A"), std::nullopt);
  EXPECT_EQ(list.setting("link1"), "x");
  // The entries name different files but share a name, which would leave indexOf with two possible
  // answers.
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
  // The three requests below fail at different stages: bad has a file with an unknown component
  // type, gone has an entry but no file, and unknown has no entry at all.
  list.scenes = {{"good", "scenes/good.yaml", {}}, {"bad", "scenes/bad.yaml", {}}, {"gone", "scenes/gone.yaml", {}}};
  engine.setBuildList(list);
  engine.setSceneSource(std::make_unique<FileSceneSource>());
  engine.startScene("good");
  for (const char* name : {"bad", "gone", "unknown"}) {
    engine.loadScene(name);
    // The frame gives a load that was put off until then its chance to be tried before the scene
    // is checked.
    engine.runFrame(0.016f);
    EXPECT_EQ(engine.scene().name(), "good") << name;
  }
  auto errors = capture.texts(LogLevel::Error);
  // One error for each failed request, in the order of the loop above.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_THAT(errors[0], ::testing::HasSubstr("scenes/bad.yaml:2:25: objects[0].components[0].type: unknown component type"));
  EXPECT_THAT(errors[1], ::testing::HasSubstr("missing file scenes/gone.yaml"));
  EXPECT_EQ(errors[2], "Scene 'unknown' couldn't be loaded because it is not in the build list");
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
// Kept outside the unnamed namespace so that other sources can call it while Probe and Given stay
// private to this one. Scenes write the types as Test_Probe and Test_Given, so the prefix comes
// from addTestComponent and not from the names passed here.
void registerSceneFileTestComponents(ComponentRegistry& registry) {
  addTestComponent<Probe>(registry, "Probe");
  addTestComponent<Given>(registry, "Given");
}
}  // namespace somnia::testing
