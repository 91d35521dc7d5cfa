#pragma once
// A cardboard-style viewer: how far apart the eyes see, and the lenses the stereo view is pre-distorted for.
// Read from a YAML file (content/viewers/*.yaml):
//
//   name: Cardboard
//   eyeSeparation: 0.064       # metres between the two eye views
//   interLensDistance: 0.064   # metres between the lens centres
//   screenToLens: 0.042        # metres from the screen to the lenses
//   k1: 0.34                   # barrel distortion: r' = r (1 + k1 r^2 + k2 r^4), r in tangent units
//   k2: 0.55
//   screenSize: [0.110, 0.062] # metres, used when the display does not report its size
//
// Every key is optional; missing ones keep the defaults below.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/core/math.h"

namespace somnia {

class ViewerProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ViewerProfile {
  std::string name = "Cardboard";
  float eyeSeparation = 0.064f;
  float interLensDistance = 0.064f;
  float screenToLens = 0.042f;
  float k1 = 0.34f, k2 = 0.55f;
  Vec2 screenSize{0.110f, 0.062f};

  // Throws ViewerProfileError "file:line:column: what" for an unreadable file, unknown keys or bad values.
  static ViewerProfile load(const std::filesystem::path& file);
  static ViewerProfile parse(const std::string& text, const std::string& fileName);
};

}  // namespace somnia
