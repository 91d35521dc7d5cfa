#pragma once
// Assets referenced by scene files by path under the content folder, loaded once and shared.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>

namespace somnia {

class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A shared handle to a loaded asset; empty when the scene gives none.
template <class T>
class Asset {
 public:
  Asset() = default;
  Asset(std::shared_ptr<T> p, std::string path) : ptr_(std::move(p)), path_(std::move(path)) {}
  T* get() const { return ptr_.get(); }
  T* operator->() const;
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return ptr_ != nullptr; }
  const std::string& path() const { return path_; }
  const std::shared_ptr<T>& shared() const { return ptr_; }

 private:
  std::shared_ptr<T> ptr_;
  std::string path_;
};

// Loaders per asset type, and the cache of loaded assets. An asset type declares `static constexpr const char*
// kAssetKind` (the kind name scene docs use, e.g. "audio clip") and registers a loader.
class AssetLibrary {
 public:
  using Loader = std::function<std::shared_ptr<void>(const std::filesystem::path& file)>;

  explicit AssetLibrary(std::filesystem::path contentRoot = {}) : root_(std::move(contentRoot)) {}
  const std::filesystem::path& root() const { return root_; }
  void setRoot(std::filesystem::path root) { root_ = std::move(root); cache_.clear(); }

  template <class T>
  static void registerLoader(std::function<std::shared_ptr<T>(const std::filesystem::path&)> load) {
    loaders()[typeid(T)] = [load](const std::filesystem::path& f) { return std::static_pointer_cast<void>(load(f)); };
  }

  // Loads `relativePath` under the content root; throws AssetError when it is missing or broken.
  template <class T>
  Asset<T> load(const std::string& relativePath) {
    return Asset<T>(std::static_pointer_cast<T>(loadErased(typeid(T), relativePath)), relativePath);
  }
  std::filesystem::path resolve(const std::string& relativePath) const;

 private:
  std::shared_ptr<void> loadErased(std::type_index type, const std::string& relativePath);
  static std::map<std::type_index, Loader>& loaders();
  std::filesystem::path root_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
};

// A plain text file.
struct TextAsset {
  static constexpr const char* kAssetKind = "text";
  std::string text;
};

}  // namespace somnia

#include "platform/core/ref.h"

template <class T>
T* somnia::Asset<T>::operator->() const {
  if (!ptr_) throwMissing(T::kAssetKind);
  return ptr_.get();
}
