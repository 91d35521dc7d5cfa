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

// Reads a scene file into a new, not yet running, scene. Paths are relative to the content folder.
std::unique_ptr<Scene> loadSceneFile(AssetLibrary& assets, const std::string& file, const std::string& sceneName,
                                     int buildIndex);
// The same from text (tests, fuzzing); `file` names it in errors.
std::unique_ptr<Scene> loadSceneText(AssetLibrary& assets, const std::string& text, const std::string& file,
                                     const std::string& sceneName, int buildIndex);

BuildList loadBuildList(const std::filesystem::path& file);

// Scenes of the build list, loaded from their files; background loads run in three steps.
class FileSceneSource : public SceneSource {
 public:
  std::unique_ptr<SceneBuild> begin(Engine& engine, const BuildScene& entry, int buildIndex) override;
};

}  // namespace somnia
