#pragma once
// The programs that draw surfaces: one per family of the material shaders (see platform/render/shaders.h).
#include <array>
#include <string_view>

#include "platform/render/gl/gl_objects.h"

namespace somnia::gl {

enum class SurfaceKind { Lit, Unlit, Text, RadialFill, Ring };
constexpr int kMaxPixelLights = 8;
constexpr int kMaxVertexLights = 4;

// How a material shader is drawn.
struct SurfaceStyle {
  SurfaceKind kind = SurfaceKind::Lit;
  bool blend = false;     // alpha blending, no depth writes, drawn back to front
  bool alphaTest = false; // pixels under _Cutoff are dropped
  bool twoSided = false;
  bool overlay = false;   // drawn over everything (no depth test)
};
SurfaceStyle styleOf(std::string_view shader);

// Uniform locations of one program, looked up once.
struct SurfaceProgram {
  Program program;
  GLint model, view, projection, normalMatrix, color, emission, mainTex, hasMainTex, mainST, cutoff, alphaTest,
      lightmap, hasLightmap, lightmapST, ambient, fogColor, fogDensity, vertexColors;
  GLint pixelLightCount, pixelLightPos, pixelLightDir, pixelLightColor, pixelLightParams;
  GLint vertexLightCount, vertexLightPos, vertexLightColor;
  GLint glossiness, ringInner, ringOuter, ringDistance;
};

class SurfacePrograms {
 public:
  SurfacePrograms();  // compiles every kind; throws GlError
  SurfaceProgram& get(SurfaceKind k) { return programs_[static_cast<size_t>(k)]; }

 private:
  std::array<SurfaceProgram, 5> programs_;
};

}  // namespace somnia::gl
