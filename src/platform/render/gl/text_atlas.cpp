/*
 * Turns text into meshes of textured quads, one per visible glyph. A font file is rasterised once
 * into a single-channel atlas texture, with its metrics kept in a Face; layout then places glyphs
 * from that Face, in atlas pixels first and scaled to the text's own units when the vertices are
 * written. Resolved fonts are cached by path and finished meshes by a caller's key. A caller first
 * gets a Face, which may be null, and then passes it to mesh(). Creating and destroying faces
 * needs a current GL context.
 */
#include "platform/render/gl/text_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/texture.h"

namespace somnia::gl {

// chars is indexed by code point minus kFirstChar. Code points outside the packed range have no
// slot, so the layout replaces them with '?' before indexing.
struct TextAtlas::Face {
  GLuint texture = 0;
  stbtt_packedchar chars[kCharCount];
  float ascent = 0, descent = 0, lineGap = 0;  // pixels at kPixelHeight (descent negative)
};

TextAtlas::TextAtlas() = default;

TextAtlas::~TextAtlas() {
  for (auto& f : faces_) glDeleteTextures(1, &f->texture);
}

GLuint TextAtlas::texture(const Face& f) const { return f.texture; }

namespace {

// Looks for a sibling file with the style in its name: bold DejaVuSans.ttf becomes
// DejaVuSans-Bold.ttf. If there is no such file the plain one is used, so the text still shows,
// only unstyled.
std::filesystem::path styled(const std::filesystem::path& file, TextMesh::FontStyle style) {
  const char* suffix = style == TextMesh::FontStyle::Bold ? "-Bold"
                       : style == TextMesh::FontStyle::Italic ? "-Oblique"
                       : style == TextMesh::FontStyle::BoldAndItalic ? "-BoldOblique" : nullptr;
  if (!suffix) return file;
  std::filesystem::path candidate = file.parent_path() / (file.stem().string() + suffix + file.extension().string());
  std::error_code ec;
  return std::filesystem::is_regular_file(candidate, ec) ? candidate : file;
}

// Returns null and fills error on failure. The GL texture is made after the last check, so a
// failed attempt leaves none behind. The font bytes are needed only during the call; the Face
// keeps glyph boxes, metrics and texture.
std::unique_ptr<TextAtlas::Face> rasterise(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) data.clear();
  stbtt_fontinfo info;
  if (data.empty() || stbtt_GetNumberOfFonts(data.data()) < 1 || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    error = "font \"" + file.string() + "\" cannot be read as a TrueType font";
    return nullptr;
  }
  auto face = std::make_unique<TextAtlas::Face>();
  std::vector<unsigned char> pixels(static_cast<size_t>(TextAtlas::kSize) * TextAtlas::kSize);
  stbtt_pack_context pack;
  // Stride 0 means tightly packed rows. The 2 pixels of padding keep neighbouring glyphs from
  // bleeding into each other when the texture is filtered.
  if (!stbtt_PackBegin(&pack, pixels.data(), TextAtlas::kSize, TextAtlas::kSize, 0, 2, nullptr)) {
    error = "font \"" + file.string() + "\": no room to rasterise";
    return nullptr;
  }
  // Doubles the horizontal resolution of the glyphs. It applies to ranges packed afterwards, so it
  // must come before stbtt_PackFontRange.
  stbtt_PackSetOversampling(&pack, 2, 1);
  int packed = stbtt_PackFontRange(&pack, data.data(), 0, TextAtlas::kPixelHeight, TextAtlas::kFirstChar,
                                   TextAtlas::kCharCount, face->chars);
  stbtt_PackEnd(&pack);
  if (!packed) {
    error = "font \"" + file.string() + "\": its glyphs do not fit the atlas";
    return nullptr;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // This scale makes ascent - descent equal to kPixelHeight, and layout() relies on that span as
  // the height of one line of glyphs.
  float scale = stbtt_ScaleForPixelHeight(&info, TextAtlas::kPixelHeight);
  face->ascent = ascent * scale;
  face->descent = descent * scale;
  face->lineGap = gap * scale;
  glGenTextures(1, &face->texture);
  glBindTexture(GL_TEXTURE_2D, face->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Coverage goes into the red channel, which is where the TEXT branch of the surface shader reads
  // it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, TextAtlas::kSize, TextAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return face;
}

// Latin-1 code points of UTF-8 text; others become '?'.
std::vector<int> codePoints(const std::string& s) {
  std::vector<int> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int cp = '?', n = 1;
    if (c < 0x80) cp = c;
    else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F), n = 2;
    else if ((c & 0xF0) == 0xE0) n = 3;
    else if ((c & 0xF8) == 0xF0) n = 4;
    // Two bytes can encode up to 2047, beyond Latin-1: "ł" (C5 82) is 322 and ends up as '?'.
    if (cp > 255) cp = '?';
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

}  // namespace

const TextAtlas::Face* TextAtlas::face(const TextMesh& text, Log& log) {
  return face(text.fontOrDefault().file, static_cast<int>(text.fontStyle), log);
}

// The result is cached under the styled path even when it is the fallback or null, so a bad font
// is read and logged once. A font that fails gets the default font's face, and null is returned
// only when that cannot be had either. Faces are held by pointer, so their addresses stay valid as
// faces_ grows.
const TextAtlas::Face* TextAtlas::face(const std::filesystem::path& font, int style, Log& log) {
  std::filesystem::path file = styled(font, static_cast<TextMesh::FontStyle>(style & 3));
  auto known = resolved_.find(file.string());
  if (known != resolved_.end()) return known->second;
  std::string error;
  auto face = rasterise(file, error);
  const Face* result = face.get();
  if (face) {
    faces_.push_back(std::move(face));
  } else {
    log.error(error);
    std::filesystem::path fallback = Font::defaultFont()->file;
    auto f = resolved_.find(fallback.string());
    if (f != resolved_.end()) {
      result = f->second;
    } else if (file != fallback) {
      // Skipped when the default font itself has just failed, since reading the same file again
      // would not help.
      auto made = rasterise(fallback, error);
      result = made.get();
      if (made) faces_.push_back(std::move(made));
      resolved_[fallback.string()] = result;
    }
  }
  resolved_[file.string()] = result;
  return result;
}

// Removes the known tags without applying them: "<color=red>Hi</color>" gives "Hi". The tag name
// ends at the first '=' or space. Unknown tags such as "<u>", and a '<' with no '>' after it, stay
// in the text.
std::string TextAtlas::stripTags(const std::string& text) {
  static const char* kTags[] = {"b", "/b", "i", "/i", "color", "/color", "size", "/size", "material", "/material", "quad"};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string::npos) {
        std::string inner = text.substr(i + 1, close - i - 1);
        std::string name = inner.substr(0, inner.find_first_of("= "));
        if (std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags)) {
          i = close;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

// Collects everything besides text and face that affects the geometry, so comparing two Layouts
// tells whether a mesh is still good. The anchor counts row by row through a 3 x 3 grid: 5 is
// column 2, row 1, the right end of the middle row.
TextAtlas::Layout TextAtlas::layoutOf(const TextMesh& t) {
  Layout l;
  l.lineHeight = static_cast<float>(t.effectiveFontSize()) * t.characterSize * 0.1f;
  l.lineSpacing = t.lineSpacing;
  l.column = static_cast<int>(t.anchor) % 3;
  l.row = static_cast<int>(t.anchor) / 3;
  l.alignment = static_cast<int>(t.alignment);
  l.tabSize = t.tabSize;
  l.richText = t.richText;
  l.offsetZ = t.offsetZ;
  return l;
}

void TextAtlas::layout(const std::string& source, const Layout& t, const Face& f, Mesh& out) {
  std::string text = t.richText ? stripTags(source) : source;
  std::vector<int> cps = codePoints(text);
  // For example, a line height of 2 with a span of 64 atlas pixels makes each pixel 0.03125 units.
  const float unit = t.lineHeight / (f.ascent - f.descent);  // world per atlas pixel
  const float lineHeight = (f.ascent - f.descent + f.lineGap) * t.lineSpacing;
  auto advance = [&](int cp) {
    if (cp < kFirstChar || cp >= kFirstChar + kCharCount) cp = '?';
    return f.chars[cp - kFirstChar].xadvance;
  };
  // Lines and their widths, in atlas pixels.
  std::vector<std::vector<int>> lines(1);
  for (int cp : cps) {
    // A tab becomes a fixed run of spaces and does not align to a column. Carriage returns are
    // dropped, so "\r\n" breaks the line once. Empty text still has one line, which keeps
    // lines.size() - 1 from wrapping around.
    if (cp == '\n') lines.emplace_back();
    else if (cp == '\t')
      for (int s = 0; s < std::max(t.tabSize, 0); ++s) lines.back().push_back(' ');
    else if (cp != '\r') lines.back().push_back(cp);
  }
  std::vector<float> widths;
  float blockWidth = 0;
  for (auto& line : lines) {
    float w = 0;
    for (int cp : line) w += advance(cp);
    widths.push_back(w);
    blockWidth = std::max(blockWidth, w);
  }
  // The last line adds its glyph height only, without the gap below it. Three lines with a step of
  // 40 and a span of 36 give 2 * 40 + 36 = 116.
  const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) + (f.ascent - f.descent);
  const int column = t.column, row = t.row;
  // The anchor decides which point of the whole block sits at the origin; alignment below only
  // shifts shorter lines inside the block. In a block 100 wide, a centred line of 60 moves right
  // by 20.
  float left = column == 0 ? 0 : column == 1 ? -blockWidth / 2 : -blockWidth;
  float top = row == 0 ? 0 : row == 1 ? blockHeight / 2 : blockHeight;  // y of the block's top (y up)

  std::vector<Vec3> vertices;
  std::vector<Vec2> uv;
  std::vector<Vec3> normals;
  std::vector<int> indices;
  for (size_t l = 0; l < lines.size(); ++l) {
    float x = left;
    if (t.alignment == 1) x += (blockWidth - widths[l]) / 2;
    if (t.alignment == 2) x += blockWidth - widths[l];
    float baseline = top - f.ascent - lineHeight * static_cast<float>(l);  // pixels, y up
    float penX = 0, penY = 0;
    for (int cp : lines[l]) {
      // The same replacement as in advance(), so the measured width matches what is placed.
      if (cp < kFirstChar || cp >= kFirstChar + kCharCount) cp = '?';
      stbtt_aligned_quad q;
      // Moves penX on even for glyphs without a shape. The final 0 leaves quads at fractional
      // positions instead of rounding them to whole pixels.
      stbtt_GetPackedQuad(f.chars, kSize, kSize, cp - kFirstChar, &penX, &penY, &q, 0);
      // Spaces have an empty box and only move the pen, so they add no vertices.
      if (q.x1 > q.x0 && q.y1 > q.y0) {
        int base = static_cast<int>(vertices.size());
        // Atlas rows run downwards; the texture is uploaded top row first, so v grows downwards too.
        auto corner = [&](float px, float py, float s, float tt) {
          vertices.push_back({(x + px) * unit, (baseline - py) * unit, t.offsetZ});
          uv.push_back({s, tt});
          normals.push_back({0, 0, -1});
        };
        // Corners run bottom left, top left, top right, bottom right, because stb's y grows
        // downwards and y1 is the lower edge. The two triangles 0 1 2 and 0 2 3 share the diagonal
        // and both wind clockwise with x right and y up.
        corner(q.x0, q.y1, q.s0, q.t1);
        corner(q.x0, q.y0, q.s0, q.t0);
        corner(q.x1, q.y0, q.s1, q.t0);
        corner(q.x1, q.y1, q.s1, q.t1);
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
      }
    }
  }
  out.clear();
  out.setVertices(std::move(vertices));
  out.setUV(std::move(uv));
  out.setNormals(std::move(normals));
  out.setTriangles(std::move(indices));
}

const Mesh& TextAtlas::mesh(const TextMesh& t, const Face& f) { return mesh(&t, t.text, layoutOf(t), f); }

// Lays the text out again only when face, text or layout differ from the last call with this key.
// If the key is an address that another object now uses, the comparison still gives the right
// mesh. The mesh is refilled in place, so a reference from an earlier call shows the new text.
const Mesh& TextAtlas::mesh(const void* key, const std::string& text, const Layout& layout, const Face& f) {
  Laid& laid = texts_[key];
  if (laid.face != &f || laid.text != text || !(laid.layout == layout)) {
    // Qualified because the parameter named layout hides the method.
    TextAtlas::layout(text, layout, f, laid.mesh);
    laid.text = text;
    laid.layout = layout;
    laid.face = &f;
  }
  return laid.mesh;
}

// Drops the laid out meshes and with them every reference mesh() has returned. The faces stay, so
// fonts are not rasterised again.
void TextAtlas::clear() { texts_.clear(); }

}  // namespace somnia::gl
