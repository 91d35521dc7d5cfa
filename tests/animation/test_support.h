/*
 * Helpers for testing clip playback without an engine: clips are parsed from YAML text, curves end
 * in setters that write floats into a map, and warnings and events collect in plain lists. The
 * setters, the warning sink and the event handler each capture the address of the object that made
 * them, so that object must stay in place and outlive whatever holds them.
 */
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/clip.h"
#include "platform/animation/clip_file.h"

namespace somnia::testing {

// Stands in for the engine: every property is a float in a map keyed "path:property"
// ("property" alone for the animated object itself).
class RecordingBinder : public AnimationBinder {
 public:
  FloatSetter resolve(const AnimatedProperty& p) override {
    const std::string key = p.path.empty() ? p.property : p.path + ":" + p.property;
    ++lookups[key];
    // An empty setter stands for a property that does not exist. The lookup is already counted, so
    // failed lookups show in the counts too.
    if (missing.count(key)) return {};
    return [this, key](float v) { values[key] = v; };
  }
  void finishSample() override { ++samples; }

  // NaN when nothing was written.
  float value(const std::string& key) const {
    const auto found = values.find(key);
    return found == values.end() ? std::nanf("") : found->second;
  }

  std::map<std::string, float> values;
  std::map<std::string, int> lookups;
  std::set<std::string> missing;
  int samples = 0;
};

// Keeps warnings for checking.
struct WarningLog {
  std::vector<std::string> lines;
  WarningSink sink() {
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
  bool mentions(std::string_view text) const {
    for (const auto& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

inline std::string describeArgument(const EventArgument& a) {
  if (std::holds_alternative<int>(a)) return "(" + std::to_string(std::get<int>(a)) + ")";
  if (std::holds_alternative<float>(a)) {
    std::string text = std::to_string(std::get<float>(a));
    // to_string writes six decimals, so 0.500000 is cut to 0.5. The point stays: 2.000000 becomes
    // "2.", which still differs from the int form.
    text.erase(text.find_last_not_of('0') + 1);
    return "(" + text + ")";
  }
  if (std::holds_alternative<std::string>(a)) return "(\"" + std::get<std::string>(a) + "\")";
  return "";
}

// Records events as "Method(argument)".
struct EventLog {
  std::vector<std::string> calls;
  EventHandler handler() {
    return [this](std::string_view method, const EventArgument& a) {
      calls.push_back(std::string(method) + describeArgument(a));
    };
  }
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

// A clip that does not parse fails the test but still yields an empty clip, so the caller never
// gets a null pointer.
inline std::shared_ptr<const AnimationClip> clipFrom(std::string_view yaml, std::string_view file = "test.anim.yaml") {
  auto loaded = parseClip(yaml, file);
  if (!loaded) ADD_FAILURE() << loaded.error().describe();
  return loaded ? std::make_shared<const AnimationClip>(std::move(loaded).value())
                : std::make_shared<const AnimationClip>();
}

}  // namespace somnia::testing
