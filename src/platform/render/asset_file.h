#pragma once
// Reading the render assets' YAML files (materials, sprites, fonts) with errors that name the file, line and
// column: "materials/wall.yaml:4:12: colors._Color: expected a colour ...". Paths inside these files are
// relative to the file's own folder.
#include <filesystem>
#include <string>
#include <yaml-cpp/yaml.h>

#include "platform/core/content_files.h"
#include "platform/core/math.h"

namespace somnia::asset_file {

// Reads and parses `file` (a regular file within the kind's size limit); unreadable files, syntax errors and a
// top level that is not a map throw AssetError.
YAML::Node load(const std::filesystem::path& file, const FileKind& kind);
[[noreturn]] void fail(const std::filesystem::path& file, const YAML::Node& node, const std::string& key,
                       const std::string& message);
// Rejects keys outside `allowed` (a comma-separated list for the message).
void checkKeys(const std::filesystem::path& file, const YAML::Node& map, std::initializer_list<const char*> allowed);

float readFloat(const std::filesystem::path& file, const YAML::Node& n, const std::string& key);
int readInt(const std::filesystem::path& file, const YAML::Node& n, const std::string& key);
std::string readText(const std::filesystem::path& file, const YAML::Node& n, const std::string& key);
Color readColor(const std::filesystem::path& file, const YAML::Node& n, const std::string& key);
Vec2 readVec2(const std::filesystem::path& file, const YAML::Node& n, const std::string& key);
Vec4 readVec4(const std::filesystem::path& file, const YAML::Node& n, const std::string& key);
// A relative path written in `file`, resolved against its folder to a canonical path; absolute paths, and paths
// leading outside the content folder (through ".." or symbolic links), are refused.
std::filesystem::path readPath(const std::filesystem::path& file, const YAML::Node& n, const std::string& key);

}  // namespace somnia::asset_file
