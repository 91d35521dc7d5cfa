/*
 * Builds a Scene from YAML text in two passes: first the objects with their components, then the
 * component fields, because a field may refer to an object that comes later in the file.
 * SceneReader keeps the parsed trees, queues one PendingFields entry per component while it
 * creates objects, and works through that queue afterwards; the entries point into the trees,
 * which must outlive them. loadSceneFile and loadSceneText do this in one go, while FileSceneBuild
 * spreads it over steps, with parsing and freeing on the loader thread. loadBuildList is separate
 * and reads the list of scenes.
 */
#include "platform/scene_file/scene_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <fstream>
#include <set>
#include <sstream>
#include <condition_variable>
#include <mutex>

#include "platform/core/registry.h"
#include "platform/scene_file/compiled_tree.h"
#include "platform/scene_file/loader_thread.h"
#include "platform/scene_file/yaml_parser.h"
#include "platform/scene_file/yaml_tree.h"

namespace somnia {

// The message reads like "a.yaml:3:5: objects[0].name: text"; an empty field path drops its part.
// The pieces are kept as members too.
SceneFileError::SceneFileError(const std::string& f, int l, int c, const std::string& p, const std::string& w)
    : SceneLoadError(f + ":" + std::to_string(l) + ":" + std::to_string(c) + ": " + (p.empty() ? "" : p + ": ") + w),
      file(f), line(l), column(c), fieldPath(p), what(w) {}

namespace {

// checkKeys refuses a key missing from this set, so a new key read by createObject or
// applyObjectProperties must be added here as well.
const std::set<std::string> kObjectKeys = {"name", "id", "tag", "layer", "active", "position", "rotation",
                                           "scale", "components", "children", "prefab", "overrides"};
// Without "id", "children" and "prefab", an override can change objects of the prefab but not add
// any.
const std::set<std::string> kOverrideKeys = {"path", "name", "tag", "layer", "active", "position", "rotation",
                                             "scale", "components"};

std::string readFile(const std::filesystem::path& path) {
  // Opened at the end, so that tellg gives the size and the text is allocated once.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw SceneLoadError("cannot read " + path.string());
  const std::streamoff size = in.tellg();
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  in.seekg(0);
  if (!text.empty() && !in.read(text.data(), static_cast<std::streamsize>(text.size())))
    throw SceneLoadError("cannot read " + path.string());
  return text;
}

std::string keyList(const std::set<std::string>& keys) {
  std::string out;
  for (auto& k : keys) out += (out.empty() ? "" : ", ") + k;
  return out;
}

// Where ids of one file (or one prefab instance) live.
struct Scope {
  std::string file;
  // Filled while objects are created and read while fields are assigned. The scene owns the
  // objects.
  std::map<std::string, GameObject*, std::less<>> ids;
};

// A component's entry in the file, to be assigned once every object exists. The node lives in the reader's
// parsed trees until the build ends.
struct PendingFields {
  Component* component;
  const SceneNode* node;
  // Shared, because after instantiatePrefab returns the pending entries are what keeps a prefab
  // instance's scope alive.
  std::shared_ptr<Scope> scope;
  // Used for error messages, as in "objects[2].components[0]".
  std::string path;
};

// Reads one scene. The calls go in order: parse, create, assign, take. The stepwise form is parse,
// beginCreate, createNext until false, assignNext until false, then releaseTrees if wanted. It is
// also the FieldContext through which field loaders find objects and assets.
class SceneReader : public FieldContext {
 public:
  SceneReader(AssetLibrary& assets, std::string file, std::string sceneName, int buildIndex,
              std::filesystem::path compiled = {})
      : assets_(assets), file_(std::move(file)), scene_(std::make_unique<Scene>(std::move(sceneName), buildIndex)),
        compiled_(std::move(compiled)) {}

  void parseText(const std::string& text) { root_ = parse(text, file_); }
  // A scene file given by an absolute path (a designer's file outside the content folder) is read as it is.
  void parseFile() {
    bool absolute = std::filesystem::path(file_).is_absolute();
    // An absolute path goes past the asset library and the compiled trees; a relative one uses
    // both.
    root_ = absolute ? parseYamlText(readFile(file_), file_) : parse(readFileChecked(file_), file_);
  }

  void create() { createAll(); }
  void assign() { assignAll(); }

  // The same a piece at a time: begin, then one root object (with everything below it) or one component's
  // fields per call, until none is left.
  void beginCreate() { checkRoot(); }
  bool createNext() {
    // False both after the last root object and when the scene has no "objects" list.
    if (!objects_ || nextRoot_ >= objects_->size()) return false;
    createRoot(nextRoot_);
    ++nextRoot_;
    return true;
  }
  bool assignNext() {
    if (nextPending_ >= pending_.size()) {
      // Drops the pointers into the parsed trees, which releaseTrees may then move away.
      // fieldSetCount() is 0 from here on, so a caller needing the total takes it earlier.
      pending_.clear();
      nextPending_ = 0;
      return false;
    }
    assignFields(pending_[nextPending_]);
    ++nextPending_;
    return true;
  }
  // Hands over the parsed trees (once every field is assigned), so that they can be freed elsewhere.
  std::pair<SceneNode, std::map<std::string, SceneNode, std::less<>>> releaseTrees() {
    // Points into root_, so it must not outlive the move below.
    objects_ = nullptr;
    return {std::move(root_), std::move(prefabs_)};
  }
  std::size_t rootCount() const { return objects_ ? objects_->size() : 0; }
  std::size_t rootsCreated() const { return nextRoot_; }
  std::size_t fieldSetCount() const { return pending_.size(); }
  std::size_t fieldSetsAssigned() const { return nextPending_; }

  // Reads and parses every prefab the scene names, and those they name, into the cache; a prefab that
  // cannot be read is left for the object that uses it to report. Safe on a worker thread before the
  // scene is built.
  void preparePrefabs() {
    // Trees still to be searched, the scene's own first. A list takes the place of recursion, so
    // deep nesting does not use up the stack.
    std::vector<const SceneNode*> open{&root_};
    std::set<std::string, std::less<>> seen;
    // After more than 10000 different names the walk ends; prefabs not read by then are read by
    // instantiatePrefab when needed.
    while (!open.empty() && seen.size() <= 10000) {
      const SceneNode& node = *open.back();
      open.pop_back();
      for (std::size_t i = 0; i < node.items().size(); ++i) {
        const SceneNode& item = node.items()[i];
        if (node.isMap() && node.keys()[i].text() == "prefab" && item.isScalar()) {
          const std::string& file = item.text();
          // One attempt per file name, also after a failure. This ends the walk for prefabs that
          // name each other in a circle.
          if (!seen.insert(file).second || prefabs_.count(file)) continue;
          try {
            const SceneNode& proot = prefabs_[file] = parse(readFileChecked(file), file);
            // The pointer stays good while more prefabs are added, because std::map does not move
            // its elements.
            open.push_back(&proot);
          } catch (const std::exception&) {
            // With no entry left behind, instantiatePrefab tries the file again and reports the
            // failure at the object using it.
            prefabs_.erase(file);
          }
        } else if (item.isMap() || item.isSequence()) {
          open.push_back(&item);
        }
      }
    }
  }

 private:
  void checkRoot() {
    if (!root_.isMap()) fail(file_, root_, "", "a scene file is a map with an \"objects\" list");
    for (const SceneNode& key : root_.keys())
      if (key.text() != "objects" && key.text() != "scene") fail(file_, key, key.text(), "unknown key (expected objects, scene)");
    const SceneNode& objects = root_["objects"];
    // A scene without an "objects" list is valid and empty: objects_ stays null and rootCount()
    // gives 0.
    if (!objects.isDefined()) return;
    if (!objects.isSequence()) fail(file_, objects, "objects", "expected a list of objects, got " + nodeKindName(objects));
    objects_ = &objects;
    // One scope for the whole file, so an id must be unique across its root objects, not only
    // below one of them.
    sceneScope_ = std::make_shared<Scope>();
    sceneScope_->file = file_;
  }

  void createRoot(std::size_t i) { createObject((*objects_)[i], nullptr, sceneScope_, "objects[" + std::to_string(i) + "]"); }

  void createAll() {
    checkRoot();
    for (std::size_t i = 0; i < rootCount(); ++i) createRoot(i);
    nextRoot_ = rootCount();
  }

  void assignAll() {
    for (auto& p : pending_) assignFields(p);
    pending_.clear();
  }

 public:
  std::unique_ptr<Scene> take() { return std::move(scene_); }

  // --- FieldContext ---
  GameObject* resolveObject(const SceneNode& node) override {
    // "ref" gives the start and "path" leads on from it: {ref: door, path: Handle} searches below
    // the object with the id door, while {path: "A/B"} starts at the scene's roots. "component" is
    // let through here but not used.
    if (!node.isMap()) throw FieldError("expected an object reference {ref: ID} or {path: \"A/B\"}, got " + nodeKindName(node), node);
    for (const SceneNode& key : node.keys()) {
      const std::string& k = key.text();
      if (k != "ref" && k != "path" && k != "component")
        throw FieldError("unknown key \"" + k + "\" in a reference (expected ref, path, component)", key);
    }
    GameObject* base = nullptr;
    if (const SceneNode& ref = node["ref"]; ref.isDefined()) {
      std::string id = scalarOf(ref, "an object id");
      // Only the scope of the entry being assigned is searched. A prefab's own fields see the ids
      // of their instance, and overrides see those of the file that holds them.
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
  std::string readFileChecked(const std::string& relative) {
    std::filesystem::path full;
    try {
      full = assets_.resolve(relative);
    } catch (const AssetError& e) {
      // Rethrown as SceneLoadError, so that instantiatePrefab can catch one type for a prefab that
      // is not there.
      throw SceneLoadError(e.what());
    }
    std::error_code error;  // an unreadable path (too long, say) is a missing file, not a crash
    if (!std::filesystem::is_regular_file(full, error)) throw SceneLoadError("missing file " + relative + " (" + full.string() + ")");
    return readFile(full);
  }

  // The compiled tree of the file when it was made from this text, else the text parsed.
  SceneNode parse(const std::string& text, const std::string& file) const {
    if (!compiled_.empty()) {
      std::error_code error;
      const std::filesystem::path tree = compiledTreePath(compiled_, file);
      if (std::filesystem::is_regular_file(tree, error)) {
        // A tree that cannot be read, or that belongs to another text, is no error: control falls
        // through to the parser.
        try {
          if (auto root = readCompiledTree(readFile(tree), text)) return std::move(*root);
        } catch (const SceneLoadError&) {
        }
      }
    }
    return parseYamlText(text, file);
  }

  // Marked noreturn, so the code after a check may rely on what was checked.
  [[noreturn]] static void fail(const std::string& file, const SceneNode& node, const std::string& path, const std::string& what) {
    fail(file, node.mark(), path, what);
  }
  [[noreturn]] static void fail(const std::string& file, SourceMark m, const std::string& path, const std::string& what) {
    // Positions below 1 are raised to 1, so a node without a place in the text still gives a valid
    // position.
    throw SceneFileError(file, std::max(1, m.line), std::max(1, m.column), path, what);
  }

  template <class F>
  void withFieldErrors(const std::string& file, const std::string& path, F&& f) {
    try {
      f();
    } catch (const FieldError& e) {
      // A FieldError knows the position but not the file or the field's path; both are added here.
      fail(file, e.mark, path, e.what());
    }
  }

  void applyObjectProperties(GameObject& o, const SceneNode& node, const std::string& file, const std::string& path) {
    FieldContext& ctx = *this;
    // Touches only the keys present in the node. That is what lets a prefab instance or an
    // override change one property and keep the others.
    auto each = [&](const char* key, auto&& apply) {
      if (const SceneNode& n = node[key]; n.isDefined()) withFieldErrors(file, path + "." + key, [&] { apply(n); });
    };
    each("name", [&](const SceneNode& n) { std::string s; readField(n, s, ctx); o.setName(std::move(s)); });
    // An empty tag falls back to "Untagged".
    each("tag", [&](const SceneNode& n) { std::string s; readField(n, s, ctx); o.setTag(s.empty() ? "Untagged" : s); });
    each("layer", [&](const SceneNode& n) {
      int layer = 0;
      readField(n, layer, ctx);
      // Thrown as a FieldError because `each` wraps this code and adds the file and path.
      if (layer < 0 || layer > 31) throw FieldError("layer must be 0 to 31, got " + std::to_string(layer), n);
      o.setLayer(layer);
    });
    each("active", [&](const SceneNode& n) { bool b = true; readField(n, b, ctx); o.setActiveSelfSilently(b); });
    each("position", [&](const SceneNode& n) { Vec3 v; readField(n, v, ctx); o.transform().setLocalPosition(v); });
    each("rotation", [&](const SceneNode& n) { Quat q; readField(n, q, ctx); o.transform().setLocalRotation(q); });
    each("scale", [&](const SceneNode& n) { Vec3 v; readField(n, v, ctx); o.transform().setLocalScale(v); });
  }

  void checkKeys(const std::string& file, const SceneNode& node, const std::set<std::string>& allowed, const std::string& path) {
    // The error points at the unknown key itself, not at the start of its map.
    for (const SceneNode& key : node.keys())
      if (!allowed.count(key.text())) fail(file, key, path + "." + key.text(), "unknown key (expected one of " + keyList(allowed) + ")");
  }

  GameObject& newObject(GameObject* parent, std::string name) {
    if (parent) return parent->createChild(std::move(name));
    return scene_->createObject(std::move(name));
  }

  // Makes one object and, by recursion, what is below it. Scene roots, children and a prefab's
  // root object all come through here; `scope` decides where their ids are stored and which file
  // the errors name.
  void createObject(const SceneNode& node, GameObject* parent, const std::shared_ptr<Scope>& scope, const std::string& path) {
    const std::string& file = scope->file;
    // Counts calls, so a prefab instance counts twice: once for the node naming the prefab and
    // once for the prefab's own object. The limit also stops small files whose nested prefabs
    // multiply, such as six levels of ten instances each.
    if (++objectCount_ > kMaxObjects)
      fail(file, node, path, "the scene has more than " + std::to_string(kMaxObjects) + " objects");
    if (!node.isMap()) fail(file, node, path, "expected an object (a map), got " + nodeKindName(node));
    checkKeys(file, node, kObjectKeys, path);
    GameObject* o = nullptr;
    if (node["prefab"].isDefined()) {
      // The node's "components" key is refused in there, so a prefab instance needs no
      // addComponents call.
      o = &instantiatePrefab(node, parent, scope, path);
    } else {
      if (const SceneNode& overrides = node["overrides"]; overrides.isDefined())
        fail(file, overrides, path + ".overrides", "overrides belong to a prefab instance");
      // The name stays "GameObject" unless the node gives one below.
      o = &newObject(parent, "GameObject");
      addComponents(*o, node["components"], scope, path + ".components");
    }
    // Comes after the prefab and its overrides were applied, so the name or position written on
    // the instance itself wins.
    applyObjectProperties(*o, node, file, path);
    if (const SceneNode& idNode = node["id"]; idNode.isDefined()) {
      // An id that is not text becomes empty, so one check covers both mistakes.
      std::string id = idNode.isScalar() ? idNode.text() : std::string();
      if (id.empty()) fail(file, idNode, path + ".id", "expected an id (text)");
      // emplace keeps the first object and reports the clash. Two instances of one prefab do not
      // clash, since each has its own scope.
      if (!scope->ids.emplace(id, o).second) fail(file, idNode, path + ".id", "the id \"" + id + "\" is used twice");
    }
    // On a prefab instance these children are added to the ones from the prefab, and their ids go
    // to the outer file's scope.
    if (const SceneNode& children = node["children"]; children.isDefined()) {
      if (!children.isSequence()) fail(file, children, path + ".children", "expected a list of objects, got " + nodeKindName(children));
      for (size_t i = 0; i < children.size(); ++i)
        createObject(children[i], o, scope, path + ".children[" + std::to_string(i) + "]");
    }
  }

  void addComponents(GameObject& o, const SceneNode& list, const std::shared_ptr<Scope>& scope, const std::string& path) {
    if (!list.isDefined()) return;
    const std::string& file = scope->file;
    if (!list.isSequence()) fail(file, list, path, "expected a list of components, got " + nodeKindName(list));
    for (size_t i = 0; i < list.size(); ++i) {
      std::string cpath = path + "[" + std::to_string(i) + "]";
      const SceneNode& c = list[i];
      const SceneNode& typeNode = c["type"];
      if (!c.isMap() || !typeNode.isScalar()) fail(file, c, cpath, "a component is a map with a \"type\"");
      const std::string& typeName = typeNode.text();
      const ComponentType* type = ComponentRegistry::instance().find(typeName);
      if (!type) fail(file, typeNode, cpath + ".type", "unknown component type \"" + typeName + "\"");
      // The component exists with its defaults from here on; its fields are set when the queue is
      // worked through.
      Component& comp = o.attach(type->create(), *type);
      // The address of the node is stored, not a copy, which ties the entry to the parsed tree.
      pending_.push_back({&comp, &c, scope, std::move(cpath)});
    }
  }

  void assignFields(const PendingFields& p) {
    // Must be set before a field is loaded, because resolveObject, called back by the loader,
    // looks for ids here.
    currentScope_ = p.scope.get();
    const std::string& file = p.scope->file;
    const ComponentType& type = p.component->type();
    std::vector<std::string> given;  // the fields this entry set
    const SceneNode& node = *p.node;
    for (std::size_t i = 0; i < node.keys().size(); ++i) {
      const SceneNode& keyNode = node.keys()[i];
      const SceneNode& value = node.items()[i];
      const std::string& key = keyNode.text();
      // "type" chose the component and "index" is read by applyOverrides, so neither is a field.
      if (key == "type" || key == "index") continue;
      // Not looked up among the type's fields and not added to `given`, so it does not cause an
      // afterLoad call by itself.
      if (key == "enabled") {
        withFieldErrors(file, p.path + "." + key, [&] {
          bool b = true;
          readField(value, b, *this);
          p.component->setEnabled(b);
        });
        continue;
      }
      const FieldInfo* field = type.findField(key);
      // The message lists the parameters the type does have, so that a misspelt one is easy to
      // correct.
      if (!field) {
        std::string known;
        for (auto& f : type.fields) known += (known.empty() ? "" : ", ") + f.name;
        fail(file, keyNode, p.path + "." + key,
             "unknown parameter of " + type.name + (known.empty() ? " (it has none)" : " (it has " + known + ")"));
      }
      try {
        field->load(*p.component, value, *this);
      } catch (const FieldError& e) {
        fail(file, e.mark, p.path + "." + key, e.what());
      }
      if (type.afterLoad) given.push_back(key);
    }
    // Runs once per entry, after its last field is set. A component with both a prefab entry and
    // an override gets one call for each entry that sets a field.
    if (type.afterLoad && !given.empty()) type.afterLoad(*p.component, given);
  }

  // Builds the prefab's object below `parent` with a fresh scope, then applies the overrides of
  // the node using it. The node's own name, position and children are added afterwards by
  // createObject.
  GameObject& instantiatePrefab(const SceneNode& node, GameObject* parent, const std::shared_ptr<Scope>& outer, const std::string& path) {
    const std::string& file = outer->file;
    const SceneNode& prefabNode = node["prefab"];
    if (!prefabNode.isScalar()) fail(file, prefabNode, path + ".prefab", "expected a prefab file path");
    if (const SceneNode& comps = node["components"]; comps.isDefined())
      fail(file, comps, path + ".components", "a prefab instance changes components through overrides");
    const std::string& prefabFile = prefabNode.text();
    // Only prefabs being built at this moment are on the stack, so using one file twice side by
    // side is fine. If a.yaml uses b.yaml and that uses a.yaml again, the message shows "a.yaml ->
    // b.yaml -> a.yaml".
    if (std::find(prefabStack_.begin(), prefabStack_.end(), prefabFile) != prefabStack_.end()) {
      std::string chain;
      for (auto& f : prefabStack_) chain += f + " -> ";
      fail(file, prefabNode, path + ".prefab", "prefab cycle: " + chain + prefabFile);
    }
    auto cached = prefabs_.find(prefabFile);
    // Taken when preparePrefabs did not run or could not read the file. The parsed tree is kept,
    // so further instances of the same prefab do not read it again.
    if (cached == prefabs_.end()) {
      std::string text;
      try {
        text = readFileChecked(prefabFile);
      } catch (const SceneLoadError& e) {
        fail(file, prefabNode, path + ".prefab", std::string("missing prefab: ") + e.what());
      }
      cached = prefabs_.emplace(prefabFile, parse(text, prefabFile)).first;
    }
    const SceneNode& proot = cached->second;
    if (!proot.isMap() || !proot["object"].isMap()) fail(prefabFile, proot, "", "a prefab file is a map with one \"object\"");
    for (const SceneNode& key : proot.keys())
      if (key.text() != "object") fail(prefabFile, key, key.text(), "unknown key (expected object)");
    // A new scope per instance keeps equal ids in two instances apart.
    auto inner = std::make_shared<Scope>();
    inner->file = prefabFile;
    prefabStack_.push_back(prefabFile);
    createObject(proot["object"], parent, inner, "object");
    prefabStack_.pop_back();
    // createObject returns nothing, but the object it made is the newest child of `parent`, or the
    // newest root. Its descendants hang below it and do not change that.
    GameObject& instance = parent ? *parent->children().back() : *scene_->roots().back();
    // Uses the outer scope, since the overrides are written in that file. Their entries join the
    // queue behind the prefab's own, and the queue is assigned in order, so override values win.
    if (const SceneNode& overrides = node["overrides"]; overrides.isDefined())
      applyOverrides(instance, overrides, outer, path + ".overrides");
    return instance;
  }

  void applyOverrides(GameObject& instance, const SceneNode& overrides, const std::shared_ptr<Scope>& scope, const std::string& path) {
    const std::string& file = scope->file;
    if (!overrides.isSequence()) fail(file, overrides, path, "expected a list of overrides, got " + nodeKindName(overrides));
    for (size_t i = 0; i < overrides.size(); ++i) {
      std::string opath = path + "[" + std::to_string(i) + "]";
      const SceneNode& o = overrides[i];
      if (!o.isMap()) fail(file, o, opath, "expected an override (a map with a path)");
      checkKeys(file, o, kOverrideKeys, opath);
      const SceneNode& pathNode = o["path"];
      // No path means the instance itself. A path that is not text becomes a control character
      // instead of an empty string, so it goes through the lookup and is not taken for the
      // instance.
      std::string target = pathNode.isDefined() ? (pathNode.isScalar() ? pathNode.text() : std::string("\x01")) : std::string();
      GameObject* object = target.empty() ? &instance : findBelow(instance, target);
      if (!object) fail(file, pathNode, opath + ".path", "no object \"" + target + "\" in the prefab");
      applyObjectProperties(*object, o, file, opath);
      if (const SceneNode& comps = o["components"]; comps.isDefined()) {
        if (!comps.isSequence()) fail(file, comps, opath + ".components", "expected a list of component overrides");
        for (size_t j = 0; j < comps.size(); ++j) {
          std::string cpath = opath + ".components[" + std::to_string(j) + "]";
          const SceneNode& c = comps[j];
          const SceneNode& typeNode = c["type"];
          if (!c.isMap() || !typeNode.isScalar()) fail(file, c, cpath, "a component override is a map with a \"type\"");
          const std::string& typeName = typeNode.text();
          int index = 0;
          if (const SceneNode& indexNode = c["index"]; indexNode.isDefined())
            withFieldErrors(file, cpath + ".index", [&] { readField(indexNode, index, *this); });
          Component* match = nullptr;
          int seen = 0;
          // The index counts only components of the same type, from 0: among types A, B, A, type A
          // with index 1 picks the third component. seen goes up only when the type matches.
          for (auto& comp : object->components())
            if (comp->typeName() == typeName && seen++ == index) { match = comp.get(); break; }
          if (!match) {
            // A type the prefab lacks is added to the instance.
            const ComponentType* type = ComponentRegistry::instance().find(typeName);
            if (!type) fail(file, typeNode, cpath + ".type", "unknown component type \"" + typeName + "\"");
            match = &object->attach(type->create(), *type);
          }
          // A second entry for the same component is fine: it sets only the fields it names, after
          // the prefab's values.
          pending_.push_back({match, &c, scope, std::move(cpath)});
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
    // "/Room/Door/Handle" gives the root name "Room" and leaves "Door/Handle" for findBelow.
    // Without a slash the whole text is the root's name.
    size_t slash = p.find('/');
    std::string first(p.substr(0, slash));
    for (auto& r : scene_->roots())
      if (r->name() == first) {
        if (slash == std::string_view::npos) return r.get();
        // Roots may share a name, so when the rest is not found below this one the search goes on
        // with the next.
        if (GameObject* g = findBelow(*r, std::string(p.substr(slash + 1)))) return g;
      }
    return nullptr;
  }

  AssetLibrary& assets_;
  std::string file_;
  std::unique_ptr<Scene> scene_;
  SceneNode root_;
  // Points into root_; null before checkRoot, without an "objects" list, and after releaseTrees.
  const SceneNode* objects_ = nullptr;
  std::shared_ptr<Scope> sceneScope_;
  // Set by assignFields for the entry in hand; the pending entry keeps the scope alive.
  Scope* currentScope_ = nullptr;
  std::vector<PendingFields> pending_;
  // Files of the prefabs being built now, outermost first.
  std::vector<std::string> prefabStack_;
  std::map<std::string, SceneNode, std::less<>> prefabs_;  // map nodes stay put, so pending entries may point into them
  static constexpr size_t kMaxObjects = 200000;
  size_t objectCount_ = 0;
  std::size_t nextRoot_ = 0;
  std::size_t nextPending_ = 0;
  std::filesystem::path compiled_;
};

// A scene file's build: the text and its prefabs are read and parsed on the loader thread, then objects are
// made a root object at a time and fields assigned a component at a time, in steps on the main thread:
// slices of 0.25 ms for timed loads, else fixed counts (and the first step after the start waits for the
// worker), so that headless runs repeat exactly.
// Progress is the share of each stage done, the stages weighted by what they cost on a large scene.
class FileSceneBuild : public SceneBuild {
 public:
  FileSceneBuild(AssetLibrary& assets, const BuildScene& entry, int index, bool timed, const std::filesystem::path& compiled,
                 std::shared_ptr<LoaderThread> thread)
      : reader_(assets, entry.file, entry.name, index, compiled), timed_(timed), thread_(std::move(thread)) {}
  // Blocks until a running job has ended.
  ~FileSceneBuild() override { waitForJob(); }  // the job works on this build

  float step() override {
    // The slice ends early when stepDeadline comes first.
    const Clock::time_point until = std::min(Clock::now() + kSlice, stepDeadline);
    switch (stage_) {
      case Stage::Start:
        // From here until the job's end is seen in the Parsing stage, reader_ belongs to the
        // worker, and this thread may not build with it.
        startJob([this] {
          reader_.parseFile();
          reader_.preparePrefabs();
        });
        stage_ = Stage::Parsing;
        break;
      case Stage::Parsing:
        // A timed build returns and asks again at its next step. An untimed one waits below, so
        // its number of steps does not depend on the worker's speed.
        if (timed_ && !jobDone()) break;
        waitForJob();
        // Errors from reading and parsing cross over from the loader thread here, after the wait
        // has made failure_ visible to this thread.
        if (failure_) std::rethrow_exception(failure_);
        reader_.beginCreate();
        stage_ = Stage::Creating;
        break;
      case Stage::Creating:
        // The first unit runs even when the slice is already used up, so each timed step moves the
        // load forward.
        for (int n = 0; timed_ ? n == 0 || fits(until) : n < kRootsPerStep; ++n)
          if (!timedUnit([&] { return reader_.createNext(); })) {
            stage_ = Stage::Assigning;
            // Taken before the first assignNext, because the reader empties its queue at the end
            // and would then report 0.
            assignTotal_ = reader_.fieldSetCount();
            break;
          }
        break;
      case Stage::Assigning:
        for (int n = 0; timed_ ? n == 0 || fits(until) : n < kFieldSetsPerStep; ++n) {
          if (!timedUnit([&] { return reader_.assignNext(); })) {
            // A large tree takes milliseconds to free: not in the frame that switches scenes.
            trees_ = reader_.releaseTrees();
            // Allowed only now: assignNext has returned false and cleared the entries that pointed
            // into these trees.
            startJob([this] { trees_ = {}; });
            stage_ = Stage::Releasing;
            break;
          }
          ++assigned_;
        }
        break;
      case Stage::Releasing:
        // The build is not done until the trees are freed, since the job still works on trees_.
        if (timed_ && !jobDone()) break;
        waitForJob();
        stage_ = Stage::Done;
        break;
      case Stage::Done: break;
    }
    return progress();
  }

  void finish() override {
    // Before the first step the whole load runs on the calling thread without a job. Once started,
    // the remaining stages are stepped through in a loop.
    if (stage_ == Stage::Start) {
      reader_.parseFile();
      reader_.create();
      reader_.assign();
      stage_ = Stage::Done;
      return;
    }
    while (!done()) step();
  }
  bool done() const override { return stage_ == Stage::Done; }
  bool manyStepsPerFrame() const override { return timed_; }
  std::unique_ptr<Scene> take() override { return reader_.take(); }

 private:
  enum class Stage { Start, Parsing, Creating, Assigning, Releasing, Done };
  using Clock = std::chrono::steady_clock;

  // Timed steps do one unit of work (a root object, a component's fields), then more only while one as
  // long as the last still fits before `until`.
  bool fits(Clock::time_point until) const { return Clock::now() + unit_ < until; }
  template <class F>
  bool timedUnit(F&& work) {
    const Clock::time_point start = Clock::now();
    const bool more = work();
    // The last unit's length is the guess for the next one. It starts at zero and is measured anew
    // for each unit.
    unit_ = Clock::now() - start;
    return more;
  }
  static constexpr auto kSlice = std::chrono::microseconds(250);
  static constexpr int kRootsPerStep = 16, kFieldSetsPerStep = 256;  // untimed steps
  static constexpr float kParse = 0.5f, kCreate = 0.25f, kAssign = 0.25f;

  float progress() const {
    // A stage with nothing to do counts as complete, which also avoids dividing by zero.
    auto share = [](std::size_t done, std::size_t total) { return total ? float(done) / float(total) : 1.0f; };
    float p = 0;
    switch (stage_) {
      case Stage::Start:
      case Stage::Parsing: break;
      // With 50 of 200 root objects made, p is 0.5 + 0.25 * 0.25 = 0.5625, and about 0.506 is
      // returned.
      case Stage::Creating: p = kParse + kCreate * share(reader_.rootsCreated(), reader_.rootCount()); break;
      case Stage::Assigning: p = kParse + kCreate + kAssign * share(assigned_, assignTotal_); break;
      case Stage::Releasing: p = kParse + kCreate + kAssign; break;
      case Stage::Done: p = 1.0f; break;
    }
    // A finished build therefore reports 0.9, not 1; done() is what tells the end.
    return 0.9f * p;
  }

  // One job at a time runs on the loader thread; its end is published through `running_`.
  template <class F>
  void startJob(F&& work) {
    // Set before the job is posted. Afterwards would be too late: a quick worker could store false
    // first and have it overwritten, and waitForJob would not return.
    running_.store(true, std::memory_order_relaxed);
    thread_->post([this, work = std::forward<F>(work)]() mutable {
      try {
        work();
      } catch (...) {
        // An exception must not leave the job, as it would end the program on the loader thread.
        failure_ = std::current_exception();
      }
      // The lock keeps the change from falling between a waiter's test and its sleep, where the
      // notice would be lost. Notifying under it also means a waiting destructor cannot remove
      // ended_ while it is in use.
      std::lock_guard lock(mutex_);
      running_.store(false, std::memory_order_release);
      ended_.notify_all();
    });
  }
  // The acquire pairs with the release in startJob: whoever sees false also sees what the job
  // wrote to the reader and to failure_.
  bool jobDone() const { return !running_.load(std::memory_order_acquire); }
  void waitForJob() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return !running_.load(std::memory_order_acquire); });
  }

  SceneReader reader_;
  const bool timed_;
  // Shared with the FileSceneSource and its other builds, so the thread lives until the last of
  // them is gone.
  std::shared_ptr<LoaderThread> thread_;
  Stage stage_ = Stage::Start;
  std::pair<SceneNode, std::map<std::string, SceneNode, std::less<>>> trees_;
  std::mutex mutex_;
  std::condition_variable ended_;
  std::atomic<bool> running_{false};
  std::exception_ptr failure_;
  std::size_t assigned_ = 0, assignTotal_ = 0;
  Clock::duration unit_{};
};

}  // namespace

// Loads in one blocking call. It skips preparePrefabs, so a prefab is read when the first object
// using it is created.
std::unique_ptr<Scene> loadSceneFile(AssetLibrary& assets, const std::string& file, const std::string& sceneName, int buildIndex,
                                     const std::filesystem::path& compiled) {
  SceneReader reader(assets, file, sceneName, buildIndex, compiled);
  reader.parseFile();
  reader.create();
  reader.assign();
  return reader.take();
}

// Here `file` is not opened: it appears in error messages and picks the compiled tree, which is
// used only when it was made from `text`.
std::unique_ptr<Scene> loadSceneText(AssetLibrary& assets, const std::string& text, const std::string& file,
                                     const std::string& sceneName, int buildIndex, const std::filesystem::path& compiled) {
  SceneReader reader(assets, file, sceneName, buildIndex, compiled);
  reader.parseText(text);
  reader.create();
  reader.assign();
  return reader.take();
}

FileSceneSource::FileSceneSource(std::filesystem::path compiled)
    : compiled_(std::move(compiled)), thread_(std::make_shared<LoaderThread>()) {}
FileSceneSource::~FileSceneSource() = default;

std::filesystem::path compiledTreePath(const std::filesystem::path& compiled, const std::string& file) {
  // The ending is added to the full name, so "scenes/a.yaml" gives "scenes/a.yaml.tree". The
  // content compiler uses this function too, which keeps both sides on the same names.
  return compiled / (file + ".tree");
}

std::unique_ptr<SceneBuild> FileSceneSource::begin(Engine& engine, const BuildScene& entry, int buildIndex) {
  return std::make_unique<FileSceneBuild>(engine.assets(), entry, buildIndex, engine.timedLoads(), compiled_, thread_);
}

// Reads the scenes and settings of a build. Unlike scene files it uses yaml-cpp directly, and it
// turns mistakes into SceneFileError with the place in the file.
BuildList loadBuildList(const std::filesystem::path& path) {
  const std::string file = path.filename().string();
  YAML::Node root;
  try {
    root = YAML::Load(readFile(path));
  } catch (const YAML::ParserException& e) {
    // yaml-cpp counts lines and columns from 0, while messages count from 1.
    throw SceneFileError(file, e.mark.line + 1, e.mark.column + 1, "", e.msg);
  }
  auto fail = [&](const YAML::Node& n, const std::string& p, const std::string& w) -> void {
    // A missing node has no position; the null mark holds -1, which the additions turn into 0:0.
    YAML::Mark m = n.IsDefined() ? n.Mark() : YAML::Mark::null_mark();
    throw SceneFileError(file, m.line + 1, m.column + 1, p, w);
  };
  BuildList list;
  if (!root.IsMap() || !root["scenes"] || !root["scenes"].IsSequence()) fail(root, "", "a build list is a map with a \"scenes\" list");
  // Names and aliases of the whole list share one set, so an alias cannot repeat another scene's
  // name either.
  std::set<std::string> names;
  for (size_t i = 0; i < root["scenes"].size(); ++i) {
    const YAML::Node& s = root["scenes"][i];
    std::string p = "scenes[" + std::to_string(i) + "]";
    if (!s.IsMap() || !s["name"] || !s["name"].IsScalar() || !s["file"] || !s["file"].IsScalar())
      fail(s, p, "a scene entry is a map with \"name\" and \"file\"");
    BuildScene entry{s["name"].Scalar(), s["file"].Scalar(), {}};
    if (YAML::Node aliases = s["aliases"]) {
      if (!aliases.IsSequence()) fail(aliases, p + ".aliases", "expected a list of names");
      for (const auto& a : aliases) {
        if (!a.IsScalar()) fail(a, p + ".aliases", "expected a name");
        entry.aliases.push_back(a.Scalar());
      }
    }
    for (auto& n : entry.aliases)
      if (!names.insert(n).second) fail(s, p + ".aliases", "the name \"" + n + "\" is used twice");
    // The aliases were entered first, so a scene listing its own name as an alias is refused here.
    if (!names.insert(entry.name).second) fail(s["name"], p + ".name", "the name \"" + entry.name + "\" is used twice");
    list.scenes.push_back(std::move(entry));
  }
  if (YAML::Node settings = root["settings"]) {
    if (!settings.IsMap()) fail(settings, "settings", "expected a map of settings");
    for (auto it = settings.begin(); it != settings.end(); ++it) {
      if (!it->second.IsScalar()) fail(it->second, "settings." + it->first.Scalar(), "expected a text value");
      // Values stay text whatever they look like: 30 is stored as "30" and true as "true".
      list.settings[it->first.Scalar()] = it->second.Scalar();
    }
  }
  return list;
}

}  // namespace somnia
