#pragma once
// The shaders the window knows how to draw, with the properties each declares and their defaults.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace somnia {

struct ShaderInfo {
  struct ColorDefault { std::string name; Color value; };
  struct FloatDefault { std::string name; float value; };
  std::string name;
  int renderQueue = 2000;
  std::vector<ColorDefault> colors;
  std::vector<FloatDefault> floats;
  std::vector<std::string> textures;
};

const ShaderInfo* findShader(std::string_view name);
std::string knownShaderNames();  // "standard, unlit, ..." for error texts
const std::vector<ShaderInfo>& allShaders();

}  // namespace somnia
