/*
 * Maps material shader names to drawing styles and compiles the GL programs that draw them. All
 * programs share one vertex and one fragment source; build() puts the version line and at most one
 * define in front, so the kinds differ only in their #ifdef parts. Uniform locations are looked up
 * once after linking and kept beside the program. SurfacePrograms builds every kind up front and
 * stores each at the index of its enum value.
 */
#include "platform/render/gl/surface_shaders.h"

#include <string>

namespace somnia::gl {

// Names must match exactly, and a name not listed here is drawn as opaque lit. The values follow
// the field order kind, blend, alphaTest, twoSided, overlay, so "ring reticle" is blended, not
// alpha tested, two-sided and drawn on top.
SurfaceStyle styleOf(std::string_view shader) {
  if (shader == "unlit") return {SurfaceKind::Unlit};
  if (shader == "transparent") return {SurfaceKind::Lit, true};
  if (shader == "cutout") return {SurfaceKind::Lit, false, true};
  if (shader == "sprite") return {SurfaceKind::Unlit, true, false, true};
  if (shader == "text") return {SurfaceKind::Unlit, true, false, true};
  if (shader == "radial fill") return {SurfaceKind::RadialFill, true, false, true};
  if (shader == "ring reticle") return {SurfaceKind::Ring, true, false, true, true};
  return {SurfaceKind::Lit};
}

namespace {

// There is no #version here because it must come before everything else, and build() adds it. The
// ring sizes are diameters, so a vertex at (1, 0, 1) with uRingOuter 2 lies at x = 1. Point lights
// fade by (1 - d² / range²)²: at half the range that is 0.75² = 0.5625. The 1e-5 avoids dividing
// by zero when a light sits on the vertex. vDepth is the z in eye space; its sign does not matter,
// as the fog squares it.
const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel, uView, uProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uMainST, uLightmapST;
uniform int uVertexColors;
uniform float uRingInner, uRingOuter, uRingDistance;
uniform int uVertexLightCount;
uniform vec4 uVertexLightPos[4];    // xyz, w = 0 for a directional light (xyz: towards the light)
uniform vec4 uVertexLightColor[4];  // rgb * intensity, a = range
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec2 vLightmapUV;
out vec4 vColor;
out vec3 vVertexLight;
out float vDepth;
void main() {
#ifdef RING
  // z picks the edge: 0 inner, 1 outer; x, y give the direction on the unit circle.
  float diameter = aPosition.z < 0.5 ? uRingInner : uRingOuter;
  vec3 local = vec3(aPosition.xy * diameter * 0.5, uRingDistance);
#else
  vec3 local = aPosition;
#endif
  vec4 world = uModel * vec4(local, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(uNormalMatrix * aNormal);
  vUV = aUV * uMainST.xy + uMainST.zw;
  vLightmapUV = aUV * uLightmapST.xy + uLightmapST.zw;
  vColor = uVertexColors != 0 ? aColor : vec4(1.0);
  vec3 light = vec3(0.0);
  for (int i = 0; i < uVertexLightCount; ++i) {
    vec3 toLight = uVertexLightPos[i].w == 0.0 ? uVertexLightPos[i].xyz : uVertexLightPos[i].xyz - world.xyz;
    float d = length(toLight);
    float fade = uVertexLightPos[i].w == 0.0 ? 1.0 : clamp(1.0 - (d * d) / (uVertexLightColor[i].a * uVertexLightColor[i].a), 0.0, 1.0);
    light += uVertexLightColor[i].rgb * max(dot(vNormal, toLight / max(d, 1e-5)), 0.0) * fade * fade;
  }
  vVertexLight = light;
  vec4 eye = uView * world;
  vDepth = eye.z;
  gl_Position = uProjection * eye;
}
)";

// A radial cutoff of 0.75 keeps shares up to 0.25, the first quarter clockwise from the top.
// Directional pixel lights read uPixelLightDir, which points along the light, while the vertex
// stage wants the direction towards it. A spot with outer cosine 0.5 rises smoothly to full
// strength at 0.5 + 0.2 * 0.5 = 0.6. The highlight exponent runs from 2 at glossiness 0 to 2048 at
// 1. In the fog 1.442695 is 1 / ln 2, so f = e^-(density * depth)²: density 0.01 at depth 100
// keeps about 37 % of the surface colour.
const char* kFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec2 vLightmapUV;
in vec4 vColor;
in vec3 vVertexLight;
in float vDepth;
out vec4 outColor;
uniform vec4 uColor, uEmission;
uniform sampler2D uMainTex;
uniform int uHasMainTex;
uniform sampler2D uLightmap;
uniform int uHasLightmap;
uniform float uCutoff;
uniform int uAlphaTest;
uniform vec3 uAmbient;
uniform vec4 uFogColor;
uniform float uFogDensity;  // 0: no fog
uniform float uGlossiness;
uniform mat4 uView;
uniform int uPixelLightCount;
uniform vec4 uPixelLightPos[8];     // xyz, w: 0 directional, 1 point, 2 spot
uniform vec4 uPixelLightDir[8];     // the spot's direction; w: cosine of the half angle
uniform vec4 uPixelLightColor[8];   // rgb * intensity, a = range
const float PI = 3.14159265;
void main() {
  vec4 tex = uHasMainTex != 0 ? texture(uMainTex, vUV) : vec4(1.0);
#ifdef TEXT
  tex = vec4(1.0, 1.0, 1.0, tex.r);  // the glyph atlas keeps coverage in red
#endif
  vec4 base = uColor * tex * vColor;
#ifdef RADIAL
  // Shown where the clockwise share of the turn from the top is at most 1 - _Cutoff.
  vec2 d = vUV - vec2(0.5);
  float share = fract(atan(d.x, d.y) / (2.0 * PI) + 1.0);
  if (1.0 - share < uCutoff) discard;
#endif
  if (uAlphaTest != 0 && base.a < uCutoff) discard;
  vec3 color = base.rgb;
#ifdef LIT
  vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
  vec3 camera = -(transpose(mat3(uView)) * uView[3].xyz);
  vec3 toEye = normalize(camera - vWorld);
  vec3 diffuse = uAmbient + vVertexLight;
  if (uHasLightmap != 0) diffuse += texture(uLightmap, vLightmapUV).rgb;
  vec3 specular = vec3(0.0);
  float shininess = exp2(10.0 * uGlossiness + 1.0);
  for (int i = 0; i < uPixelLightCount; ++i) {
    vec3 toLight;
    float fade = 1.0;
    if (uPixelLightPos[i].w == 0.0) {
      toLight = -uPixelLightDir[i].xyz;
    } else {
      vec3 v = uPixelLightPos[i].xyz - vWorld;
      float dist = length(v);
      toLight = v / max(dist, 1e-5);
      float r = uPixelLightColor[i].a;
      fade = clamp(1.0 - (dist * dist) / (r * r), 0.0, 1.0);
      fade *= fade;
      if (uPixelLightPos[i].w == 2.0) {
        float c = dot(-toLight, uPixelLightDir[i].xyz);
        float outer = uPixelLightDir[i].w;
        fade *= smoothstep(outer, mix(outer, 1.0, 0.2), c);
      }
    }
    float lambert = max(dot(n, toLight), 0.0);
    diffuse += uPixelLightColor[i].rgb * lambert * fade;
    vec3 h = normalize(toLight + toEye);
    specular += uPixelLightColor[i].rgb * pow(max(dot(n, h), 0.0), shininess) * uGlossiness * 0.25 * fade * step(0.0, lambert);
  }
  color = color * diffuse + specular + uEmission.rgb;
#endif
  if (uFogDensity > 0.0) {
    float f = exp2(-(uFogDensity * vDepth) * (uFogDensity * vDepth) * 1.442695);
    color = mix(uFogColor.rgb, color, clamp(f, 0.0, 1.0));
  }
  outColor = vec4(color, base.a);
}
)";

// The light arrays in the sources have 8 and 4 elements, the same as kMaxPixelLights and
// kMaxVertexLights; the sizes are written out in the GLSL text, so a change has to be made in both
// places, and the light counts must stay within them.
SurfaceProgram build(SurfaceKind kind) {
  std::string defines = "#version 330 core\n";
  const char* name = "lit";
  // Unlit adds no define and so gets the plain path: base colour, alpha test and fog.
  switch (kind) {
    case SurfaceKind::Lit: defines += "#define LIT\n"; break;
    case SurfaceKind::Unlit: name = "unlit"; break;
    case SurfaceKind::Text: defines += "#define TEXT\n"; name = "text"; break;
    case SurfaceKind::RadialFill: defines += "#define RADIAL\n"; name = "radial fill"; break;
    case SurfaceKind::Ring: defines += "#define RING\n"; name = "ring reticle"; break;
  }
  SurfaceProgram p;
  p.program = Program(name, defines + kVertex, defines + kFragment);
  // Every name is asked for in every kind, though the linker drops uniforms a kind does not use,
  // such as the ring sizes outside Ring. GL gives -1 for those and ignores values set at -1.
  auto u = [&](const char* n) { return p.program.uniform(n); };
  p.model = u("uModel");
  p.view = u("uView");
  p.projection = u("uProjection");
  p.normalMatrix = u("uNormalMatrix");
  p.color = u("uColor");
  p.emission = u("uEmission");
  p.mainTex = u("uMainTex");
  p.hasMainTex = u("uHasMainTex");
  p.mainST = u("uMainST");
  p.cutoff = u("uCutoff");
  p.alphaTest = u("uAlphaTest");
  p.lightmap = u("uLightmap");
  p.hasLightmap = u("uHasLightmap");
  p.lightmapST = u("uLightmapST");
  p.ambient = u("uAmbient");
  p.fogColor = u("uFogColor");
  p.fogDensity = u("uFogDensity");
  p.vertexColors = u("uVertexColors");
  p.pixelLightCount = u("uPixelLightCount");
  p.pixelLightPos = u("uPixelLightPos");
  p.pixelLightDir = u("uPixelLightDir");
  p.pixelLightColor = u("uPixelLightColor");
  p.vertexLightCount = u("uVertexLightCount");
  p.vertexLightPos = u("uVertexLightPos");
  p.vertexLightColor = u("uVertexLightColor");
  p.glossiness = u("uGlossiness");
  p.ringInner = u("uRingInner");
  p.ringOuter = u("uRingOuter");
  p.ringDistance = u("uRingDistance");
  // glUniform1i writes to the program in use, so this has to come first. The texture units stay
  // stored in the program: the main texture is read from unit 0 and the lightmap from unit 1.
  p.program.use();
  glUniform1i(p.mainTex, 0);
  glUniform1i(p.lightmap, 1);
  return p;
}

}  // namespace

SurfacePrograms::SurfacePrograms() {
  // The bound 5 is the number of SurfaceKind values and the size of programs_. A new kind needs
  // both raised and a case in build(), or get() would index past the end.
  for (int k = 0; k < 5; ++k) programs_[static_cast<size_t>(k)] = build(static_cast<SurfaceKind>(k));
}

}  // namespace somnia::gl
