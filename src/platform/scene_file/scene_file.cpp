#include "platform/scene_file/scene_file.h"

#include <algorithm>
#include <set>

#include "platform/core/content_files.h"
#include "platform/core/registry.h"
#include "platform/core/safe_text.h"
#include "platform/core/yaml_text.h"
#include "platform/scene_file/yaml_tree.h"

namespace somnia {

SceneFileError::SceneFileError(const std::string& f, int l, int c, const std::string& p, const std::string& w)
    : SceneLoadError(printable(f + ":" + std::to_string(l) + ":" + std::to_string(c) + ": " + (p.empty() ? "" : p + ": ") + w)),
      file(f), line(l), column(c), fieldPath(p), what(w) {}

namespace {

const std::set<std::string> kObjectKeys = {"name", "id", "tag", "layer", "active", "position", "rotation",
                                           "scale", "components", "children", "prefab", "overrides"};
const std::set<std::string> kOverrideKeys = {"path", "name", "tag", "layer", "active", "position", "rotation",
                                             "scale", "components"};

std::string readFile(const std::filesystem::path& path, const FileKind& kind) {
  try {
    return readContentFile(path, kind);
  } catch (const ContentFileError& e) {
    throw SceneLoadError(e.what());
  }
}

// Deep enough for any hand-made scene; a deeper chain would only exhaust the stack of the recursive reader.
constexpr size_t kMaxPrefabDepth = 64;

std::string nodeKindName(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Scalar: return "\"" + printable(node.Scalar()) + "\"";
    case YAML::NodeType::Sequence: return "a list";
    case YAML::NodeType::Map: return "a map";
    default: return "nothing";
  }
}

std::string keyList(const std::set<std::string>& keys) {
  std::string out;
  for (auto& k : keys) out += (out.empty() ? "" : ", ") + k;
  return out;
}

// Where ids of one file (or one prefab instance) live.
struct Scope {
  std::string file;
  std::map<std::string, GameObject*> ids;
};

struct PendingFields {
  Component* component;
  YAML::Node node;
  std::shared_ptr<Scope> scope;
  std::string path;
};

class SceneReader : public FieldContext {
 public:
  SceneReader(AssetLibrary& assets, std::string file, std::string sceneName, int buildIndex)
      : assets_(assets), file_(std::move(file)), scene_(std::make_unique<Scene>(std::move(sceneName), buildIndex)) {}

  void parseText(const std::string& text) { root_ = parse(text, file_); }
  // A scene file given by an absolute path (a designer's file outside the content folder) is read as it is.
  void parseFile() {
    bool absolute = std::filesystem::path(file_).is_absolute();
    root_ = parse(absolute ? readFile(file_, file_kinds::kScene) : readFileChecked(file_, file_kinds::kScene), file_);
  }

  // Any stray yaml-cpp failure (an odd key type, say) still becomes an error naming the file.
  template <class F>
  void guarded(F&& f) {
    try {
      f();
    } catch (const YAML::Exception& e) {
      throw SceneFileError(file_, e.mark.line + 1, e.mark.column + 1, "", e.msg);
    }
  }

  void create() { guarded([&] { createAll(); }); }
  void assign() { guarded([&] { assignAll(); }); }

 private:
  void createAll() {
    if (!root_.IsMap()) fail(file_, root_, "", "a scene file is a map with an \"objects\" list");
    for (auto it = root_.begin(); it != root_.end(); ++it) {
      std::string key = it->first.Scalar();
      if (key != "objects" && key != "scene") fail(file_, it->first, key, "unknown key (expected objects, scene)");
    }
    YAML::Node objects = root_["objects"];
    if (!objects) return;
    if (!objects.IsSequence()) fail(file_, objects, "objects", "expected a list of objects, got " + nodeKindName(objects));
    auto scope = std::make_shared<Scope>();
    scope->file = file_;
    sceneScope_ = scope;
    for (size_t i = 0; i < objects.size(); ++i)
      createObject(objects[i], nullptr, scope, "objects[" + std::to_string(i) + "]");
  }

  void assignAll() {
    for (auto& p : pending_) assignFields(p);
    pending_.clear();
  }

 public:
  std::unique_ptr<Scene> take() { return std::move(scene_); }

  // --- FieldContext ---
  GameObject* resolveObject(const SceneNode& node) override {
    if (!node.isMap()) throw FieldError("expected an object reference {ref: ID} or {path: \"A/B\"}, got " + nodeKindName(node), node);
    for (const SceneNode& key : node.keys()) {
      const std::string& k = key.text();
      if (k != "ref" && k != "path" && k != "component")
        throw FieldError("unknown key \"" + k + "\" in a reference (expected ref, path, component)", key);
    }
    GameObject* base = nullptr;
    if (const SceneNode& ref = node["ref"]; ref.isDefined()) {
      std::string id = scalarOf(ref, "an object id");
      auto it = currentScope_->ids.find(id);
      if (it == currentScope_->ids.end()) throw FieldError("no object with id \"" + id + "\" in " + currentScope_->file, ref);
      base = it->second;
    }
    if (const SceneNode& pathNode = node["path"]; pathNode.isDefined()) {
      std::string path = scalarOf(pathNode, "an object path");
      GameObject* found = base ? findBelow(*base, path) : findFromRoots(path);
      if (!found) throw FieldError("no object at the path \"" + path + "\"", pathNode);
      return found;
    }
    if (!base) throw FieldError("a reference needs \"ref\" or \"path\"", node);
    return base;
  }
  AssetLibrary& assets() override { return assets_; }

 private:
  std::string readFileChecked(const std::string& relative, const FileKind& kind) {
    std::filesystem::path full;
    try {
      full = assets_.resolve(relative);
    } catch (const AssetError& e) {
      throw SceneLoadError(e.what());
    }
    std::error_code error;  // an unreadable path (too long, say) is a missing file, not a crash
    if (!std::filesystem::exists(full, error)) throw SceneLoadError("missing file " + relative + " (" + full.string() + ")");
    return readFile(full, kind);
  }

  YAML::Node parse(const std::string& text, const std::string& file) {
    try {
      return loadYamlText(text);
    } catch (const YAML::ParserException& e) {
      throw SceneFileError(file, std::max(1, e.mark.line + 1), std::max(1, e.mark.column + 1), "", e.msg);
    } catch (const YAML::Exception& e) {
      throw SceneFileError(file, 1, 1, "", e.what());
    }
  }

  [[noreturn]] static void fail(const std::string& file, const YAML::Node& node, const std::string& path, const std::string& what) {
    fail(file, node.IsDefined() ? node.Mark() : YAML::Mark::null_mark(), path, what);
  }
  [[noreturn]] static void fail(const std::string& file, const YAML::Mark& m, const std::string& path, const std::string& what) {
    throw SceneFileError(file, std::max(1, m.line + 1), std::max(1, m.column + 1), path, what);
  }
  [[noreturn]] static void fail(const std::string& file, SourceMark m, const std::string& path, const std::string& what) {
    throw SceneFileError(file, std::max(1, m.line), std::max(1, m.column), path, what);
  }

  template <class F>
  void withFieldErrors(const std::string& file, const std::string& path, F&& f) {
    try {
      f();
    } catch (const FieldError& e) {
      fail(file, e.mark, path, e.what());
    }
  }

  void applyObjectProperties(GameObject& o, const YAML::Node& node, const std::string& file, const std::string& path) {
    FieldContext& ctx = *this;
    auto each = [&](const char* key, auto&& apply) {
      if (YAML::Node n = node[key]) withFieldErrors(file, path + "." + key, [&] { apply(toSceneNode(n)); });
    };
    each("name", [&](const SceneNode& n) { std::string s; readField(n, s, ctx); o.setName(s); });
    each("tag", [&](const SceneNode& n) { std::string s; readField(n, s, ctx); o.setTag(s.empty() ? "Untagged" : s); });
    each("layer", [&](const SceneNode& n) {
      int layer = 0;
      readField(n, layer, ctx);
      if (layer < 0 || layer > 31) throw FieldError("layer must be 0 to 31, got " + std::to_string(layer), n);
      o.setLayer(layer);
    });
    each("active", [&](const SceneNode& n) { bool b = true; readField(n, b, ctx); o.setActiveSelfSilently(b); });
    each("position", [&](const SceneNode& n) { Vec3 v; readField(n, v, ctx); o.transform().setLocalPosition(v); });
    each("rotation", [&](const SceneNode& n) { Quat q; readField(n, q, ctx); o.transform().setLocalRotation(q); });
    each("scale", [&](const SceneNode& n) { Vec3 v; readField(n, v, ctx); o.transform().setLocalScale(v); });
  }

  void checkKeys(const std::string& file, const YAML::Node& node, const std::set<std::string>& allowed, const std::string& path) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      std::string key = it->first.Scalar();
      if (!allowed.count(key)) fail(file, it->first, path + "." + key, "unknown key (expected one of " + keyList(allowed) + ")");
    }
  }

  GameObject& newObject(GameObject* parent, std::string name) {
    if (parent) return parent->createChild(std::move(name));
    return scene_->createObject(std::move(name));
  }

  void createObject(const YAML::Node& node, GameObject* parent, const std::shared_ptr<Scope>& scope, const std::string& path) {
    const std::string& file = scope->file;
    // Aliases can make a node its own descendant, or multiply objects without end.
    for (const YAML::Node& open : openObjects_)
      if (open.is(node)) fail(file, node, path, "this object contains itself (through a YAML alias)");
    if (++objectCount_ > kMaxObjects)
      fail(file, node, path, "the scene has more than " + std::to_string(kMaxObjects) + " objects");
    openObjects_.push_back(node);
    struct Pop {
      std::vector<YAML::Node>& list;
      ~Pop() { list.pop_back(); }
    } pop{openObjects_};
    if (!node.IsMap()) fail(file, node, path, "expected an object (a map), got " + nodeKindName(node));
    checkKeys(file, node, kObjectKeys, path);
    GameObject* o = nullptr;
    if (node["prefab"]) {
      o = &instantiatePrefab(node, parent, scope, path);
    } else {
      if (node["overrides"]) fail(file, node["overrides"], path + ".overrides", "overrides belong to a prefab instance");
      o = &newObject(parent, "GameObject");
      addComponents(*o, node["components"], scope, path + ".components");
    }
    applyObjectProperties(*o, node, file, path);
    if (node["id"]) {
      std::string id = node["id"].IsScalar() ? node["id"].Scalar() : std::string();
      if (id.empty()) fail(file, node["id"], path + ".id", "expected an id (text)");
      if (!scope->ids.emplace(id, o).second) fail(file, node["id"], path + ".id", "the id \"" + id + "\" is used twice");
    }
    if (YAML::Node children = node["children"]) {
      if (!children.IsSequence()) fail(file, children, path + ".children", "expected a list of objects, got " + nodeKindName(children));
      for (size_t i = 0; i < children.size(); ++i)
        createObject(children[i], o, scope, path + ".children[" + std::to_string(i) + "]");
    }
  }

  void addComponents(GameObject& o, const YAML::Node& list, const std::shared_ptr<Scope>& scope, const std::string& path) {
    if (!list) return;
    const std::string& file = scope->file;
    if (!list.IsSequence()) fail(file, list, path, "expected a list of components, got " + nodeKindName(list));
    for (size_t i = 0; i < list.size(); ++i) {
      std::string cpath = path + "[" + std::to_string(i) + "]";
      const YAML::Node& c = list[i];
      if (!c.IsMap() || !c["type"] || !c["type"].IsScalar())
        fail(file, c, cpath, "a component is a map with a \"type\"");
      std::string typeName = c["type"].Scalar();
      const ComponentType* type = ComponentRegistry::instance().find(typeName);
      if (!type) fail(file, c["type"], cpath + ".type", "unknown component type \"" + typeName + "\"");
      Component& comp = o.attach(type->create(), *type);
      pending_.push_back({&comp, c, scope, cpath});
    }
  }

  void assignFields(const PendingFields& p) {
    currentScope_ = p.scope.get();
    const std::string& file = p.scope->file;
    const ComponentType& type = p.component->type();
    std::vector<std::string> given;  // the fields this entry set
    for (auto it = p.node.begin(); it != p.node.end(); ++it) {
      std::string key = it->first.Scalar();
      std::string fpath = p.path + "." + key;
      if (key == "type" || key == "index") continue;
      if (key == "enabled") {
        withFieldErrors(file, fpath, [&] {
          bool b = true;
          readField(toSceneNode(it->second), b, *this);
          p.component->setEnabled(b);
        });
        continue;
      }
      const FieldInfo* field = type.findField(key);
      if (!field) {
        std::string known;
        for (auto& f : type.fields) known += (known.empty() ? "" : ", ") + f.name;
        fail(file, it->first, fpath, "unknown parameter of " + type.name + (known.empty() ? " (it has none)" : " (it has " + known + ")"));
      }
      withFieldErrors(file, fpath, [&] { field->load(*p.component, toSceneNode(it->second), *this); });
      given.push_back(key);
    }
    if (type.afterLoad && !given.empty()) type.afterLoad(*p.component, given);
  }

  struct PrefabFile {
    YAML::Node root;
  };

  GameObject& instantiatePrefab(const YAML::Node& node, GameObject* parent, const std::shared_ptr<Scope>& outer, const std::string& path) {
    const std::string& file = outer->file;
    if (!node["prefab"].IsScalar()) fail(file, node["prefab"], path + ".prefab", "expected a prefab file path");
    if (node["components"]) fail(file, node["components"], path + ".components", "a prefab instance changes components through overrides");
    std::string prefabFile = node["prefab"].Scalar();
    if (std::find(prefabStack_.begin(), prefabStack_.end(), prefabFile) != prefabStack_.end()) {
      std::string chain;
      for (auto& f : prefabStack_) chain += f + " -> ";
      fail(file, node["prefab"], path + ".prefab", "prefab cycle: " + chain + prefabFile);
    }
    if (prefabStack_.size() >= kMaxPrefabDepth) {
      std::string chain;
      for (size_t i = 0; i < prefabStack_.size(); ++i)
        if (i < 3 || i + 3 >= prefabStack_.size()) chain += prefabStack_[i] + " -> ";
        else if (i == 3) chain += "... -> ";
      fail(file, node["prefab"], path + ".prefab",
           "prefabs nest more than " + std::to_string(kMaxPrefabDepth) + " deep: " + chain + prefabFile);
    }
    YAML::Node proot;
    auto cached = prefabs_.find(prefabFile);
    if (cached != prefabs_.end()) {
      proot = cached->second;
    } else {
      std::string text;
      try {
        text = readFileChecked(prefabFile, file_kinds::kPrefab);
      } catch (const SceneLoadError& e) {
        const bool missing = std::string_view(e.what()).starts_with("missing file");
        fail(file, node["prefab"], path + ".prefab", std::string(missing ? "missing prefab: " : "cannot read the prefab: ") + e.what());
      }
      proot = parse(text, prefabFile);
      prefabs_[prefabFile] = proot;
    }
    if (!proot.IsMap() || !proot["object"] || !proot["object"].IsMap())
      fail(prefabFile, proot, "", "a prefab file is a map with one \"object\"");
    for (auto it = proot.begin(); it != proot.end(); ++it)
      if (it->first.Scalar() != "object") fail(prefabFile, it->first, it->first.Scalar(), "unknown key (expected object)");
    auto inner = std::make_shared<Scope>();
    inner->file = prefabFile;
    prefabStack_.push_back(prefabFile);
    createObject(proot["object"], parent, inner, "object");
    prefabStack_.pop_back();
    GameObject& instance = parent ? *parent->children().back() : *scene_->roots().back();
    if (YAML::Node overrides = node["overrides"]) applyOverrides(instance, overrides, outer, path + ".overrides");
    return instance;
  }

  void applyOverrides(GameObject& instance, const YAML::Node& overrides, const std::shared_ptr<Scope>& scope, const std::string& path) {
    const std::string& file = scope->file;
    if (!overrides.IsSequence()) fail(file, overrides, path, "expected a list of overrides, got " + nodeKindName(overrides));
    for (size_t i = 0; i < overrides.size(); ++i) {
      std::string opath = path + "[" + std::to_string(i) + "]";
      const YAML::Node& o = overrides[i];
      if (!o.IsMap()) fail(file, o, opath, "expected an override (a map with a path)");
      checkKeys(file, o, kOverrideKeys, opath);
      std::string target = o["path"] ? (o["path"].IsScalar() ? o["path"].Scalar() : std::string("\x01")) : std::string();
      GameObject* object = target.empty() ? &instance : findBelow(instance, target);
      if (!object) fail(file, o["path"], opath + ".path", "no object \"" + target + "\" in the prefab");
      applyObjectProperties(*object, o, file, opath);
      if (YAML::Node comps = o["components"]) {
        if (!comps.IsSequence()) fail(file, comps, opath + ".components", "expected a list of component overrides");
        for (size_t j = 0; j < comps.size(); ++j) {
          std::string cpath = opath + ".components[" + std::to_string(j) + "]";
          const YAML::Node& c = comps[j];
          if (!c.IsMap() || !c["type"] || !c["type"].IsScalar()) fail(file, c, cpath, "a component override is a map with a \"type\"");
          std::string typeName = c["type"].Scalar();
          int index = 0;
          if (c["index"]) withFieldErrors(file, cpath + ".index", [&] { readField(toSceneNode(c["index"]), index, *this); });
          Component* match = nullptr;
          int seen = 0;
          for (auto& comp : object->components())
            if (comp->typeName() == typeName && seen++ == index) { match = comp.get(); break; }
          if (!match) {
            if (!ComponentRegistry::instance().find(typeName)) fail(file, c["type"], cpath + ".type", "unknown component type \"" + typeName + "\"");
            // A type the prefab lacks is added to the instance.
            const ComponentType* type = ComponentRegistry::instance().find(typeName);
            match = &object->attach(type->create(), *type);
          }
          pending_.push_back({match, c, scope, cpath});
        }
      }
    }
  }

  static GameObject* findBelow(GameObject& base, const std::string& path) {
    Transform* t = base.transform().find(path);
    return t ? &t->gameObject() : nullptr;
  }

  GameObject* findFromRoots(const std::string& path) {
    std::string_view p = path;
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    size_t slash = p.find('/');
    std::string first(p.substr(0, slash));
    for (auto& r : scene_->roots())
      if (r->name() == first) {
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* g = findBelow(*r, std::string(p.substr(slash + 1)))) return g;
      }
    return nullptr;
  }

  AssetLibrary& assets_;
  std::string file_;
  std::unique_ptr<Scene> scene_;
  YAML::Node root_;
  std::shared_ptr<Scope> sceneScope_;
  Scope* currentScope_ = nullptr;
  std::vector<PendingFields> pending_;
  std::vector<std::string> prefabStack_;
  std::map<std::string, YAML::Node> prefabs_;
  static constexpr size_t kMaxObjects = 200000;
  std::vector<YAML::Node> openObjects_;
  size_t objectCount_ = 0;
};

class FileSceneBuild : public SceneBuild {
 public:
  FileSceneBuild(AssetLibrary& assets, const BuildScene& entry, int index) : reader_(assets, entry.file, entry.name, index) {}
  float step() override {
    switch (stage_++) {
      case 0: reader_.parseFile(); return 0.3f;
      case 1: reader_.create(); return 0.6f;
      case 2: reader_.assign(); return 0.9f;
      default: return 0.9f;
    }
  }
  bool done() const override { return stage_ >= 3; }
  std::unique_ptr<Scene> take() override { return reader_.take(); }

 private:
  SceneReader reader_;
  int stage_ = 0;
};

}  // namespace

std::unique_ptr<Scene> loadSceneFile(AssetLibrary& assets, const std::string& file, const std::string& sceneName, int buildIndex) {
  SceneReader reader(assets, file, sceneName, buildIndex);
  reader.parseFile();
  reader.create();
  reader.assign();
  return reader.take();
}

std::unique_ptr<Scene> loadSceneText(AssetLibrary& assets, const std::string& text, const std::string& file,
                                     const std::string& sceneName, int buildIndex) {
  SceneReader reader(assets, file, sceneName, buildIndex);
  reader.parseText(text);
  reader.create();
  reader.assign();
  return reader.take();
}

std::unique_ptr<SceneBuild> FileSceneSource::begin(Engine& engine, const BuildScene& entry, int buildIndex) {
  return std::make_unique<FileSceneBuild>(engine.assets(), entry, buildIndex);
}

BuildList loadBuildList(const std::filesystem::path& path) {
  const std::string file = path.filename().string();
  YAML::Node root;
  try {
    root = loadYamlText(readFile(path, file_kinds::kBuildList));
  } catch (const YAML::ParserException& e) {
    throw SceneFileError(file, std::max(1, e.mark.line + 1), std::max(1, e.mark.column + 1), "", e.msg);
  }
  auto fail = [&](const YAML::Node& n, const std::string& p, const std::string& w) -> void {
    YAML::Mark m = n.IsDefined() ? n.Mark() : YAML::Mark::null_mark();
    throw SceneFileError(file, std::max(1, m.line + 1), std::max(1, m.column + 1), p, w);
  };
  BuildList list;
  if (!root.IsMap() || !root["scenes"] || !root["scenes"].IsSequence()) fail(root, "", "a build list is a map with a \"scenes\" list");
  std::set<std::string> names;
  for (size_t i = 0; i < root["scenes"].size(); ++i) {
    const YAML::Node& s = root["scenes"][i];
    std::string p = "scenes[" + std::to_string(i) + "]";
    if (!s.IsMap() || !s["name"] || !s["name"].IsScalar() || !s["file"] || !s["file"].IsScalar())
      fail(s, p, "a scene entry is a map with \"name\" and \"file\"");
    BuildScene entry{s["name"].Scalar(), s["file"].Scalar(), {}};
    // Scene files are read from the content folder only (where they lead is checked again when they load).
    if (std::filesystem::path(entry.file).is_absolute() || entry.file.find("..") != std::string::npos)
      fail(s["file"], p + ".file", "a scene file path is relative to the content folder, without \"..\"");
    if (YAML::Node aliases = s["aliases"]) {
      if (!aliases.IsSequence()) fail(aliases, p + ".aliases", "expected a list of names");
      for (const auto& a : aliases) {
        if (!a.IsScalar()) fail(a, p + ".aliases", "expected a name");
        entry.aliases.push_back(a.Scalar());
      }
    }
    for (auto& n : entry.aliases)
      if (!names.insert(n).second) fail(s, p + ".aliases", "the name \"" + n + "\" is used twice");
    if (!names.insert(entry.name).second) fail(s["name"], p + ".name", "the name \"" + entry.name + "\" is used twice");
    list.scenes.push_back(std::move(entry));
  }
  if (YAML::Node settings = root["settings"]) {
    if (!settings.IsMap()) fail(settings, "settings", "expected a map of settings");
    for (auto it = settings.begin(); it != settings.end(); ++it) {
      if (!it->second.IsScalar()) fail(it->second, "settings." + it->first.Scalar(), "expected a text value");
      list.settings[it->first.Scalar()] = it->second.Scalar();
    }
  }
  return list;
}

}  // namespace somnia
