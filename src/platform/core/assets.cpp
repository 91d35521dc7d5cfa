/*
 * Turns a path written in a scene file into a shared object: cache lookup by type and written
 * path, then a confined path, existence checks and the registered loader. The loader table is one
 * for the whole process, while the root and the cache belong to each AssetLibrary. A type's loader
 * must be registered before its first load, otherwise loadErased throws.
 */
#include "platform/core/assets.h"

#include "platform/core/content_files.h"
#include "platform/core/ref.h"
#include "platform/core/safe_text.h"

namespace somnia {

void throwMissing(const char* what) { throw MissingReference(std::string("a ") + what + " reference is missing or destroyed"); }

// The static inside the function exists from its first use, so registration does not depend on the
// order in which globals are initialised.
std::map<std::type_index, AssetLibrary::Loader>& AssetLibrary::loaders() {
  static std::map<std::type_index, Loader> table;
  return table;
}

std::filesystem::path AssetLibrary::resolve(const std::string& relativePath) const {
  std::filesystem::path p(relativePath);
  // The search is on the raw text, so a name like "a..b.txt" is refused too.
  if (p.is_absolute() || relativePath.find("..") != std::string::npos)
    throw AssetError("asset path \"" + printable(relativePath) + "\" must be relative to the content folder, without \"..\"");
  // Symbolic links inside the content folder may still lead out of it.
  try {
    confinedPath(root_, p, relativePath);
  } catch (const ContentFileError& e) {
    throw AssetError(e.what());
  }
  // Returns the plain join; the canonical path from confinedPath served only as a check.
  return root_ / p;
}

std::shared_ptr<void> AssetLibrary::loadErased(std::type_index type, const std::string& relativePath) {
  auto key = std::make_pair(type, relativePath);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto loader = loaders().find(type);
  if (loader == loaders().end()) throw AssetError("no loader for the asset \"" + relativePath + "\"");
  std::filesystem::path file = resolve(relativePath);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) throw AssetError("missing asset \"" + printable(relativePath) + "\" (" + printable(file.string()) + ")");
  if (!std::filesystem::is_regular_file(file, error))
    throw AssetError("asset \"" + printable(relativePath) + "\" is not a regular file (" + printable(file.string()) + ")");
  ContentRootScope scope(root_);  // files this one names stay inside the same folder
  auto asset = loader->second(file);
  // Reached only when the loader returns, so a load that threw is tried afresh next time.
  cache_[key] = asset;
  return asset;
}

// Called by the area's register function.
void registerTextLoader() {
  AssetLibrary::registerLoader<TextAsset>([](const std::filesystem::path& f) {
    auto t = std::make_shared<TextAsset>();
    try {
      t->text = readContentFile(f, file_kinds::kText);
    } catch (const ContentFileError& e) {
      throw AssetError(e.what());
    }
    return t;
  });
}

}  // namespace somnia
