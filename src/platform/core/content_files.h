#pragma once
// Reading the game's files safely: every content reader goes through readContentFile (regular files only, a
// size limit per kind), and every path an asset names goes through confinedPath (the canonical file must lie
// inside the content folder, whatever `..` or symbolic links it passes through).
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace somnia {

// A file that cannot be read, is not a regular file, is too large, or lies outside the content folder.
// Callers turn it into their own error kind (scene, asset, timeline).
class ContentFileError : public std::runtime_error {
 public:
  explicit ContentFileError(const std::string& what, std::string reason = {})
      : std::runtime_error(what), reason_(reason.empty() ? what : std::move(reason)) {}
  // The message without the file's name in front, for callers that name the file their own way.
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// What a file is read as, and the most bytes it may hold. The limits are documented in docs/scene-format.md.
struct FileKind {
  const char* name;  // "scene", "prefab", ... as the error names it
  std::uintmax_t maxBytes;
};

namespace file_kinds {
inline constexpr std::uintmax_t kKiB = 1024, kMiB = 1024 * 1024;
inline constexpr FileKind kScene{"scene", 4 * kMiB};
inline constexpr FileKind kPrefab{"prefab", 1 * kMiB};
inline constexpr FileKind kBuildList{"build list", 256 * kKiB};
inline constexpr FileKind kMaterial{"material", 64 * kKiB};
inline constexpr FileKind kRenderAsset{"sprite or font", 64 * kKiB};
inline constexpr FileKind kClip{"animation clip", 4 * kMiB};
inline constexpr FileKind kTimeline{"input timeline", 8 * kMiB};
inline constexpr FileKind kText{"text", 1 * kMiB};
inline constexpr FileKind kModel{"model", 64 * kMiB};  // a glTF file and each buffer or image it names
inline constexpr FileKind kViewer{"viewer profile", 64 * kKiB};
inline constexpr FileKind kSound{"sound", 256 * kMiB};
inline constexpr FileKind kLightMapData{"light-map data", 1 * kMiB};
// The build's own compiled scene trees (in the build folder): larger than their text.
inline constexpr FileKind kCompiledTree{"compiled scene tree", 64 * kMiB};
}  // namespace file_kinds

// The whole file as bytes. Throws ContentFileError naming the file and what was found: a folder, a device,
// a pipe, a file larger than the kind allows, or one that cannot be opened.
std::string readContentFile(const std::filesystem::path& file, const FileKind& kind);

// The canonical form of `path` (relative to `root`, or absolute), refused with ContentFileError unless it lies
// inside the canonical `root`. `written` is the path as the file wrote it, for the message. A missing file is
// not an error here (its folder is checked as far as it exists): the caller reports it as missing.
std::filesystem::path confinedPath(const std::filesystem::path& root, const std::filesystem::path& path,
                                   std::string_view written);

// The content folder of the asset being loaded on this thread (set by the asset library around each loader
// call), so that a file naming other files (a material naming a texture) is held to the same folder.
// Empty when no load is in progress.
const std::filesystem::path& currentContentRoot();
class ContentRootScope {
 public:
  explicit ContentRootScope(std::filesystem::path root);
  ~ContentRootScope();
  ContentRootScope(const ContentRootScope&) = delete;
  ContentRootScope& operator=(const ContentRootScope&) = delete;

 private:
  std::filesystem::path previous_;
};

// A path another file names (relative to `fromFile`'s folder): confined to the current content root, or, when
// no asset load is in progress, to `fromFile`'s own folder.
std::filesystem::path confinedBeside(const std::filesystem::path& fromFile, const std::filesystem::path& relative,
                                     std::string_view written);

}  // namespace somnia
