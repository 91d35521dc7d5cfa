/*
 * Holds the table of filter types with their parameter defaults and builds each filter component
 * from one row of it. A component copies the defaults into its own arrays; access by name and the
 * fields registered through describe both end at a position in the row's parameter list, so either
 * route changes the same value. The shader programs pair their uniforms with the same positions.
 */
#include "platform/render/camera_filter.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace somnia {

namespace {

CameraFilterParameter f(const char* name, float v) { return {name, false, v, {}}; }
CameraFilterParameter c(const char* name, Color v) { return {name, true, 0, v}; }

// Built on the first call and kept until the program ends. Filters keep a pointer to their row and
// cameraFilterKinds hands out a view of this vector, so adding or moving rows later would leave
// both dangling.
const std::vector<CameraFilterKind>& table() {
  static const std::vector<CameraFilterKind> kinds = {
      {"HorrorFilter", {f("intensity", 1), f("grain", 0.35f), f("vignette", 0.6f), f("flicker", 0.2f), f("speed", 1), c("tint", {0.78f, 0.9f, 0.78f, 1})}},
      {"ComicsFilter", {f("intensity", 1), f("edgeThreshold", 0.2f), f("lineWidth", 1), f("colorLevels", 4), c("inkColor", Color::black())}},
      {"BloodFilter", {f("intensity", 1), f("coverage", 0.5f), f("dripSpeed", 0.3f), c("bloodColor", {0.55f, 0, 0, 1})}},
      {"BloodVisionFilter", {f("intensity", 1), f("pulseSpeed", 1.2f), f("vignette", 0.8f), c("tint", {0.8f, 0.05f, 0.05f, 1})}},
      {"Distortion3DFilter", {f("intensity", 0.5f), f("speed", 1), f("waveScale", 4)}},
      {"OldMovieFilter", {f("intensity", 1), f("grain", 0.5f), f("scratches", 0.4f), f("flicker", 0.3f), f("speed", 1), c("sepia", {0.9f, 0.75f, 0.55f, 1})}},
      {"FlagDistortionFilter", {f("intensity", 0.5f), f("speed", 1), f("waves", 4)}},
      {"AuraFilter", {f("intensity", 1), f("spread", 0.015f), f("speed", 1), c("auraColor", {1, 0.9f, 0.6f, 1})}},
      {"VHSRewindFilter", {f("intensity", 1), f("speed", 2), f("stripeCount", 12), f("noise", 0.5f), c("tint", {0.9f, 0.9f, 1, 1})}},
      {"VHSFilter", {f("intensity", 1), f("noise", 0.4f), f("scanlines", 0.5f), f("colorBleed", 0.3f), f("jitter", 0.2f)}},
      {"ShieldFilter", {f("intensity", 1), f("speed", 1), f("distortion", 0.2f), c("shieldColor", {0.3f, 0.8f, 1, 0.5f})}},
  };
  return kinds;
}

}  // namespace

// Both arrays get a slot for every parameter, so one index serves either. ShieldFilter's
// shieldColor has index 3: its value sits in colors[3], while floats[3] stays 0 and unused.
CameraFilter::CameraFilter(const CameraFilterKind& kind) : kind_(&kind) {
  floats.resize(kind.parameters.size(), 0.0f);
  colors.resize(kind.parameters.size(), Color::clear());
  for (size_t i = 0; i < kind.parameters.size(); ++i) {
    floats[i] = kind.parameters[i].value;
    colors[i] = kind.parameters[i].color;
  }
}

const std::string& CameraFilter::filterName() const { return type().name; }

// Name and type must both match: getFloat("tint") on a HorrorFilter throws although the name
// exists, and the message then lists only the float parameters.
size_t CameraFilter::index(std::string_view name, bool color) const {
  for (size_t i = 0; i < kind_->parameters.size(); ++i)
    if (kind_->parameters[i].name == name && kind_->parameters[i].isColor == color) return i;
  std::string names;
  for (auto& p : kind_->parameters)
    if (p.isColor == color) names += (names.empty() ? "" : ", ") + std::string(p.name);
  throw EngineFailure(std::string(kind_->type) + " has no " + (color ? "colour" : "float") + " parameter \"" +
                      std::string(name) + "\" (it has " + (names.empty() ? "none" : names) + ")");
}

float CameraFilter::getFloat(std::string_view name) const { return floats[index(name, false)]; }
void CameraFilter::setFloat(std::string_view name, float v) { floats[index(name, false)] = v; }
Color CameraFilter::getColor(std::string_view name) const { return colors[index(name, true)]; }
void CameraFilter::setColor(std::string_view name, Color v) { colors[index(name, true)] = v; }

std::span<const CameraFilterKind> cameraFilterKinds() { return table(); }

void CameraFilter::describe(TypeBuilder<CameraFilter>& t, const CameraFilterKind& kind) {
  // The accessors copy i, so they stay usable after the loop, and return references, so a write
  // goes straight into the arrays. An index fits only a component built from the same kind.
  for (size_t i = 0; i < kind.parameters.size(); ++i) {
    if (kind.parameters[i].isColor)
      t.field(kind.parameters[i].name, [i](CameraFilter& f) -> Color& { return f.colors[i]; });
    else
      t.field(kind.parameters[i].name, [i](CameraFilter& f) -> float& { return f.floats[i]; });
  }
}

// The cast gives null for a component of another class, so a type name outside the family never
// yields a wrongly typed pointer.
CameraFilter* findCameraFilter(const GameObject& object, std::string_view typeName) {
  return dynamic_cast<CameraFilter*>(object.getComponent(typeName));
}

}  // namespace somnia
