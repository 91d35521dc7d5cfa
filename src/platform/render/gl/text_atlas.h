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
  // How a text is laid out: in the xy plane, lines of `lineHeight` units (ascent to descent), the block placed
  // around the origin by column (0 left, 1 centre, 2 right of the origin) and row (0 below, 1 around, 2 above
  // it), its lines aligned left, centre or right (0, 1, 2) within the block.
  struct Layout {
    float lineHeight = 1;
    float lineSpacing = 1;
    int column = 0, row = 0, alignment = 0;
    int tabSize = 4;
    bool richText = true;
    float offsetZ = 0;
    bool operator==(const Layout&) const = default;
  };
  // The atlas of a font file in a style (0 normal, 1 bold, 2 italic, 3 both), with the same fall-back.
  const Face* face(const std::filesystem::path& font, int style, Log& log);
  // The atlas of the text's font in its style (a "-Bold", "-Oblique" or "-BoldOblique" file beside the font
  // when there is one). A font that cannot be read is logged once and drawn with DejaVu Sans; null when even
  // that fails.
  const Face* face(const TextMesh& text, Log& log);
  GLuint texture(const Face& f) const;

  // The text's glyph quads, kept per text mesh and laid out again only when the text or its layout changes.
  const Mesh& mesh(const TextMesh& text, const Face& f);
  void clear();

  // The same for any text, kept under `key` (a control, say).
  const Mesh& mesh(const void* key, const std::string& text, const Layout& layout, const Face& f);
  static Layout layoutOf(const TextMesh& text);
  static void layout(const std::string& text, const Layout& layout, const Face& f, Mesh& out);
  // The text without rich-text tags (<b>, <i>, <color=...>, <size=...>, <material=...>, <quad ...>).
  static std::string stripTags(const std::string& text);

 private:
  std::vector<std::unique_ptr<Face>> faces_;
  std::map<std::string, const Face*> resolved_;  // by file asked for: its atlas, the fallback's, or null
  struct Laid {
    std::string text;
    Layout layout;
    const Face* face = nullptr;
    Mesh mesh;
  };
  std::unordered_map<const void*, Laid> texts_;
};

}  // namespace somnia::gl
