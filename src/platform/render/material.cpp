/*
 * Keeps a material's values in one list per kind and finds them by a linear search on the name.
 * Setters overwrite the entry or append one, then raise the version even if the value is
 * unchanged; getters add nothing and fall back to a neutral value. Choosing a shader fills the
 * lists with the defaults it declares.
 */
#include "platform/render/material.h"

#include <algorithm>
#include <stdexcept>

#include "platform/render/shaders.h"

namespace somnia {

namespace {
// Null when no entry has the name. The pointer may dangle once the list grows, so callers use it
// at once.
template <class V>
auto* findIn(V& list, std::string_view name) {
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.name == name; });
  return it == list.end() ? nullptr : &*it;
}
// getTexture returns a reference, so a missing property needs an object that outlives the call.
const Asset<Texture2D> kNoTexture;
}  // namespace

Material::Material() : Material("standard") {}

Material::Material(std::string_view shader) { setShader(shader); }

void Material::setShader(std::string_view shader) {
  const ShaderInfo* info = findShader(shader);
  // Checked before any member changes, so an unknown name leaves an existing material as it was.
  if (!info) throw std::invalid_argument("unknown shader \"" + std::string(shader) + "\" (known: " + knownShaderNames() + ")");
  shader_ = info->name;
  // Entries from the previous shader are not removed, so hasProperty still finds them after a
  // switch.
  for (auto& c : info->colors)
    if (!findIn(colors_, c.name)) colors_.push_back({c.name, c.value});
  for (auto& f : info->floats)
    if (!findIn(floats_, f.name)) floats_.push_back({f.name, f.value});
  for (auto& t : info->textures)
    if (!findIn(textures_, t)) textures_.push_back({t, {}, {1, 1, 0, 0}});
  ++version_;
}

void Material::setColor(std::string_view property, Color value) {
  if (auto* p = findIn(colors_, property)) p->value = value;
  else colors_.push_back({std::string(property), value});
  ++version_;
}

Color Material::getColor(std::string_view property) const {
  auto* p = findIn(colors_, property);
  return p ? p->value : Color::clear();
}

void Material::setFloat(std::string_view property, float value) {
  if (auto* p = findIn(floats_, property)) p->value = value;
  else floats_.push_back({std::string(property), value});
  ++version_;
}

float Material::getFloat(std::string_view property) const {
  auto* p = findIn(floats_, property);
  return p ? p->value : 0.0f;
}

void Material::setTexture(std::string_view property, Asset<Texture2D> texture) {
  if (auto* p = findIn(textures_, property)) p->texture = std::move(texture);
  else textures_.push_back({std::string(property), std::move(texture), {1, 1, 0, 0}});
  ++version_;
}

const Asset<Texture2D>& Material::getTexture(std::string_view property) const {
  auto* p = findIn(textures_, property);
  return p ? p->texture : kNoTexture;
}

void Material::setTextureScaleOffset(std::string_view property, Vec4 scaleOffset) {
  // The scale may be set before the texture: the new entry starts empty, and a later setTexture
  // leaves its scale alone.
  if (auto* p = findIn(textures_, property)) p->scaleOffset = scaleOffset;
  else textures_.push_back({std::string(property), {}, scaleOffset});
  ++version_;
}

Vec4 Material::getTextureScaleOffset(std::string_view property) const {
  auto* p = findIn(textures_, property);
  return p ? p->scaleOffset : Vec4{1, 1, 0, 0};
}

bool Material::hasProperty(std::string_view property) const {
  return findIn(colors_, property) || findIn(floats_, property) || findIn(textures_, property);
}

int Material::renderQueue() const {
  // Any negative value defers to the shader, looked up on each call so that the queue follows
  // setShader.
  if (renderQueue_ >= 0) return renderQueue_;
  const ShaderInfo* info = findShader(shader_);
  return info ? info->renderQueue : 2000;
}

}  // namespace somnia
