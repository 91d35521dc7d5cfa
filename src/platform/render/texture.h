#pragma once
// Textures, sprites and fonts as assets.
//
// A texture file (PNG or JPEG) is read for its size when loaded; its pixels are decoded on first use.
// Pixels are RGBA, 8 bits per channel, rows from the bottom up, so that pixel (0, 0) sits at texture
// coordinate (0, 0).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/math.h"

namespace somnia {

class Texture2D {
 public:
  static constexpr const char* kAssetKind = "texture";
  enum class FilterMode { Point, Bilinear, Trilinear };
  enum class WrapMode { Repeat, Clamp };

  // A texture made in code, filled with one colour.
  Texture2D(int width, int height, Color fill = Color::clear());
  // A texture from pixels (RGBA8, rows from the bottom); throws std::invalid_argument on a size mismatch.
  Texture2D(int width, int height, std::vector<std::uint8_t> rgba);
  // Reads the size of an image file; throws AssetError naming the file when it is not a readable image.
  static std::shared_ptr<Texture2D> fromFile(const std::filesystem::path& file);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::filesystem::path& file() const { return file_; }  // empty for textures made in code
  int width() const { return width_; }
  int height() const { return height_; }

  // Decodes the file on first call; throws AssetError if it cannot be decoded.
  const std::vector<std::uint8_t>& pixels() const;
  bool pixelsLoaded() const { return loaded_; }
  Color getPixel(int x, int y) const;  // clamped to the edges
  void setPixel(int x, int y, Color c);  // outside the texture: ignored
  void setPixels(std::vector<std::uint8_t> rgba);  // same size; throws std::invalid_argument otherwise

  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Repeat;

  unsigned long version() const { return version_; }

 private:
  Texture2D() = default;
  std::string name_;
  std::filesystem::path file_;
  int width_ = 0, height_ = 0;
  mutable std::vector<std::uint8_t> pixels_;
  mutable bool loaded_ = false;
  unsigned long version_ = 0;
};

// A rectangle of a texture drawn as a flat picture. `rect` is in texture pixels from the bottom left
// (x, y, width, height); `pivot` is the point of the rectangle at the object's position, 0..1 across it;
// `pixelsPerUnit` texture pixels make one world unit.
class Sprite {
 public:
  static constexpr const char* kAssetKind = "sprite";
  std::string name;
  std::shared_ptr<Texture2D> texture;
  Vec4 rect{0, 0, 0, 0};
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.0f;

  // A sprite covering the whole texture, pivot in the centre.
  static std::shared_ptr<Sprite> wholeTexture(std::shared_ptr<Texture2D> texture, float pixelsPerUnit = 100.0f);
  Vec2 size() const { return Vec2(rect.z, rect.w) / pixelsPerUnit; }  // world units
  // The local rectangle drawn: min corner (xy) and max corner (zw) in world units around the pivot.
  Vec4 localRect() const;
  // Texture coordinates of the rectangle: min (xy) and max (zw).
  Vec4 uvRect() const;
};

// A TrueType or OpenType font by file; drawing the glyphs is the window's job.
class Font {
 public:
  static constexpr const char* kAssetKind = "font";
  std::string name;                 // the file name without extension
  std::filesystem::path file;       // the font file to rasterise
  // DejaVu Sans from the system fonts (fonts-dejavu-core).
  static std::shared_ptr<Font> defaultFont();
};

}  // namespace somnia
