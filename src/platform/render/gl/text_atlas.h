#pragma once
// 3D text: glyph atlases rasterised from TrueType fonts with stb_truetype (Latin-1), and text meshes laid out
// in their object's xy plane (x right, y up) as glyph quads.
//
// Size: a line of a font size of 10 at characterSize 1 is one world unit high.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/gl/gl_objects.h"
#include "platform/render/mesh.h"
#include "platform/render/text_mesh.h"

namespace somnia {
class Log;
}

namespace somnia::gl {

class TextAtlas {
 public:
  static constexpr int kFirstChar = 32, kCharCount = 224, kSize = 1024;
  static constexpr float kPixelHeight = 48;  // rasterised size; glyphs are scaled from it

  TextAtlas();
  ~TextAtlas();
  TextAtlas(const TextAtlas&) = delete;
  TextAtlas& operator=(const TextAtlas&) = delete;

  struct Face;
  // The atlas of the text's font in its style (a "-Bold", "-Oblique" or "-BoldOblique" file beside the font
  // when there is one). A font that cannot be read is logged once and drawn with DejaVu Sans; null when even
  // that fails.
  const Face* face(const TextMesh& text, Log& log);
  GLuint texture(const Face& f) const;

  // The text's glyph quads, kept per text mesh and laid out again only when the text or its layout changes.
  const Mesh& mesh(const TextMesh& text, const Face& f);
  void clear();

  // Lays `text` out (exposed for tests of the layout).
  static void layout(const TextMesh& text, const Face& f, Mesh& out);
  // The text without rich-text tags (<b>, <i>, <color=...>, <size=...>, <material=...>, <quad ...>).
  static std::string stripTags(const std::string& text);

 private:
  std::vector<std::unique_ptr<Face>> faces_;
  std::map<std::string, const Face*> resolved_;  // by file asked for: its atlas, the fallback's, or null
  struct Laid {
    std::string key;
    Mesh mesh;
  };
  std::unordered_map<const TextMesh*, Laid> texts_;
};

}  // namespace somnia::gl
