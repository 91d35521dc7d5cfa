/*
 * Turns a glTF file into a Model, going from glTF's right-handed space to a left-handed one by
 * negating x. loadModelFile() lets tinygltf parse the file, with ModelFiles answering its file
 * requests. Materials are built first, so that primitives can refer to them by glTF index.
 * ModelReader then copies the accessors of each triangle primitive, which are joined into one set
 * of arrays per mesh, with one sub-mesh per primitive. Accessor data that ModelReader can't use
 * ends the load with an AssetError naming the file.
 */
#include "platform/render/model.h"

#include <cstring>
#include <tiny_gltf.h>

#include "platform/core/content_files.h"
#include "platform/render/texture.h"

namespace somnia {

// Compares whole names, case included. With duplicate names the first mesh wins; null means that
// none matched.
std::shared_ptr<Mesh> Model::findMesh(std::string_view name) const {
  for (auto& m : meshes)
    if (m->name() == name) return m;
  return nullptr;
}

namespace {

// Copies accessor data out of the parsed buffers into plain vectors, checking the chain on the
// way: accessor, view, buffer, then byte range. It holds only references, so the path and the glTF
// model must outlive it.
class ModelReader {
 public:
  ModelReader(const std::filesystem::path& file, const tinygltf::Model& gltf) : file_(file), gltf_(gltf) {}

  [[noreturn]] void fail(const std::string& what) const { throw AssetError(file_.string() + ": " + what); }

  // Reads an accessor as floats, `components` per element; normalised integers become 0..1.
  std::vector<float> floats(int accessorIndex, int components, const char* what) const {
    const tinygltf::Accessor& a = accessor(accessorIndex, what);
    int have = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (have != components) fail(std::string(what) + " has " + std::to_string(have) + " components, expected " + std::to_string(components));
    std::vector<float> out(a.count * static_cast<size_t>(components));
    forEachElement(a, what, [&](const unsigned char* p, size_t i) {
      for (int c = 0; c < components; ++c) out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = component(a, p, c, what);
    });
    return out;
  }

  std::vector<int> indices(int accessorIndex, size_t vertexCount) const {
    const tinygltf::Accessor& a = accessor(accessorIndex, "indices");
    std::vector<int> out(a.count);
    forEachElement(a, "indices", [&](const unsigned char* p, size_t i) {
      uint32_t v = 0;
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = *p; break;
        // memcpy, because the bytes need not be aligned for the wider type.
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t s; std::memcpy(&s, p, 2); v = s; break; }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&v, p, 4); break;
        default: fail("indices have an unsupported component type " + std::to_string(a.componentType));
      }
      // Indices are relative to their own primitive, so they are checked against its vertex count
      // here, before loadModelFile() adds the offset of earlier primitives.
      if (v >= vertexCount) fail("index " + std::to_string(v) + " is outside the " + std::to_string(vertexCount) + " vertices");
      out[i] = static_cast<int>(v);
    });
    return out;
  }

 private:
  const tinygltf::Accessor& accessor(int index, const char* what) const {
    if (index < 0 || static_cast<size_t>(index) >= gltf_.accessors.size()) fail(std::string(what) + " names a missing accessor");
    const tinygltf::Accessor& a = gltf_.accessors[static_cast<size_t>(index)];
    // A sparse accessor replaces some elements of its base data, which forEachElement() doesn't
    // do.
    if (a.sparse.isSparse) fail(std::string(what) + ": sparse accessors are not supported");
    return a;
  }

  template <class F>
  void forEachElement(const tinygltf::Accessor& a, const char* what, F each) const {
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= gltf_.bufferViews.size()) fail(std::string(what) + " has no buffer view");
    const tinygltf::BufferView& view = gltf_.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= gltf_.buffers.size()) fail(std::string(what) + " names a missing buffer");
    const tinygltf::Buffer& buffer = gltf_.buffers[static_cast<size_t>(view.buffer)];
    int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType)) *
               tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (size <= 0) fail(std::string(what) + " has an unknown element type");
    // For a view that gives no stride, this is the packed element size; tinygltf returns -1 for a
    // stride that doesn't suit the component type.
    int stride = a.ByteStride(view);
    if (stride <= 0) fail(std::string(what) + " has a bad byte stride");
    size_t start = view.byteOffset + a.byteOffset;
    // With a count of 0 there is nothing to read, and count - 1 would wrap round.
    if (a.count > 0) {
      // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at
      // stride 16 end 2 * 16 + 12 = 44 bytes after start.
      size_t end = start + (a.count - 1) * static_cast<size_t>(stride) + static_cast<size_t>(size);
      if (end > view.byteOffset + view.byteLength || end > buffer.data.size())
        fail(std::string(what) + " reaches past the end of its buffer");
    }
    for (size_t i = 0; i < a.count; ++i) each(buffer.data.data() + start + i * static_cast<size_t>(stride), i);
  }

  // Normalised integers are divided by the largest value of their type: byte 51 becomes 0.2, but
  // stays 51 without the flag. Signed types end in the default case and fail.
  float component(const tinygltf::Accessor& a, const unsigned char* p, int c, const char* what) const {
    switch (a.componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: { float f; std::memcpy(&f, p + 4 * c, 4); return f; }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: { float v = p[c]; return a.normalized ? v / 255.0f : v; }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t s; std::memcpy(&s, p + 2 * c, 2);
        return a.normalized ? s / 65535.0f : static_cast<float>(s);
      }
      default: fail(std::string(what) + " has an unsupported component type " + std::to_string(a.componentType));
    }
  }

  const std::filesystem::path& file_;
  const tinygltf::Model& gltf_;
};

// Returns null when the index leads to no texture or no image, and materialOf() then leaves the
// material's texture alone. An image that is there but undecoded or too short throws instead.
std::shared_ptr<Texture2D> textureOf(const tinygltf::Model& gltf, int textureIndex, const std::filesystem::path& file) {
  if (textureIndex < 0 || static_cast<size_t>(textureIndex) >= gltf.textures.size()) return nullptr;
  int source = gltf.textures[static_cast<size_t>(textureIndex)].source;
  if (source < 0 || static_cast<size_t>(source) >= gltf.images.size()) return nullptr;
  const tinygltf::Image& img = gltf.images[static_cast<size_t>(source)];
  if (img.width <= 0 || img.height <= 0 || img.component < 1 || img.component > 4 || (img.bits != 8 && img.bits != 16))
    throw AssetError(file.string() + ": image " + std::to_string(source) + " could not be decoded");
  const size_t w = static_cast<size_t>(img.width), h = static_cast<size_t>(img.height);
  const size_t comp = static_cast<size_t>(img.component), bytes = static_cast<size_t>(img.bits / 8);
  if (img.image.size() < w * h * comp * bytes) throw AssetError(file.string() + ": image " + std::to_string(source) + " is truncated");
  std::vector<std::uint8_t> rgba(w * h * 4);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      // Rows are stored bottom up, so row 0 of a 4-row image is read from row 3. The flip of v in
      // loadModelFile() belongs with this: change both or neither.
      const unsigned char* src = img.image.data() + ((h - 1 - y) * w + x) * comp * bytes;  // top row first in the file
      auto channel = [&](size_t c) -> std::uint8_t { return bytes == 2 ? src[c * 2 + 1] : src[c]; };  // 16 bits: high byte
      std::uint8_t* dst = &rgba[(y * w + x) * 4];
      // Images with one or two channels are grey, the second channel being alpha: (120, 64)
      // becomes (120, 120, 120, 64). Alpha is 255 where the image has none.
      std::uint8_t grey = channel(0);
      dst[0] = grey;
      dst[1] = comp >= 3 ? channel(1) : grey;
      dst[2] = comp >= 3 ? channel(2) : grey;
      dst[3] = comp == 4 ? channel(3) : comp == 2 ? channel(1) : 255;
    }
  auto t = std::make_shared<Texture2D>(img.width, img.height, std::move(rgba));
  t->setName(img.name.empty() ? file.stem().string() + "_" + std::to_string(source) : img.name);
  return t;
}

std::shared_ptr<Material> materialOf(const tinygltf::Model& gltf, const tinygltf::Material& gm, const std::filesystem::path& file) {
  const char* shader = gm.alphaMode == "BLEND" ? "transparent" : gm.alphaMode == "MASK" ? "cutout" : "standard";
  auto m = std::make_shared<Material>(shader);
  m->setName(gm.name);
  const auto& pbr = gm.pbrMetallicRoughness;
  if (pbr.baseColorFactor.size() == 4)
    m->setColor("_Color", Color(static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                                static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3])));
  if (auto t = textureOf(gltf, pbr.baseColorTexture.index, file)) m->setTexture("_MainTex", Asset<Texture2D>(t, {}));
  if (gm.emissiveFactor.size() == 3)
    m->setColor("_EmissionColor", Color(static_cast<float>(gm.emissiveFactor[0]), static_cast<float>(gm.emissiveFactor[1]),
                                        static_cast<float>(gm.emissiveFactor[2]), 1.0f));
  if (gm.alphaMode == "MASK") m->setFloat("_Cutoff", static_cast<float>(gm.alphaCutoff));
  // These are set only where the chosen shader has the property. Roughness is turned round: 0.3
  // becomes a glossiness of 0.7.
  if (m->hasProperty("_Glossiness")) m->setFloat("_Glossiness", 1.0f - static_cast<float>(pbr.roughnessFactor));
  if (m->hasProperty("_Metallic")) m->setFloat("_Metallic", static_cast<float>(pbr.metallicFactor));
  return m;
}

}  // namespace

// Every file the model names (its buffers and images) is read through the content reader: inside the content
// folder (or, outside an asset load, the model's own folder), regular files only, within the model size limit.
struct ModelFiles {
  std::filesystem::path root;

  // The callbacks are static and get their ModelFiles back through self, the pointer registered in
  // loadModelFile().
  static bool exists(const std::string& path, void* self) {
    try {
      std::error_code error;
      return std::filesystem::is_regular_file(static_cast<ModelFiles*>(self)->confine(path), error);
    } catch (const ContentFileError&) {
      return true;  // reading it reports why it is refused
    }
  }
  static std::string expand(const std::string& path, void*) { return path; }  // no ~ or $VARIABLES
  static bool read(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* self) {
    // A refused file becomes error text instead of an exception passing through tinygltf; if the
    // load fails, loadModelFile() puts the collected text into its AssetError.
    try {
      std::string bytes = readContentFile(static_cast<ModelFiles*>(self)->confine(path), file_kinds::kModel);
      out->assign(bytes.begin(), bytes.end());
      return true;
    } catch (const ContentFileError& e) {
      if (error) *error += std::string(e.what()) + "\n";
      return false;
    }
  }
  static bool write(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
    if (error) *error += "models are never written\n";
    return false;
  }
  std::filesystem::path confine(const std::string& path) const { return confinedPath(root, path, path); }
};

std::shared_ptr<Model> loadModelFile(const std::filesystem::path& file) {
  tinygltf::TinyGLTF loader;
  // The path is made absolute first, as a bare file name such as chair.gltf has an empty parent
  // path.
  ModelFiles files{currentContentRoot().empty() ? std::filesystem::absolute(file).parent_path() : currentContentRoot()};
  // The loader keeps the address of files, so files has to live until loading is done. The model
  // file itself is read through these callbacks too.
  loader.SetFsCallbacks({&ModelFiles::exists, &ModelFiles::expand, &ModelFiles::read, &ModelFiles::write, &files});
  tinygltf::Model gltf;
  std::string error, warning;
  bool ok = file.extension() == ".glb" ? loader.LoadBinaryFromFile(&gltf, &error, &warning, file.string())
                                       : loader.LoadASCIIFromFile(&gltf, &error, &warning, file.string());
  if (!ok) throw AssetError(file.string() + ": not a readable glTF model (" + (error.empty() ? "unknown error" : error) + ")");
  auto model = std::make_shared<Model>();
  // One material per glTF material, in the same order, so that prim.material can index this list.
  for (auto& gm : gltf.materials) model->materials.push_back(materialOf(gltf, gm, file));

  ModelReader read(file, gltf);
  for (size_t mi = 0; mi < gltf.meshes.size(); ++mi) {
    const tinygltf::Mesh& gmesh = gltf.meshes[mi];
    std::vector<Vec3> vertices, normals;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    std::vector<std::vector<int>> parts;
    std::vector<std::shared_ptr<Material>> partMaterials;
    // Attributes belong to the whole mesh, so one primitive without normals turns them off for all
    // its primitives: the flag stays false and what was gathered so far is not used.
    bool allNormals = true, allUV = true, allColors = true;
    for (const tinygltf::Primitive& prim : gmesh.primitives) {
      if (prim.mode != TINYGLTF_MODE_TRIANGLES) continue;  // points and lines are not drawn
      auto pos = prim.attributes.find("POSITION");
      if (pos == prim.attributes.end()) throw AssetError(file.string() + ": mesh \"" + gmesh.name + "\" has a primitive without positions");
      const size_t base = vertices.size();
      std::vector<float> p = read.floats(pos->second, 3, "POSITION");
      const size_t count = p.size() / 3;
      // Negating x mirrors the shape into left-handed axes. The normals below are mirrored the
      // same way, or lighting would not match the surface.
      for (size_t i = 0; i < count; ++i) vertices.emplace_back(-p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
      if (auto n = prim.attributes.find("NORMAL"); n != prim.attributes.end() && allNormals) {
        std::vector<float> f = read.floats(n->second, 3, "NORMAL");
        for (size_t i = 0; i + 2 < f.size(); i += 3) normals.emplace_back(-f[i], f[i + 1], f[i + 2]);
      } else {
        allNormals = false;
      }
      if (auto t = prim.attributes.find("TEXCOORD_0"); t != prim.attributes.end() && allUV) {
        std::vector<float> f = read.floats(t->second, 2, "TEXCOORD_0");
        for (size_t i = 0; i + 1 < f.size(); i += 2) uv.emplace_back(f[i], 1.0f - f[i + 1]);
      } else {
        allUV = false;
      }
      if (auto c = prim.attributes.find("COLOR_0"); c != prim.attributes.end() && allColors) {
        // Three components get alpha 1. A count other than 3 or 4 asks floats() for 4 and is
        // refused there.
        int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(gltf.accessors.at(static_cast<size_t>(c->second)).type));
        std::vector<float> f = read.floats(c->second, comps == 3 ? 3 : 4, "COLOR_0");
        int k = comps == 3 ? 3 : 4;
        for (size_t i = 0; i + static_cast<size_t>(k) - 1 < f.size(); i += static_cast<size_t>(k))
          colors.emplace_back(f[i], f[i + 1], f[i + 2], k == 4 ? f[i + 3] : 1.0f);
      } else {
        allColors = false;
      }
      std::vector<int> idx;
      if (prim.indices >= 0) {
        idx = read.indices(prim.indices, count);
      } else {
        // Without indices, vertices are taken in threes and a remainder is dropped: 7 vertices
        // give 6 indices.
        idx.resize(count - count % 3);
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
      }
      if (idx.size() % 3 != 0) throw AssetError(file.string() + ": mesh \"" + gmesh.name + "\" has a triangle list of " + std::to_string(idx.size()) + " indices");
      // Triangle 0 1 2 becomes 0 2 1. Mirroring one axis flips the side a triangle faces; without
      // the swap, recalculateNormals() would point the normals inwards.
      for (size_t i = 0; i < idx.size(); i += 3) std::swap(idx[i + 1], idx[i + 2]);  // mirrored: reverse the order
      // Moves the indices to this primitive's place in the joined array: after 24 earlier
      // vertices, index 0 becomes 24.
      for (int& i : idx) i += static_cast<int>(base);
      parts.push_back(std::move(idx));
      // Pushed together with parts, so entry i belongs to sub-mesh i. Null holds the place of a
      // primitive without a usable material.
      partMaterials.push_back(prim.material >= 0 && static_cast<size_t>(prim.material) < model->materials.size()
                                  ? model->materials[static_cast<size_t>(prim.material)]
                                  : nullptr);
    }
    // mi counts the file's meshes from 0, so an unnamed third mesh is called "mesh2" and
    // findMesh() finds it by that name.
    auto mesh = std::make_shared<Mesh>(gmesh.name.empty() ? "mesh" + std::to_string(mi) : gmesh.name);
    // The order matters: vertices before the attributes and triangles checked against them, and
    // the sub-mesh count before the numbered setTriangles() calls.
    mesh->setVertices(std::move(vertices));
    if (allNormals) mesh->setNormals(std::move(normals));
    if (allUV) mesh->setUV(std::move(uv));
    if (allColors) mesh->setColors(std::move(colors));
    // A mesh of only points or lines has no parts, yet setSubMeshCount() refuses 0, so it gets one
    // empty sub-mesh.
    mesh->setSubMeshCount(std::max<int>(1, static_cast<int>(parts.size())));
    for (size_t i = 0; i < parts.size(); ++i) mesh->setTriangles(std::move(parts[i]), static_cast<int>(i));
    // Has to follow the triangles, since it sums their face normals.
    if (!allNormals) mesh->recalculateNormals();
    mesh->recalculateBounds();
    mesh->suggestedMaterials = std::move(partMaterials);
    model->meshes.push_back(std::move(mesh));
  }
  return model;
}

// Called by the area's register function.
void registerModelLoader() {
  AssetLibrary::registerLoader<Model>(loadModelFile);
}

}  // namespace somnia
