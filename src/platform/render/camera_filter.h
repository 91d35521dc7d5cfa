#pragma once
// Full-screen image filters on a camera object: a family of components sharing one class, each type with
// its own look parameters (floats and colours). The game switches them on and off; the window applies the
// enabled ones after the camera's image is drawn, in their order on the object.
//
//   Type name              Parameters (default)
//   HorrorFilter           intensity 1, grain 0.35, vignette 0.6, flicker 0.2, speed 1, tint (0.78, 0.9, 0.78)
//   ComicsFilter           intensity 1, edgeThreshold 0.2, lineWidth 1, colorLevels 4, inkColor black
//   BloodFilter            intensity 1, coverage 0.5, dripSpeed 0.3, bloodColor (0.55, 0, 0)
//   BloodVisionFilter      intensity 1, pulseSpeed 1.2, vignette 0.8, tint (0.8, 0.05, 0.05)
//   Distortion3DFilter     intensity 0.5, speed 1, waveScale 4
//   OldMovieFilter         intensity 1, grain 0.5, scratches 0.4, flicker 0.3, speed 1, sepia (0.9, 0.75, 0.55)
//   FlagDistortionFilter   intensity 0.5, speed 1, waves 4
//   AuraFilter             intensity 1, spread 0.015, speed 1, auraColor (1, 0.9, 0.6)
//   VHSRewindFilter        intensity 1, speed 2, stripeCount 12, noise 0.5, tint (0.9, 0.9, 1)
//   VHSFilter              intensity 1, noise 0.4, scanlines 0.5, colorBleed 0.3, jitter 0.2
//   ShieldFilter           intensity 1, speed 1, distortion 0.2, shieldColor (0.3, 0.8, 1, 0.5)
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace somnia {

template <class T>
class TypeBuilder;

class GameObject;

struct CameraFilterParameter {
  const char* name;
  bool isColor;
  float value;  // floats
  Color color;  // colours
};

// One member of the family: its type name and its parameters with their defaults.
struct CameraFilterKind {
  const char* type;
  std::vector<CameraFilterParameter> parameters;
};

class CameraFilter : public Component {
 public:
  explicit CameraFilter(const CameraFilterKind& kind);
  // Each member's own parameters: one field per parameter, in the shared value storage.
  static void describe(TypeBuilder<CameraFilter>& t, const CameraFilterKind& kind);

  const CameraFilterKind& kind() const { return *kind_; }
  const std::string& filterName() const;  // the type name, e.g. "BloodFilter"

  // Parameters by name; an unknown name raises EngineFailure naming the filter's parameters.
  float getFloat(std::string_view name) const;
  void setFloat(std::string_view name, float v);
  Color getColor(std::string_view name) const;
  void setColor(std::string_view name, Color c);
  // Value storage by parameter index, in the kind's order (floats keep the colour slots unused).
  std::vector<float> floats;
  std::vector<Color> colors;

 private:
  size_t index(std::string_view name, bool color) const;
  const CameraFilterKind* kind_;
};

// Every member of the family, in the table's order.
std::span<const CameraFilterKind> cameraFilterKinds();
// The first filter of the given type name on the object, or null.
CameraFilter* findCameraFilter(const GameObject& object, std::string_view typeName);

}  // namespace somnia
