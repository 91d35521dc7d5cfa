#pragma once
// What the GPU keeps of meshes and textures, uploaded on first use and again when their version changes.
// Entries are keyed by the object's address, so the cache is emptied when a scene ends (addresses may then be
// reused) and entries unused for a while are dropped.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/gl/gl_objects.h"

namespace somnia {
class Mesh;
class Texture2D;
class Log;
}  // namespace somnia

namespace somnia::gl {

struct GpuMesh {
  GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
  struct Range { GLsizei offset, count; };
  std::vector<Range> subMeshes;
  unsigned long version = ~0ul;
  size_t vertexCount = 0;
  bool hasColors = false;
  long lastUsed = 0;
};

class GpuCache {
 public:
  GpuCache();
  ~GpuCache();
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  const GpuMesh& mesh(const Mesh& m);
  // The texture at 1 / 2^limit of its size; a texture whose pixels cannot be decoded is logged once and
  // drawn white.
  GLuint texture(const Texture2D& t, int limit, Log& log);
  GLuint white() const { return white_; }

  // Frames count the cache's age; entries unused for `kKeepFrames` frames are dropped.
  void endFrame();
  void clear();

  static constexpr long kKeepFrames = 300;

 private:
  struct GpuTexture {
    GLuint id = 0;
    unsigned long version = ~0ul;
    int limit = -1, filter = -1, wrap = -1;
    long lastUsed = 0;
  };
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture2D*, GpuTexture> textures_;
  std::unordered_set<const Texture2D*> reported_;
  GLuint white_ = 0;
  long frame_ = 0;
};

}  // namespace somnia::gl
