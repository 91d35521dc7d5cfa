/*
 * Reads clips from YAML text and reports what is wrong with them by field and position. Work goes
 * from the document down to curves, keys and events, each reader receiving the name of its own
 * field for use in messages. Problems found on the way down leave by exception, and parseClip()
 * turns them into an error result. On top of that, clipFilesIn() offers a lookup that remembers
 * what each reference gave, failures included.
 */
#include "platform/animation/clip_file.h"

#include <iostream>
#include <map>
#include <mutex>
#include <set>

#include "platform/animation/yaml_reader.h"

namespace somnia {

WarningSink warningsToStandardError() {
  return [](std::string_view message) { std::cerr << "animation: warning: " << message << '\n'; };
}

namespace {

using animation_internal::fieldName;
using animation_internal::indexName;
using animation_internal::ParseFailure;
using animation_internal::YamlReader;

// Accepts the two-word modes with a hyphen or an underscore. An unknown name gives nothing, and
// the caller reports it because it has the node at hand.
std::optional<WrapMode> wrapModeFromName(std::string_view name) {
  if (name == "once") return WrapMode::Once;
  if (name == "loop") return WrapMode::Loop;
  if (name == "ping-pong" || name == "ping_pong") return WrapMode::PingPong;
  if (name == "clamp-forever" || name == "clamp_forever") return WrapMode::ClampForever;
  return std::nullopt;
}

Interpolation readInterpolation(const YamlReader& reader, const YAML::Node& node, std::string_view field) {
  const std::string name = reader.readString(node, field);
  if (name == "linear") return Interpolation::Linear;
  if (name == "constant") return Interpolation::Constant;
  if (name == "smooth") return Interpolation::Smooth;
  // Nothing is returned after this call, so the function relies on fail() leaving by exception.
  reader.fail(node, field, "unknown interpolation '" + name + "' (expected linear, constant or smooth)");
}

// Walks the path one part at a time and fails on a part of zero length. For "A//B" the second part
// starts at 2 and the next slash is also at 2. For "A/" the last part starts at 2, which is the
// end of the text. An empty path is valid and means the animated object itself.
void checkPath(const YamlReader& reader, const YAML::Node& node, std::string_view field, const std::string& path) {
  if (path.empty()) return;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    if (end == start) reader.fail(node, field, "path '" + path + "' has an empty part (write \"A/B\", no leading, trailing or double '/')");
    if (slash == std::string::npos) return;
    start = slash + 1;
  }
}

Keyframe readKey(const YamlReader& reader, const YAML::Node& node, const std::string& field,
                 Interpolation curveDefault) {
  Keyframe key;
  // Set before either form is read: the short form has no place for an interpolation and keeps the
  // curve's, while the long form may replace it below.
  key.interpolation = curveDefault;
  if (node.IsSequence()) {
    if (node.size() != 2) reader.fail(node, field, "a short key is [time, value]");
    key.time = reader.readFloat(node[0], fieldName(field, "time"));
    key.value = reader.readFloat(node[1], fieldName(field, "value"));
  } else {
    reader.requireMap(node, field, {"time", "value", "in", "out", "tangent", "interpolation"});
    key.time = reader.readFloat(reader.required(node, "time", field), fieldName(field, "time"));
    key.value = reader.readFloat(reader.required(node, "value", field), fieldName(field, "value"));
    if (const YAML::Node t = node["tangent"]) {
      // Refused because the in and out lines below would otherwise quietly overwrite one or both
      // sides of the shared tangent.
      if (node["in"] || node["out"]) reader.fail(t, fieldName(field, "tangent"), "give either tangent or in/out, not both");
      key.inTangent = key.outTangent = reader.readFloat(t, fieldName(field, "tangent"));
    }
    if (const YAML::Node t = node["in"]) key.inTangent = reader.readFloat(t, fieldName(field, "in"));
    if (const YAML::Node t = node["out"]) key.outTangent = reader.readFloat(t, fieldName(field, "out"));
    if (const YAML::Node i = node["interpolation"]) key.interpolation = readInterpolation(reader, i, fieldName(field, "interpolation"));
  }
  if (key.time < 0.0f) reader.fail(node, fieldName(field, "time"), "must not be negative");
  return key;
}

ClipCurve readCurve(const YamlReader& reader, const YAML::Node& node, const std::string& field) {
  reader.requireMap(node, field, {"path", "property", "interpolation", "keys"});
  ClipCurve curve;
  if (const YAML::Node p = node["path"]) {
    // A `path` key with no value is taken as the empty path, the same as leaving the key out.
    if (!p.IsNull()) curve.property.path = reader.readString(p, fieldName(field, "path"));
    checkPath(reader, p, fieldName(field, "path"), curve.property.path);
  }
  const YAML::Node propertyNode = reader.required(node, "property", field);
  curve.property.property = reader.readString(propertyNode, fieldName(field, "property"));
  // The name is parsed while reading, so a misspelt form is reported at its place in the file.
  // Whether the object really has the property is only known later, when a binder resolves it.
  const auto target = parsePropertyTarget(curve.property.property);
  if (!target) {
    reader.fail(propertyNode, fieldName(field, "property"),
                "unknown property '" + curve.property.property +
                    "' (expected position.x/y/z, rotation.x/y/z, scale.x/y/z, "
                    "material.<Name>.r/g/b/a or <Component>.<field>)");
  }
  curve.property.target = *target;

  // Has to be settled before the keys are read, as it is passed to each of them as the default.
  Interpolation interpolation = Interpolation::Linear;
  if (const YAML::Node i = node["interpolation"]) interpolation = readInterpolation(reader, i, fieldName(field, "interpolation"));

  const std::string keysField = fieldName(field, "keys");
  const YAML::Node keysNode = reader.required(node, "keys", field);
  reader.requireSequence(keysNode, keysField);
  if (keysNode.size() == 0) reader.fail(keysNode, keysField, "a curve needs at least one key");
  std::vector<Keyframe> keys;
  for (std::size_t i = 0; i < keysNode.size(); ++i) {
    const std::string keyField = indexName(keysField, i);
    keys.push_back(readKey(reader, keysNode[i], keyField, interpolation));
    // Each key is compared with the one before it, so equal times fail too: 0, 0.5, 0.5 is
    // reported at index 2. The negated form also refuses a NaN on either side.
    if (i > 0 && !(keys[i].time > keys[i - 1].time)) {
      reader.fail(keysNode[i], fieldName(keyField, "time"), "keys must be in increasing time order, each at its own time");
    }
  }
  curve.curve = AnimationCurve(std::move(keys));
  return curve;
}

ClipEvent readEvent(const YamlReader& reader, const YAML::Node& node, const std::string& field) {
  reader.requireMap(node, field, {"time", "method", "int", "float", "string"});
  ClipEvent event;
  event.time = reader.readFloat(reader.required(node, "time", field), fieldName(field, "time"));
  if (event.time < 0.0f) reader.fail(node["time"], fieldName(field, "time"), "must not be negative");
  const YAML::Node method = reader.required(node, "method", field);
  event.method = reader.readString(method, fieldName(field, "method"));
  if (event.method.empty()) reader.fail(method, fieldName(field, "method"), "must name a method");
  // Counting the keys first means that at most one of the three assignments below runs. With none
  // of them the argument stays empty (monostate), which is different from an empty string.
  const int arguments = (node["int"] ? 1 : 0) + (node["float"] ? 1 : 0) + (node["string"] ? 1 : 0);
  if (arguments > 1) reader.fail(node, field, "an event takes at most one argument: int, float or string");
  if (const YAML::Node a = node["int"]) event.argument = reader.readInt(a, fieldName(field, "int"));
  if (const YAML::Node a = node["float"]) event.argument = reader.readFloat(a, fieldName(field, "float"));
  if (const YAML::Node a = node["string"]) {
    // A `string` key with no value counts as an empty string argument.
    event.argument = a.IsNull() ? std::string() : reader.readString(a, fieldName(field, "string"));
  }
  return event;
}

// Drops the folders and cuts at the first dot, not the last: "anim/door.open.anim.yaml" gives
// "door". A name without a dot is kept whole, since substr() takes npos as "to the end".
std::string nameFromFile(std::string_view fileName) {
  std::string stem = std::filesystem::path(std::string(fileName)).filename().string();
  return stem.substr(0, stem.find('.'));
}

AnimationClip readClip(const YamlReader& reader, const YAML::Node& root, std::string_view fileName) {
  reader.requireMap(root, "", {"name", "length", "wrap", "curves", "events"});
  // The file name is the fallback and is replaced only when the document has a `name`.
  std::string name = nameFromFile(fileName);
  if (const YAML::Node n = root["name"]) name = reader.readString(n, "name");

  std::optional<float> length;
  if (const YAML::Node l = root["length"]) {
    length = reader.readFloat(l, "length");
    if (*length < 0.0f) reader.fail(l, "length", "must not be negative");
  }

  WrapMode wrap = WrapMode::Once;
  if (const YAML::Node w = root["wrap"]) {
    const std::string text = reader.readString(w, "wrap");
    const auto mode = wrapModeFromName(text);
    if (!mode) reader.fail(w, "wrap", "unknown wrap mode '" + text + "' (expected once, loop, ping-pong or clamp-forever)");
    wrap = *mode;
  }

  std::vector<ClipCurve> curves;
  if (const YAML::Node list = root["curves"]) {
    reader.requireSequence(list, "curves");
    // Path and property together must be unique, so "position.x" may appear once for each object.
    // Two curves with the same pair would share one slot in BindingTable and be averaged together.
    std::set<std::pair<std::string, std::string>> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string field = indexName("curves", i);
      curves.push_back(readCurve(reader, list[i], field));
      const AnimatedProperty& p = curves.back().property;
      if (!seen.insert({p.path, p.property}).second) {
        reader.fail(list[i], field, "a second curve for '" + p.property + "' at path '" + p.path + "'");
      }
    }
  }

  std::vector<ClipEvent> events;
  // Keeps each event's time node in file order, so that the length check below can point at the
  // right place.
  std::vector<YAML::Node> eventTimes;
  if (const YAML::Node list = root["events"]) {
    reader.requireSequence(list, "events");
    for (std::size_t i = 0; i < list.size(); ++i) {
      events.push_back(readEvent(reader, list[i], indexName("events", i)));
      eventTimes.push_back(list[i]["time"]);
    }
  }

  // The events are copied rather than moved: the clip sorts its own copy by time, while the local
  // list stays in file order and still matches `eventTimes` index by index.
  AnimationClip clip(std::move(name), std::move(curves), events, wrap, length);
  // This check has to wait for the clip, which works out its own length when the file gives none.
  // With keys ending at 1 s and no `length`, an event at 1.5 s is refused; with no curves at all,
  // the last event sets the length and passes.
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].time > clip.length()) {
      reader.fail(eventTimes[i], fieldName(indexName("events", i), "time"),
                  "is after the end of the clip (" + std::to_string(clip.length()) + " s)");
    }
  }
  return clip;
}

}  // namespace

LoadResult<AnimationClip> parseClip(std::string_view text, std::string_view fileName) {
  // Made outside the try block because the second handler uses it to build its error.
  const YamlReader reader{std::string(fileName)};
  try {
    return readClip(reader, reader.parseDocument(text), fileName);
  } catch (const ParseFailure& failure) {
    return failure.error;
  } catch (const YAML::Exception& e) {
    // Errors raised by yaml-cpp itself carry a position but no field name, hence the empty field.
    return reader.errorAt(e.mark, "", e.msg);
  }
}

// A read error is passed on unchanged. The full path goes along as the file name, so messages show
// it, while nameFromFile() still reduces it to the bare clip name.
LoadResult<AnimationClip> loadClipFile(const std::filesystem::path& file) {
  auto text = animation_internal::readTextFile(file, file_kinds::kClip);
  if (!text) return text.error();
  return parseClip(text.value(), file.string());
}

ClipSource clipFilesIn(std::filesystem::path folder, WarningSink warn) {
  struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;
  };
  // Copying a std::function copies what it captured, and a mutex cannot be copied. Holding the
  // cache by shared pointer solves both, and copies of the source share one set of clips.
  auto cache = std::make_shared<Cache>();
  return [folder = std::move(folder), warn = std::move(warn), cache](std::string_view reference)
             -> std::shared_ptr<const AnimationClip> {
    // Held through the load as well, so two threads asking for the same clip cannot both read the
    // file. `warn` runs under this lock too, and must not call the same source, as the mutex is
    // not recursive.
    const std::lock_guard lock(cache->mutex);
    if (auto found = cache->clips.find(reference); found != cache->clips.end()) return found->second;
    std::shared_ptr<const AnimationClip> clip;
    auto loaded = loadClipFile(folder / std::string(reference));
    if (loaded) {
      clip = std::make_shared<const AnimationClip>(std::move(loaded).value());
    } else if (warn) {
      warn(loaded.error().describe());
    }
    // Stores null after a failure as well. A broken file is thus reported once, and correcting it
    // on disk has no effect on this source.
    cache->clips.emplace(std::string(reference), clip);
    return clip;
  };
}

}  // namespace somnia
