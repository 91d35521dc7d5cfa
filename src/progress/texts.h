#pragma once
// The texts of the scoreboards and counters: the form numbers are printed in, and the 3D text they are shown on.
#include <charconv>
#include <string>

namespace somnia {

class GameObject;
class TextMesh;

// The 3D text on an object; raises the engine's failure when the object has none.
TextMesh& textMeshOn(const GameObject& object);

// A float as the game prints it by default: the shortest text that reads back as the same float, whole
// numbers without a decimal point ("59", "2.5", "-0.02").
inline std::string floatText(float value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

}  // namespace somnia
