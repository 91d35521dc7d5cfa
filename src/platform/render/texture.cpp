/*
 * Holds RGBA images, cuts sprites out of them, finds font files, and registers the loaders that
 * turn a path into one of these assets. An image from disk goes through two stages: its size is
 * read at once, and pixels() decodes it when first asked, flipping the rows so that the bottom one
 * comes first. loadTextureShared hands out one object per canonical path while somebody still
 * holds it, and the sprite loader goes through it too. Sprites and fonts may also be described by
 * small YAML files, whose mistakes are reported at the entry that caused them.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
// Debian ships stb_image prebuilt in libstb; only its declarations are wanted here.
#include <stb_image.h>

#include "platform/render/asset_file.h"
#include "platform/render/texture_cache.h"

namespace somnia {

Texture2D::Texture2D(int width, int height, Color fill) : width_(width), height_(height), loaded_(true) {
  if (width <= 0 || height <= 0)
    throw std::invalid_argument("a texture is at least 1 x 1 pixels, got " + std::to_string(width) + " x " + std::to_string(height));
  // The clamp keeps the rounded value within a byte: 0.5 gives 127.5 and rounds to 128, while 1.7
  // is cut to 1 and gives 255.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  // Each factor is widened before multiplying, because 20000 x 30000 x 4 is 2.4 billion and would
  // not fit an int.
  pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = byte(fill.r), pixels_[i + 1] = byte(fill.g), pixels_[i + 2] = byte(fill.b), pixels_[i + 3] = byte(fill.a);
  }
}

Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> rgba) : width_(width), height_(height), loaded_(true) {
  if (width <= 0 || height <= 0)
    throw std::invalid_argument("a texture is at least 1 x 1 pixels, got " + std::to_string(width) + " x " + std::to_string(height));
  // Four bytes per pixel, so a 2 x 3 texture takes exactly 24 bytes; a shorter or longer vector is
  // refused before it is taken over.
  if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    throw std::invalid_argument("a " + std::to_string(width) + " x " + std::to_string(height) + " texture needs " +
                                std::to_string(width * height * 4) + " bytes, got " + std::to_string(rgba.size()));
  pixels_ = std::move(rgba);
}

std::shared_ptr<Texture2D> Texture2D::fromFile(const std::filesystem::path& file) {
  int w = 0, h = 0, channels = 0;
  // Only the image's header is looked at here. A file with a good header and a damaged body
  // passes, and fails later in pixels().
  if (!stbi_info(file.string().c_str(), &w, &h, &channels))
    throw AssetError(file.string() + ": not a readable PNG or JPEG image (" + std::string(stbi_failure_reason()) + ")");
  // The default constructor is private, so make_shared cannot reach it. It leaves loaded_ false,
  // which is what makes pixels() decode the file later.
  auto t = std::shared_ptr<Texture2D>(new Texture2D());
  t->file_ = file;
  t->name_ = file.stem().string();
  t->width_ = w;
  t->height_ = h;
  return t;
}

// Const for the caller, yet the first call fills the mutable pixels_ and loaded_ without a lock,
// so it must not overlap another use of the same texture on a second thread.
const std::vector<std::uint8_t>& Texture2D::pixels() const {
  if (!loaded_) {
    int w = 0, h = 0, channels = 0;
    // The 4 asks stb_image for RGBA whatever channels the file has. The unique_ptr frees the
    // buffer also when the size check below throws.
    std::unique_ptr<stbi_uc, void (*)(void*)> data(stbi_load(file_.string().c_str(), &w, &h, &channels, 4), stbi_image_free);
    if (!data) throw AssetError(file_.string() + ": the image cannot be decoded (" + std::string(stbi_failure_reason()) + ")");
    // The size from fromFile has already been handed out, for example into sprite rectangles, so a
    // file replaced by one of another size is refused.
    if (w != width_ || h != height_)
      throw AssetError(file_.string() + ": the image changed size since it was loaded");
    const size_t row = static_cast<size_t>(w) * 4;
    pixels_.resize(row * static_cast<size_t>(h));
    // With three rows, file row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
    for (int y = 0; y < h; ++y)  // files store the top row first
      std::memcpy(&pixels_[static_cast<size_t>(h - 1 - y) * row], data.get() + static_cast<size_t>(y) * row, row);
    // Set last, so that after a failed decode the next call tries the file again.
    loaded_ = true;
  }
  return pixels_;
}

Color Texture2D::getPixel(int x, int y) const {
  const auto& p = pixels();
  x = std::clamp(x, 0, width_ - 1), y = std::clamp(y, 0, height_ - 1);
  // In a texture 4 pixels wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return {p[i] / 255.0f, p[i + 1] / 255.0f, p[i + 2] / 255.0f, p[i + 3] / 255.0f};
}

void Texture2D::setPixel(int x, int y, Color c) {
  // pixels_ is empty until the file is decoded, so this must come before the write below; its
  // result is not needed.
  pixels();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  pixels_[i] = byte(c.r), pixels_[i + 1] = byte(c.g), pixels_[i + 2] = byte(c.b), pixels_[i + 3] = byte(c.a);
  // Reached only when a pixel was written, so ignored coordinates leave the version as it was.
  ++version_;
}

void Texture2D::setPixels(std::vector<std::uint8_t> rgba) {
  if (rgba.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4)
    throw std::invalid_argument("a " + std::to_string(width_) + " x " + std::to_string(height_) + " texture needs " +
                                std::to_string(width_ * height_ * 4) + " bytes, got " + std::to_string(rgba.size()));
  pixels_ = std::move(rgba);
  // Marks the new pixels as the loaded ones, so a texture from a file that was not decoded yet
  // will not read its file over them.
  loaded_ = true;
  ++version_;
}

// --- sprites ---

std::shared_ptr<Sprite> Sprite::wholeTexture(std::shared_ptr<Texture2D> texture, float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  s->name = texture->name();
  s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  // Moved only after the name and size were read through the pointer, which is empty from here on.
  s->texture = std::move(texture);
  s->pixelsPerUnit = pixelsPerUnit;
  return s;
}

Vec4 Sprite::localRect() const {
  Vec2 sz = size();
  // The pivot lands on the origin: a 2 x 1 unit sprite with pivot (0.5, 0.5) spans (-1, -0.5) to
  // (1, 0.5).
  Vec2 lo = -pivot * sz;
  return {lo.x, lo.y, lo.x + sz.x, lo.y + sz.y};
}

Vec4 Sprite::uvRect() const {
  // Without a usable texture the whole 0..1 range is returned, which also keeps the divisions
  // below away from zero.
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return {0, 0, 1, 1};
  float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  // In a 256 x 128 texture the rectangle (64, 0, 64, 32) gives (0.25, 0, 0.5, 0.25).
  return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}

// --- fonts ---

std::shared_ptr<Font> Font::defaultFont() {
  // Made on the first call and then shared, so a change to the returned font is seen by its other
  // users.
  static const auto font = [] {
    auto f = std::make_shared<Font>();
    f->name = "DejaVuSans";
    f->file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return f;
  }();
  return font;
}

// --- the shared texture cache and the loaders ---

std::shared_ptr<Texture2D> loadTextureShared(const std::filesystem::path& file) {
  static std::mutex mutex;
  // Weak pointers, so the cache does not keep a texture alive. The key of a freed texture stays
  // and is filled again at the next load.
  static std::map<std::filesystem::path, std::weak_ptr<Texture2D>> cache;
  std::error_code error;
  // The canonical form lets "a/../b.png" and "b.png" share one entry. When it cannot be worked
  // out, the path as given is the key.
  std::filesystem::path key = std::filesystem::weakly_canonical(file, error);
  if (error) key = file;
  // Held until the new texture is stored, so two threads asking for one file cannot each make
  // their own.
  std::lock_guard lock(mutex);
  // An unknown key gets an empty weak pointer here, so a file not seen before and a texture
  // already freed both continue below.
  if (auto hit = cache[key].lock()) return hit;
  if (!std::filesystem::is_regular_file(key, error)) throw AssetError("missing texture " + file.string());
  auto t = Texture2D::fromFile(key);
  cache[key] = t;
  return t;
}

namespace {

bool isYaml(const std::filesystem::path& f) { return f.extension() == ".yaml" || f.extension() == ".yml"; }

std::shared_ptr<Sprite> loadSpriteFile(const std::filesystem::path& file) {
  using namespace asset_file;
  YAML::Node root = load(file, file_kinds::kRenderAsset);
  checkKeys(file, root, {"name", "texture", "rect", "pivot", "pixelsPerUnit"});
  if (!root["texture"]) fail(file, root, "", "a sprite file names its texture");
  std::filesystem::path texturePath = readPath(file, root["texture"], "texture");
  std::shared_ptr<Texture2D> texture;
  try {
    texture = loadTextureShared(texturePath);
  } catch (const AssetError& e) {
    // The error is raised again at the sprite's "texture" entry, so the message shows which sprite
    // file named the image.
    fail(file, root["texture"], "texture", e.what());
  }
  float ppu = root["pixelsPerUnit"] ? readFloat(file, root["pixelsPerUnit"], "pixelsPerUnit") : 100.0f;
  // Written as a negation so that NaN is refused too. The value is the divisor in Sprite::size().
  if (!(ppu > 0)) fail(file, root["pixelsPerUnit"], "pixelsPerUnit", "must be greater than 0");
  auto s = Sprite::wholeTexture(texture, ppu);
  // Replaces the texture's name, which wholeTexture put there.
  s->name = root["name"] ? readText(file, root["name"], "name") : file.stem().string();
  if (root["rect"]) {
    Vec4 r = readVec4(file, root["rect"], "rect");
    // Touching the edge is allowed: in a texture 256 wide, x = 192 with width 64 fits and x = 193
    // does not.
    if (r.x < 0 || r.y < 0 || r.z <= 0 || r.w <= 0 || r.x + r.z > static_cast<float>(texture->width()) ||
        r.y + r.w > static_cast<float>(texture->height()))
      fail(file, root["rect"], "rect",
           "the rectangle must lie inside the " + std::to_string(texture->width()) + " x " +
               std::to_string(texture->height()) + " texture, with a size above 0");
    s->rect = r;
  }
  if (root["pivot"]) s->pivot = readVec2(file, root["pivot"], "pivot");
  return s;
}

bool hasFontSignature(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {};
  // A file that cannot be opened or is shorter than four bytes counts as no font.
  if (!in.read(magic, 4)) return false;
  static const char kSignatures[][4] = {{0, 1, 0, 0}, {'O', 'T', 'T', 'O'}, {'t', 'r', 'u', 'e'}, {'t', 't', 'c', 'f'}};
  for (auto& s : kSignatures)
    if (std::memcmp(magic, s, 4) == 0) return true;
  return false;
}

std::shared_ptr<Font> loadFont(const std::filesystem::path& file) {
  using namespace asset_file;
  auto font = std::make_shared<Font>();
  if (!isYaml(file)) {
    if (!hasFontSignature(file)) throw AssetError(file.string() + ": not a TrueType or OpenType font");
    font->file = file;
    font->name = file.stem().string();
    return font;
  }
  YAML::Node root = load(file, file_kinds::kRenderAsset);
  checkKeys(file, root, {"name", "file", "system"});
  // The two are equal when both are given or both are missing, and either case is an error.
  if (root["file"].IsDefined() == root["system"].IsDefined())
    fail(file, root, "", "a font file gives either \"file\" (a font beside it) or \"system\" (a system font's file name)");
  if (root["file"]) {
    font->file = readPath(file, root["file"], "file");
  } else {
    std::string wanted = readText(file, root["system"], "system");
    std::error_code error;
    // The first file with the wanted name ends the search. An error while walking ends only the
    // current directory and is cleared before the next one.
    for (const char* dir : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
      for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
           !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == wanted) {
          font->file = it->path();
          break;
        }
      if (!font->file.empty()) break;
      error.clear();
    }
    if (font->file.empty()) fail(file, root["system"], "system", "no system font file named \"" + wanted + "\"");
  }
  std::error_code error;
  // Checked for both ways of naming the font, since a matching file name says nothing about the
  // contents.
  if (!std::filesystem::is_regular_file(font->file, error) || !hasFontSignature(font->file))
    fail(file, root["file"] ? root["file"] : root["system"], root["file"] ? "file" : "system",
         font->file.string() + " is not a TrueType or OpenType font");
  font->name = root["name"] ? readText(file, root["name"], "name") : font->file.stem().string();
  return font;
}

}  // namespace

// Called by the area's register function.
void registerTextureLoaders() {
  AssetLibrary::registerLoader<Texture2D>([](const std::filesystem::path& f) { return loadTextureShared(f); });
  AssetLibrary::registerLoader<Sprite>([](const std::filesystem::path& f) -> std::shared_ptr<Sprite> {
    if (isYaml(f)) return loadSpriteFile(f);
    // An image path asked for as a sprite gives the whole image at the default scale.
    return Sprite::wholeTexture(loadTextureShared(f));
  });
  AssetLibrary::registerLoader<Font>(loadFont);
}

}  // namespace somnia
