#include "platform/core/assets.h"

#include <fstream>
#include <sstream>

#include "platform/core/ref.h"

namespace somnia {

void throwMissing(const char* what) { throw MissingReference(std::string("a ") + what + " reference is missing or destroyed"); }

std::map<std::type_index, AssetLibrary::Loader>& AssetLibrary::loaders() {
  static std::map<std::type_index, Loader> table;
  return table;
}

std::filesystem::path AssetLibrary::resolve(const std::string& relativePath) const {
  std::filesystem::path p(relativePath);
  if (p.is_absolute() || relativePath.find("..") != std::string::npos)
    throw AssetError("asset path \"" + relativePath + "\" must be relative to the content folder, without \"..\"");
  return root_ / p;
}

std::shared_ptr<void> AssetLibrary::loadErased(std::type_index type, const std::string& relativePath) {
  auto key = std::make_pair(type, relativePath);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto loader = loaders().find(type);
  if (loader == loaders().end()) throw AssetError("no loader for the asset \"" + relativePath + "\"");
  std::filesystem::path file = resolve(relativePath);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) throw AssetError("missing asset \"" + relativePath + "\" (" + file.string() + ")");
  auto asset = loader->second(file);
  cache_[key] = asset;
  return asset;
}

// Called by the area's register function.
void registerTextLoader() {
  AssetLibrary::registerLoader<TextAsset>([](const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    if (!in) throw AssetError("cannot read " + f.string());
    std::stringstream ss;
    ss << in.rdbuf();
    auto t = std::make_shared<TextAsset>();
    t->text = ss.str();
    return t;
  });
}

}  // namespace somnia
