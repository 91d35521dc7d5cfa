#include "platform/render/shaders.h"

namespace somnia {

namespace {
constexpr int kOpaque = 2000, kCutout = 2450, kTransparent = 3000;
const Color kWhite = Color::white();
}  // namespace

const std::vector<ShaderInfo>& allShaders() {
  static const std::vector<ShaderInfo> shaders = {
      {"standard", kOpaque,
       {{"_Color", kWhite}, {"_EmissionColor", Color::black()}},
       {{"_Glossiness", 0.5f}, {"_Metallic", 0.0f}, {"_Cutoff", 0.5f}},
       {"_MainTex", "_EmissionMap"}},
      {"unlit", kOpaque, {{"_Color", kWhite}}, {}, {"_MainTex"}},
      {"transparent", kTransparent, {{"_Color", kWhite}, {"_EmissionColor", Color::black()}}, {{"_Glossiness", 0.5f}},
       {"_MainTex"}},
      {"cutout", kCutout, {{"_Color", kWhite}}, {{"_Cutoff", 0.5f}}, {"_MainTex"}},
      {"sprite", kTransparent, {{"_Color", kWhite}}, {}, {"_MainTex"}},
      {"text", kTransparent, {{"_Color", kWhite}}, {}, {"_MainTex"}},
      // The gaze ring drawn at the gaze hit: z of each vertex picks the inner (0) or outer (1) diameter.
      {"ring reticle", kTransparent + 10,
       {{"_Color", kWhite}},
       {{"_InnerDiameter", 0.0f}, {"_OuterDiameter", 0.0f}, {"_DistanceInMeters", 2.0f}},
       {}},
      // A texture revealed around its centre: pixels whose angle share is above _Cutoff are cut away.
      {"radial fill", kTransparent, {{"_Color", kWhite}}, {{"_Cutoff", 0.5f}}, {"_MainTex"}},
  };
  return shaders;
}

const ShaderInfo* findShader(std::string_view name) {
  for (auto& s : allShaders())
    if (s.name == name) return &s;
  return nullptr;
}

std::string knownShaderNames() {
  std::string out;
  for (auto& s : allShaders()) out += (out.empty() ? "" : ", ") + s.name;
  return out;
}

}  // namespace somnia
