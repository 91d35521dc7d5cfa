#pragma once
// A material: the name of the shader the window draws it with, and named property values (colours, floats,
// textures) plus a render queue. Materials are shared by default; a renderer copies one on first access to
// its own material (see renderer.h).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/math.h"

namespace somnia {

class Texture2D;

class Material {
 public:
  static constexpr const char* kAssetKind = "material";

  // A material of the "standard" shader, with that shader's property defaults.
  Material();
  // A material of `shader` with its defaults; an unknown shader name throws std::invalid_argument.
  explicit Material(std::string_view shader);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  const std::string& shader() const { return shader_; }
  // Changes the shader: properties the new shader declares and this material lacks take its defaults;
  // values already set stay. An unknown name throws std::invalid_argument.
  void setShader(std::string_view shader);

  // Colour properties. "_Color" is the main colour, "_EmissionColor" the emission.
  void setColor(std::string_view property, Color value);
  // A property never set nor declared by the shader reads (0, 0, 0, 0).
  Color getColor(std::string_view property) const;
  Color color() const { return getColor("_Color"); }
  void setColor(Color value) { setColor("_Color", value); }

  // Float properties ("_Cutoff", "_Glossiness", "_InnerDiameter", ...). Missing ones read 0.
  void setFloat(std::string_view property, float value);
  float getFloat(std::string_view property) const;

  // Texture properties ("_MainTex"); an empty handle clears the texture but keeps the property.
  void setTexture(std::string_view property, Asset<Texture2D> texture);
  const Asset<Texture2D>& getTexture(std::string_view property) const;  // empty when missing
  const Asset<Texture2D>& mainTexture() const { return getTexture("_MainTex"); }
  // Scale (xy) and offset (zw) of a texture property in texture coordinates; (1, 1, 0, 0) by default.
  void setTextureScaleOffset(std::string_view property, Vec4 scaleOffset);
  Vec4 getTextureScaleOffset(std::string_view property) const;

  // True when the shader declares the property or a value of any kind has been set on it.
  bool hasProperty(std::string_view property) const;

  // Drawing order: 2000 opaque, 2450 cut-out, 3000 transparent. -1 means "the shader's queue".
  int renderQueue() const;
  void setRenderQueue(int queue) { renderQueue_ = queue; ++version_; }

  // Grows by one with every change, so that a drawer can tell when to refresh what it keeps of the material.
  unsigned long version() const { return version_; }

  struct ColorProperty { std::string name; Color value; };
  struct FloatProperty { std::string name; float value; };
  struct TextureProperty { std::string name; Asset<Texture2D> texture; Vec4 scaleOffset{1, 1, 0, 0}; };
  const std::vector<ColorProperty>& colors() const { return colors_; }
  const std::vector<FloatProperty>& floats() const { return floats_; }
  const std::vector<TextureProperty>& textures() const { return textures_; }

 private:
  std::string name_;
  std::string shader_;
  std::vector<ColorProperty> colors_;
  std::vector<FloatProperty> floats_;
  std::vector<TextureProperty> textures_;
  int renderQueue_ = -1;
  unsigned long version_ = 0;
};

}  // namespace somnia
