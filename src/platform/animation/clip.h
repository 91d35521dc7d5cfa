#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/animation/curve.h"

namespace somnia {

// What a clip does when its time runs past its length.
enum class WrapMode {
  Once,          // play to the end and stop
  Loop,          // start again from 0
  PingPong,      // run backwards to 0, then forwards again
  ClampForever,  // hold the last frame and keep playing
};

std::string_view wrapModeName(WrapMode mode);  // "once", "loop", "ping-pong", "clamp-forever"

// The point of a clip of `length` seconds shown at `time` seconds after it started. A time that is
// not a number shows the start, an infinite one the end.
double wrapTime(double time, double length, WrapMode mode);

// A property name taken apart.
enum class PropertyKind {
  Position,       // position.x/y/z: local position
  Rotation,       // rotation.x/y/z: local Euler angles in degrees
  Scale,          // scale.x/y/z: local scale
  MaterialColor,  // material.<Property>.r/g/b/a
  Field,          // <Component>.<field>, a float the engine knows how to reach
};

struct PropertyTarget {
  PropertyKind kind = PropertyKind::Field;
  int channel = 0;    // x/y/z or r/g/b/a as 0..3; 0 for fields
  std::string owner;  // material property ("_Color") or component type ("Light"); empty otherwise
  std::string field;  // component field ("intensity"); empty otherwise
};

// Reads "position.x", "material._Color.a", "Light.intensity", ...; nothing if the name has none of these forms.
std::optional<PropertyTarget> parsePropertyTarget(std::string_view property);

// One animated float: which object (by path from the animated object) and which of its properties.
struct AnimatedProperty {
  std::string path;      // "" is the animated object itself, "Child/Grandchild" an object below it
  std::string property;  // as written in the clip, e.g. "rotation.y"
  PropertyTarget target;
};

using FloatSetter = std::function<void(float)>;

// Implemented by the caller to connect clips to real objects. Players call resolve() once per
// property and keep the setter, so the lookup cost is paid once rather than every frame.
class AnimationBinder {
 public:
  virtual ~AnimationBinder() = default;
  // An empty function when there is nothing at that path with that property.
  virtual FloatSetter resolve(const AnimatedProperty& property) = 0;
  // Called after each sampling pass wrote its values, so properties made of several floats
  // (a rotation from three Euler angles, a colour) can be applied once.
  virtual void finishSample() {}
};

struct ClipCurve {
  AnimatedProperty property;
  AnimationCurve curve;
};

// No argument, a whole number, a float or a string.
using EventArgument = std::variant<std::monostate, int, float, std::string>;

// A method to call by name when the clip's time passes `time`.
struct ClipEvent {
  float time = 0.0f;
  std::string method;
  EventArgument argument;
};

using EventHandler = std::function<void(std::string_view method, const EventArgument& argument)>;

class AnimationClip {
 public:
  AnimationClip() = default;
  // Without a length, the clip lasts until its last key (or last event when it has no curves).
  // Events are put in time order.
  AnimationClip(std::string name, std::vector<ClipCurve> curves, std::vector<ClipEvent> events = {},
                WrapMode wrapMode = WrapMode::Once, std::optional<float> length = std::nullopt);

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  WrapMode wrapMode() const { return wrapMode_; }
  const std::vector<ClipCurve>& curves() const { return curves_; }
  const std::vector<ClipEvent>& events() const { return events_; }

  // Evaluates every curve at the wrapped time and writes it through the binder. This looks every
  // property up again; players keep the setters instead.
  void sample(double time, AnimationBinder& binder) const;
  void sample(double time, AnimationBinder& binder, WrapMode wrapMode) const;

 private:
  std::string name_;
  std::vector<ClipCurve> curves_;
  std::vector<ClipEvent> events_;
  WrapMode wrapMode_ = WrapMode::Once;
  float length_ = 0.0f;
};

}  // namespace somnia
