/*
 * Gathers the state of a run into one JSON document and writes it as text. dumpState() reads the
 * clocks, settings and scene objects through the engine at the moment of the call, and
 * stateDumpText() serialises the result. Class-wide sections come from callbacks registered
 * beforehand with addClassWideDump(), held in one map for the whole process.
 */
#include "platform/core/state_dump.h"

#include <map>

#include "platform/core/engine.h"
#include "platform/core/field_dump.h"
#include "platform/core/registry.h"
#include "platform/store/settings_store.h"

namespace somnia {

namespace {
// The map is built on first use, so a static initialiser in another source file can register a
// section whatever the initialisation order.
std::map<std::string, std::function<nlohmann::json()>>& classWideDumps() {
  static std::map<std::string, std::function<nlohmann::json()>> dumps;
  return dumps;
}
}  // namespace

// The callback is stored and run again at each dump, so whatever it refers to must stay valid
// until the last one.
void addClassWideDump(const std::string& name, std::function<nlohmann::json()> dump) {
  classWideDumps()[name] = std::move(dump);
}

nlohmann::json dumpState(Engine& engine) {
  nlohmann::json j;
  j["scene"] = engine.hasScene() ? engine.scene().name() : "";
  j["frame"] = engine.time().frameCount;
  j["time"] = engine.time().time;
  j["unscaledTime"] = engine.time().unscaledTime;
  j["timeScale"] = engine.time().timeScale;
  nlohmann::json settings = nlohmann::json::object();
  // Visiting the variant stores each value under its own JSON type rather than as text.
  for (auto& e : engine.settings().entries())
    std::visit([&](auto v) { settings[e.key] = v; }, e.value);
  j["settings"] = settings;
  // Without registered sections the key is left out, whereas "objects" is an empty array when
  // there is no scene.
  if (!classWideDumps().empty()) {
    nlohmann::json classWide = nlohmann::json::object();
    for (auto& [name, dump] : classWideDumps()) classWide[name] = dump();
    j["classWide"] = classWide;
  }
  nlohmann::json objects = nlohmann::json::array();
  if (engine.hasScene()) {
    // Inactive objects are dumped too, parents before their children.
    engine.scene().forEach([&](GameObject& o) {
      Vec3 p = o.transform().position();
      Vec3 r = o.transform().eulerAngles();
      nlohmann::json comps = nlohmann::json::array();
      for (auto& c : o.components()) {
        nlohmann::json fields = nlohmann::json::object();
        for (auto& f : c->type().fields) fields[f.name] = dumpField(f, *c);
        comps.push_back({{"type", c->typeName()}, {"enabled", c->enabled()}, {"fields", fields}});
      }
      objects.push_back({{"path", o.path()},
                         {"tag", o.tag()},
                         {"layer", o.layer()},
                         {"activeSelf", o.activeSelf()},
                         {"activeInHierarchy", o.activeInHierarchy()},
                         {"position", {p.x, p.y, p.z}},
                         {"rotation", {r.x, r.y, r.z}},
                         {"components", comps}});
    });
  }
  j["objects"] = objects;
  return j;
}

std::string stateDumpText(Engine& engine) {
  // The default strict handler would throw on invalid UTF-8. Passing false keeps non-ASCII
  // characters as they are instead of escaping them.
  return dumpState(engine).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace somnia
