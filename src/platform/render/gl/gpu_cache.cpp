/*
 * Uploads meshes and textures to OpenGL on demand and hands out the GL objects for drawing. A
 * lookup stamps the entry with the current frame and returns at once if the recorded state still
 * matches; otherwise the data is uploaded again into the same GL names. endFrame() advances the
 * frame counter and drops entries that have not been looked up for a while, and clear() drops them
 * all. Everything here, the destructor included, needs a current GL context.
 */
#include "platform/render/gl/gpu_cache.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace somnia::gl {

namespace {
// Interleaved layout of the vertex buffer: 12 floats, 48 bytes, with the parts at byte offsets 0,
// 12, 24 and 32. The attribute setup in mesh() takes its offsets from this struct.
struct Vertex {
  float position[3], normal[3], uv[2], color[4];
};

void freeMesh(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vertexBuffer) glDeleteBuffers(1, &m.vertexBuffer);
  if (m.indexBuffer) glDeleteBuffers(1, &m.indexBuffer);
  m.vao = m.vertexBuffer = m.indexBuffer = 0;
}
}  // namespace

// The white texture has a single level, so it needs a filter without mipmaps; with GL's default
// minifying filter it would be incomplete and would not sample as white.
GpuCache::GpuCache() {
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const std::uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
  clear();
  glDeleteTextures(1, &white_);
}

// The returned reference points into the map. It survives later lookups, since unordered_map keeps
// its elements in place, but ends when endFrame() or clear() drops the entry.
const GpuMesh& GpuCache::mesh(const Mesh& m) {
  GpuMesh& g = meshes_[&m];
  g.lastUsed = frame_;
  // A new entry starts with version ~0, which leads to the first upload. The vertex count is
  // compared as well, so a different mesh at a reused address with the same version is still
  // noticed when its size differs.
  if (g.version == m.version() && g.vertexCount == m.vertexCount()) return g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vertexBuffer);
    glGenBuffers(1, &g.indexBuffer);
  }
  const auto& pos = m.vertices();
  const auto& nor = m.normals();
  const auto& uv = m.uv();
  const auto& col = m.colors();
  std::vector<Vertex> vertices(pos.size());
  for (size_t i = 0; i < pos.size(); ++i) {
    Vertex& v = vertices[i];
    // Normals, uv and colours may be shorter than the positions; vertices beyond their end keep
    // these defaults: normal towards -z, uv 0, white.
    v = {{pos[i].x, pos[i].y, pos[i].z}, {0, 0, -1}, {0, 0}, {1, 1, 1, 1}};
    if (i < nor.size()) std::copy(&nor[i].x, &nor[i].x + 3, v.normal);
    if (i < uv.size()) std::copy(&uv[i].x, &uv[i].x + 2, v.uv);
    if (i < col.size()) {
      v.color[0] = col[i].r;
      v.color[1] = col[i].g;
      v.color[2] = col[i].b;
      v.color[3] = col[i].a;
    }
  }
  std::vector<std::uint32_t> indices;
  indices.reserve(m.indexCount());
  g.subMeshes.clear();
  for (int s = 0; s < m.subMeshCount(); ++s) {
    const auto& list = m.triangles(s);
    // All submeshes share one index buffer, and offset counts indices, not bytes. Lists of 6 and 3
    // indices give the ranges {0, 6} and {6, 3}.
    g.subMeshes.push_back({static_cast<GLsizei>(indices.size()), static_cast<GLsizei>(list.size())});
    for (int i : list) indices.push_back(static_cast<std::uint32_t>(i));
  }
  // The vertex array records the index buffer binding and the attribute pointers, so it is bound
  // first. Unbinding it at the end keeps later index buffer binds from changing this mesh.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  auto attribute = [](GLuint at, GLint n, size_t offset) {
    glEnableVertexAttribArray(at);
    glVertexAttribPointer(at, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
  };
  attribute(0, 3, offsetof(Vertex, position));
  attribute(1, 3, offsetof(Vertex, normal));
  attribute(2, 2, offsetof(Vertex, uv));
  attribute(3, 4, offsetof(Vertex, color));
  glBindVertexArray(0);
  g.version = m.version();
  g.vertexCount = m.vertexCount();
  g.hasColors = !col.empty();
  return g;
}

GLuint GpuCache::texture(const Texture2D& t, int limit, Log& log) {
  GpuTexture& g = textures_[&t];
  g.lastUsed = frame_;
  const int filter = static_cast<int>(t.filterMode), wrap = static_cast<int>(t.wrapMode);
  // Limit, filter and wrap are part of the match, so changing only one of them also uploads the
  // pixels again.
  if (g.id && g.version == t.version() && g.limit == limit && g.filter == filter && g.wrap == wrap) return g.id;
  const std::vector<std::uint8_t>* pixels = nullptr;
  try {
    pixels = &t.pixels();
  } catch (const std::exception& e) {
    // insert() reports true only the first time, which keeps a broken texture from filling the log
    // each frame. Its entry is erased, so the next call tries the pixels again.
    if (reported_.insert(&t).second) log.error(e.what());
    textures_.erase(&t);
    return white_;
  }
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
  glGenerateMipmap(GL_TEXTURE_2D);
  // The quality's texture limit skips the largest mip levels.
  int levels = 1;
  // Counts the mip levels down to 1 x 1. A 256 x 64 texture has 9; limit 2 makes level 2 (64 x 16)
  // the largest one sampled, and a limit of 20 is held at level 8.
  for (int s = std::max(t.width(), t.height()); s > 1; s /= 2) ++levels;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(limit, levels - 1));
  bool point = t.filterMode == Texture2D::FilterMode::Point;
  bool trilinear = t.filterMode == Texture2D::FilterMode::Trilinear;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  point ? GL_NEAREST_MIPMAP_NEAREST : trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
  GLint w = t.wrapMode == Texture2D::WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
  g.version = t.version();
  g.limit = limit;
  g.filter = filter;
  g.wrap = wrap;
  return g.id;
}

void GpuCache::endFrame() {
  ++frame_;
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // With kKeepFrames at 300, an entry last used in frame 0 is still kept when the counter
    // reaches 300 and goes at 301.
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      freeMesh(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Also forgets which textures were reported, so one that still fails is logged again afterwards.
void GpuCache::clear() {
  for (auto& [m, g] : meshes_) freeMesh(g);
  meshes_.clear();
  for (auto& [t, g] : textures_) glDeleteTextures(1, &g.id);
  textures_.clear();
  reported_.clear();
}

}  // namespace somnia::gl
