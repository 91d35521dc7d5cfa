#pragma once
// One texture per image file for the whole program, shared by every material, sprite and model naming it.
#include <filesystem>
#include <memory>

namespace somnia {
class Texture2D;
// Throws AssetError naming the file when it is missing or not an image.
std::shared_ptr<Texture2D> loadTextureShared(const std::filesystem::path& file);
}  // namespace somnia
