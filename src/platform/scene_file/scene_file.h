#pragma once
// Scene files: hand-written YAML documents of objects, components and prefab instances.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace somnia {

// An error in a scene, prefab or build file: "file:line:column: field.path: what is wrong".
class SceneFileError : public SceneLoadError {
 public:
  SceneFileError(const std::string& file, int line, int column, const std::string& fieldPath, const std::string& what);
  std::string file;
  int line, column;
  std::string fieldPath, what;
};

// Reads a scene file into a new, not yet running, scene. Paths are relative to the content folder. With a
// folder of compiled content (somnia_compile_content), a file's compiled tree stands in for parsing its
// text while it was made from that very text.
std::unique_ptr<Scene> loadSceneFile(AssetLibrary& assets, const std::string& file, const std::string& sceneName,
                                     int buildIndex, const std::filesystem::path& compiled = {});
// The same from text (tests, fuzzing); `file` names it in errors.
std::unique_ptr<Scene> loadSceneText(AssetLibrary& assets, const std::string& text, const std::string& file,
                                     const std::string& sceneName, int buildIndex,
                                     const std::filesystem::path& compiled = {});

BuildList loadBuildList(const std::filesystem::path& file);

// Scenes of the build list, loaded from their files (and compiled trees from `compiled`, when given).
// Background loads parse on a worker thread and build in short steps within the engine's budget.
class LoaderThread;
class FileSceneSource : public SceneSource {
 public:
  explicit FileSceneSource(std::filesystem::path compiled = {});
  ~FileSceneSource() override;
  std::unique_ptr<SceneBuild> begin(Engine& engine, const BuildScene& entry, int buildIndex) override;

 private:
  std::filesystem::path compiled_;
  std::shared_ptr<LoaderThread> thread_;  // shared with the builds it began
};

// Where somnia_compile_content puts the compiled tree of a content file.
std::filesystem::path compiledTreePath(const std::filesystem::path& compiled, const std::string& file);

}  // namespace somnia
