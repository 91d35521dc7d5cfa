// Material files: a shader and property values (see docs/engine/render.md).
#include <stdexcept>

#include "platform/render/asset_file.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/render/texture_cache.h"

namespace somnia {

namespace {

// Applies the file in order: shader first, since the Material is built from it, then name, queue
// and the property sections. Problems go to fail() with the YAML node and key concerned, and the
// code after each call counts on it not returning.
std::shared_ptr<Material> loadMaterialFile(const std::filesystem::path& file) {
  using namespace asset_file;
  YAML::Node root = load(file, file_kinds::kMaterial);
  checkKeys(file, root, {"name", "shader", "renderQueue", "colors", "floats", "textures"});
  if (!root["shader"]) fail(file, root, "", "a material file names its shader");
  std::shared_ptr<Material> m;
  try {
    m = std::make_shared<Material>(readText(file, root["shader"], "shader"));
  } catch (const std::invalid_argument& e) {
    fail(file, root["shader"], "shader", e.what());
  }
  m->setName(root["name"] ? readText(file, root["name"], "name") : file.stem().string());
  if (root["renderQueue"]) {
    int q = readInt(file, root["renderQueue"], "renderQueue");
    if (q < 0 || q > 5000) fail(file, root["renderQueue"], "renderQueue", "must be 0 to 5000, got " + std::to_string(q));
    m->setRenderQueue(q);
  }
  // Runs one map of properties through each(), which gets the name, the value and a key for
  // messages such as "floats._Cutoff". A section that is missing or left empty is skipped.
  auto section = [&](const char* key, auto each) {
    YAML::Node n = root[key];
    if (!n || n.IsNull()) return;
    if (!n.IsMap()) fail(file, n, key, "expected a map of property names to values");
    for (auto it = n.begin(); it != n.end(); ++it) {
      if (!it->first.IsScalar()) fail(file, it->first, key, "property names are plain texts");
      std::string property = it->first.Scalar();
      each(property, it->second, std::string(key) + "." + property);
    }
  };
  section("colors", [&](const std::string& p, const YAML::Node& v, const std::string& k) { m->setColor(p, readColor(file, v, k)); });
  section("floats", [&](const std::string& p, const YAML::Node& v, const std::string& k) { m->setFloat(p, readFloat(file, v, k)); });
  section("textures", [&](const std::string& p, const YAML::Node& v, const std::string& k) {
    // x and y hold the scale, z and w the offset. A plain path, or a map that gives neither, keeps
    // these defaults; a scale of 2 by 3 alone gives (2, 3, 0, 0).
    Vec4 scaleOffset{1, 1, 0, 0};
    if (v.IsMap()) {
      checkKeys(file, v, {"file", "scale", "offset"});
      if (!v["file"]) fail(file, v, k, "a texture entry names its file");
      if (v["scale"]) {
        Vec2 s = readVec2(file, v["scale"], k + ".scale");
        scaleOffset.x = s.x, scaleOffset.y = s.y;
      }
      if (v["offset"]) {
        Vec2 o = readVec2(file, v["offset"], k + ".offset");
        scaleOffset.z = o.x, scaleOffset.w = o.y;
      }
    }
    const YAML::Node path = v.IsMap() ? v["file"] : v;
    // An explicit null sets an empty texture, and the scale and offset are still stored below.
    if (path.IsNull()) {
      m->setTexture(p, {});
    } else {
      std::filesystem::path resolved = readPath(file, path, k);
      try {
        // lexically_relative() compares path text without touching the disk, so the material's
        // folder is made canonical first. Seen from /c/materials, /c/textures/a.png is recorded as
        // "../textures/a.png".
        m->setTexture(p, Asset<Texture2D>(loadTextureShared(resolved), resolved.lexically_relative(std::filesystem::weakly_canonical(file.parent_path())).generic_string()));
      } catch (const AssetError& e) {
        fail(file, path, k, e.what());
      }
    }
    m->setTextureScaleOffset(p, scaleOffset);
  });
  return m;
}

}  // namespace

// Called by the area's register function.
void registerMaterialLoader() {
  AssetLibrary::registerLoader<Material>(loadMaterialFile);
}

}  // namespace somnia
