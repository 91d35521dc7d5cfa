/*
 * Turns the YAML text of a controller into an AnimatorController, checking it as it goes. The
 * readers nest as the document does: controller, then parameters and layers, then states,
 * transitions and conditions. Names are resolved to vector indices while reading, so parameters
 * must be read before layers, and a layer's states before its transitions; reordering those
 * vectors afterwards would break the links. Problems are raised through the reader's fail, which
 * the code relies on not to return, and parseController turns them into an error result.
 */
#include "platform/animation/animator_controller.h"

#include <map>

#include "platform/animation/yaml_reader.h"

namespace somnia {

std::string_view parameterTypeName(ParameterType type) {
  switch (type) {
    case ParameterType::Bool: return "bool";
    case ParameterType::Float: return "float";
    case ParameterType::Int: return "int";
    case ParameterType::Trigger: return "trigger";
  }
  // Reached only for a value outside the enumeration.
  return "float";
}

// Exact, case-sensitive match, and the first one wins. The position returned is what transitions
// and defaultState store. With no states the result is -1.
int AnimatorLayer::findState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The position returned is stored in conditions and also used by the runtime to index its values,
// so the order of parameters must stay fixed after loading.
int AnimatorController::findParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

namespace {

using animation_internal::fieldName;
using animation_internal::indexName;
using animation_internal::ParseFailure;
using animation_internal::YamlReader;

AnimatorParameter readParameter(const YamlReader& reader, const YAML::Node& node, const std::string& field) {
  reader.requireMap(node, field, {"name", "type", "default"});
  AnimatorParameter p;
  const YAML::Node nameNode = reader.required(node, "name", field);
  p.name = reader.readString(nameNode, fieldName(field, "name"));
  if (p.name.empty()) reader.fail(nameNode, fieldName(field, "name"), "must not be empty");

  // The type is settled before the default is looked at, because it decides how the default is
  // read and which of the three fields receives it.
  const YAML::Node typeNode = reader.required(node, "type", field);
  const std::string type = reader.readString(typeNode, fieldName(field, "type"));
  if (type == "bool") p.type = ParameterType::Bool;
  else if (type == "float") p.type = ParameterType::Float;
  else if (type == "int") p.type = ParameterType::Int;
  else if (type == "trigger") p.type = ParameterType::Trigger;
  else reader.fail(typeNode, fieldName(field, "type"), "unknown type '" + type + "' (expected bool, float, int or trigger)");

  // Without this key the built-in starting values remain: false, 0 and 0.
  if (const YAML::Node d = node["default"]) {
    const std::string f = fieldName(field, "default");
    switch (p.type) {
      case ParameterType::Bool: p.defaultBool = reader.readBool(d, f); break;
      case ParameterType::Float: p.defaultFloat = reader.readFloat(d, f); break;
      case ParameterType::Int: p.defaultInt = reader.readInt(d, f); break;
      // Refused instead of ignored, so a file cannot suggest that a trigger begins set.
      case ParameterType::Trigger: reader.fail(d, f, "a trigger has no default; it always starts unset");
    }
  }
  return p;
}

// Converts one condition, checking its test against the parameter's declared type. For a float
// parameter, greater: 0.5 becomes Greater with threshold 0.5. For a bool, is: false becomes
// IsFalse and the threshold is unused.
TransitionCondition readCondition(const YamlReader& reader, const YAML::Node& node, const std::string& field,
                                  const AnimatorController& controller) {
  reader.requireMap(node, field, {"parameter", "is", "greater", "less", "equals", "not_equal"});
  const YAML::Node nameNode = reader.required(node, "parameter", field);
  const std::string name = reader.readString(nameNode, fieldName(field, "parameter"));
  TransitionCondition c;
  // Works only because readController has filled the parameters by now. The index is used on the
  // next lines, so an unknown name has to stop here.
  c.parameter = controller.findParameter(name);
  if (c.parameter < 0) reader.fail(nameNode, fieldName(field, "parameter"), "there is no parameter named '" + name + "'");
  const ParameterType type = controller.parameters[static_cast<std::size_t>(c.parameter)].type;

  // Exactly one test, and one that suits the parameter's type.
  struct Test {
    const char* key;
    ConditionTest test;
  };
  // The key "is" stands under IsTrue only provisionally; its value later decides between IsTrue
  // and IsFalse. Trigger conditions have no key, so TriggerSet is not listed.
  static const Test tests[] = {{"is", ConditionTest::IsTrue},       {"greater", ConditionTest::Greater},
                               {"less", ConditionTest::Less},       {"equals", ConditionTest::Equals},
                               {"not_equal", ConditionTest::NotEqual}};
  const Test* chosen = nullptr;
  // Goes through the whole table even after a match, so that greater: and less: in one condition
  // are reported instead of one being silently dropped. A range needs two conditions, which must
  // both hold.
  for (const Test& t : tests) {
    if (!node[t.key]) continue;
    if (chosen) reader.fail(node, field, "a condition has one test; found both " + std::string(chosen->key) + " and " + t.key);
    chosen = &t;
  }
  // Worked out up front because several of the failures below share the text.
  const std::string expected = type == ParameterType::Bool    ? "is: true or is: false"
                               : type == ParameterType::Float ? "greater: or less:"
                               : type == ParameterType::Int   ? "equals:, not_equal:, greater: or less:"
                                                              : "no test (a trigger condition holds while the trigger is set)";
  const std::string typeText = "parameter '" + name + "' is a " + std::string(parameterTypeName(type)) + "; write " + expected;

  // A trigger is named without any test, so this case returns before the check that a test is
  // present.
  if (type == ParameterType::Trigger) {
    if (chosen) reader.fail(node[chosen->key], fieldName(field, chosen->key), typeText);
    c.test = ConditionTest::TriggerSet;
    return c;
  }
  if (!chosen) reader.fail(node, field, typeText);
  const YAML::Node value = node[chosen->key];
  const std::string valueField = fieldName(field, chosen->key);
  c.test = chosen->test;
  switch (type) {
    case ParameterType::Bool:
      // For a bool only the key "is" fits, and at this point that key still shows as IsTrue.
      if (c.test != ConditionTest::IsTrue) reader.fail(value, valueField, typeText);
      c.test = reader.readBool(value, valueField) ? ConditionTest::IsTrue : ConditionTest::IsFalse;
      break;
    case ParameterType::Float:
      // Equality tests are refused for floats, where rounding makes an exact match unreliable.
      if (c.test != ConditionTest::Greater && c.test != ConditionTest::Less) reader.fail(value, valueField, typeText);
      c.threshold = reader.readFloat(value, valueField);
      break;
    case ParameterType::Int:
      // Ints accept all four numeric tests, so the key "is" is the only one to turn away.
      if (c.test == ConditionTest::IsTrue) reader.fail(value, valueField, typeText);
      c.threshold = reader.readInt(value, valueField);
      break;
    // Already returned above; the case is listed so that the switch covers the whole enumeration.
    case ParameterType::Trigger:
      break;
  }
  return c;
}

// Needs a layer whose states are all present, since the target is looked up by name here. Optional
// keys that are absent leave the defaults of AnimatorTransition: no exit time, an immediate switch
// and a start at 0.
AnimatorTransition readTransition(const YamlReader& reader, const YAML::Node& node, const std::string& field,
                                  const AnimatorController& controller, const AnimatorLayer& layer, bool fromAnyState) {
  // The key to_self is accepted only for any-state transitions, as the runtime consults the flag
  // only there. A state's own transition may name that same state as its target without it.
  if (fromAnyState) {
    reader.requireMap(node, field, {"to", "conditions", "exit_time", "duration", "offset", "to_self"});
  } else {
    reader.requireMap(node, field, {"to", "conditions", "exit_time", "duration", "offset"});
  }
  AnimatorTransition t;
  const YAML::Node toNode = reader.required(node, "to", field);
  const std::string to = reader.readString(toNode, fieldName(field, "to"));
  t.target = layer.findState(to);
  if (t.target < 0) reader.fail(toNode, fieldName(field, "to"), "there is no state named '" + to + "' in this layer");

  if (const YAML::Node list = node["conditions"]) {
    const std::string f = fieldName(field, "conditions");
    reader.requireSequence(list, f);
    for (std::size_t i = 0; i < list.size(); ++i) {
      t.conditions.push_back(readCondition(reader, list[i], indexName(f, i), controller));
    }
  }
  if (const YAML::Node e = node["exit_time"]) {
    t.exitTime = reader.readFloat(e, fieldName(field, "exit_time"));
    // Zero is allowed. Values from 1 up are allowed too and mean a number of passes: 2.5 is
    // reached halfway through the third.
    if (*t.exitTime < 0.0f) reader.fail(e, fieldName(field, "exit_time"), "must not be negative");
  }
  if (const YAML::Node d = node["duration"]) {
    t.duration = reader.readFloat(d, fieldName(field, "duration"));
    if (t.duration < 0.0f) reader.fail(d, fieldName(field, "duration"), "must not be negative");
  }
  if (const YAML::Node o = node["offset"]) {
    t.offset = reader.readFloat(o, fieldName(field, "offset"));
    // Both ends are included, so a target may start exactly at the end of its first pass.
    if (t.offset < 0.0f || t.offset > 1.0f) reader.fail(o, fieldName(field, "offset"), "must be between 0 and 1");
  }
  if (const YAML::Node s = node["to_self"]) t.canTransitionToSelf = reader.readBool(s, fieldName(field, "to_self"));
  // With neither, the transition would be ready on every step and leave its state at once. An
  // empty conditions list counts as none.
  if (t.conditions.empty() && !t.exitTime) {
    reader.fail(node, field, "a transition needs conditions, an exit_time, or both");
  }
  return t;
}

// Makes two passes over the states. The first creates them with name, clip and speed, the second
// adds transitions, which may then point forwards, backwards or at their own state.
AnimatorLayer readLayer(const YamlReader& reader, const YAML::Node& node, const std::string& field,
                        const AnimatorController& controller) {
  reader.requireMap(node, field, {"name", "default_state", "states", "any_state_transitions"});
  AnimatorLayer layer;
  if (const YAML::Node n = node["name"]) layer.name = reader.readString(n, fieldName(field, "name"));

  const std::string statesField = fieldName(field, "states");
  const YAML::Node states = reader.required(node, "states", field);
  reader.requireSequence(states, statesField);
  if (states.size() == 0) reader.fail(states, statesField, "a layer needs at least one state");
  // Names first, so transitions can point at states further down.
  for (std::size_t i = 0; i < states.size(); ++i) {
    const std::string f = indexName(statesField, i);
    const YAML::Node s = states[i];
    reader.requireMap(s, f, {"name", "clip", "speed", "transitions"});
    AnimatorStateDefinition state;
    const YAML::Node nameNode = reader.required(s, "name", f);
    state.name = reader.readString(nameNode, fieldName(f, "name"));
    if (state.name.empty()) reader.fail(nameNode, fieldName(f, "name"), "must not be empty");
    // Names must be unique within a layer because findState returns the first match, which would
    // make a second state of that name unreachable.
    if (layer.findState(state.name) >= 0) reader.fail(nameNode, fieldName(f, "name"), "a second state named '" + state.name + "'");
    // An explicit null is treated like a missing key, so a state can be written out as having no
    // clip.
    if (const YAML::Node c = s["clip"]; c && !c.IsNull()) state.clip = reader.readString(c, fieldName(f, "clip"));
    // The sign is not restricted: a negative speed makes the state's time run backwards in the
    // runtime.
    if (const YAML::Node sp = s["speed"]) state.speed = reader.readFloat(sp, fieldName(f, "speed"));
    layer.states.push_back(std::move(state));
  }
  for (std::size_t i = 0; i < states.size(); ++i) {
    const std::string f = fieldName(indexName(statesField, i), "transitions");
    if (const YAML::Node list = states[i]["transitions"]) {
      reader.requireSequence(list, f);
      for (std::size_t j = 0; j < list.size(); ++j) {
        // The index i fits both the document and layer.states, because the first pass pushed one
        // state for each entry in order. The vector of states no longer grows here.
        layer.states[i].transitions.push_back(readTransition(reader, list[j], indexName(f, j), controller, layer, false));
      }
    }
  }
  if (const YAML::Node list = node["any_state_transitions"]) {
    const std::string f = fieldName(field, "any_state_transitions");
    reader.requireSequence(list, f);
    for (std::size_t j = 0; j < list.size(); ++j) {
      layer.anyStateTransitions.push_back(readTransition(reader, list[j], indexName(f, j), controller, layer, true));
    }
  }
  // Without this key the default stays at index 0, the first state listed, which exists because an
  // empty list was refused above.
  if (const YAML::Node d = node["default_state"]) {
    const std::string name = reader.readString(d, fieldName(field, "default_state"));
    layer.defaultState = layer.findState(name);
    if (layer.defaultState < 0) reader.fail(d, fieldName(field, "default_state"), "there is no state named '" + name + "' in this layer");
  }
  return layer;
}

AnimatorController readController(const YamlReader& reader, const YAML::Node& root, std::string_view fileName) {
  reader.requireMap(root, "", {"name", "parameters", "layers"});
  AnimatorController controller;
  const std::string stem = std::filesystem::path(std::string(fileName)).filename().string();
  // A file called "hero.controller.yaml" gives "hero". Without a dot, find returns npos and substr
  // keeps the whole name. An explicit name key then replaces it.
  controller.name = stem.substr(0, stem.find('.'));
  if (const YAML::Node n = root["name"]) controller.name = reader.readString(n, "name");

  if (const YAML::Node list = root["parameters"]) {
    reader.requireSequence(list, "parameters");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string f = indexName("parameters", i);
      AnimatorParameter p = readParameter(reader, list[i], f);
      // Checked before the push, otherwise the parameter would find itself and every name would
      // look like a duplicate.
      if (controller.findParameter(p.name) >= 0) {
        reader.fail(list[i]["name"], fieldName(f, "name"), "a second parameter named '" + p.name + "'");
      }
      controller.parameters.push_back(std::move(p));
    }
  }

  const YAML::Node layers = reader.required(root, "layers", "");
  reader.requireSequence(layers, "layers");
  if (layers.size() == 0) reader.fail(layers, "layers", "a controller needs at least one layer");
  // All layers are read, so a mistake in a later layer fails the load even though only the first
  // one plays.
  for (std::size_t i = 0; i < layers.size(); ++i) {
    controller.layers.push_back(readLayer(reader, layers[i], indexName("layers", i), controller));
  }
  return controller;
}

}  // namespace

// No exception of these two kinds gets out. Failures raised by the readers already carry a
// finished error, while those thrown by the YAML library get theirs built from the mark and
// message.
LoadResult<AnimatorController> parseController(std::string_view text, std::string_view fileName) {
  // Made outside the try block because the second handler still needs it to build its error.
  const YamlReader reader{std::string(fileName)};
  try {
    return readController(reader, reader.parseDocument(text), fileName);
  } catch (const ParseFailure& failure) {
    return failure.error;
  } catch (const YAML::Exception& e) {
    return reader.errorAt(e.mark, "", e.msg);
  }
}

LoadResult<AnimatorController> loadControllerFile(const std::filesystem::path& file) {
  auto text = animation_internal::readTextFile(file, file_kinds::kClip);
  // A read failure is passed on as it is, and no parsing takes place.
  if (!text) return text.error();
  // The path is handed over whole; readController strips the directories itself when it needs a
  // fallback name.
  return parseController(text.value(), file.string());
}

}  // namespace somnia
