#pragma once
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include <yaml-cpp/yaml.h>

#include "platform/animation/load_result.h"
#include "platform/core/content_files.h"

// Shared by the asset readers; not part of the layer's interface.
namespace somnia::animation_internal {

// Thrown inside the readers only, and turned into a LoadError at their edge.
struct ParseFailure {
  LoadError error;
};

// "base.key", or "key" when base is empty.
std::string fieldName(std::string_view base, std::string_view key);
// "base[index]"
std::string indexName(std::string_view base, std::size_t index);

// Typed, checked reads from a yaml-cpp tree that fail with the file, line, column and field.
class YamlReader {
 public:
  explicit YamlReader(std::string file) : file_(std::move(file)) {}

  // Parses the text; an empty document or one that is not a map fails.
  YAML::Node parseDocument(std::string_view text) const;

  LoadError errorAt(const YAML::Mark& at, std::string_view field, std::string message) const;
  [[noreturn]] void fail(const YAML::Mark& at, std::string_view field, std::string message) const;
  [[noreturn]] void fail(const YAML::Node& at, std::string_view field, std::string message) const;

  // Fails unless the node is a map whose keys are all among `allowed`.
  void requireMap(const YAML::Node& node, std::string_view field,
                  std::initializer_list<std::string_view> allowed) const;
  void requireSequence(const YAML::Node& node, std::string_view field) const;
  // The value under `key`, failing at the map when it is missing.
  YAML::Node required(const YAML::Node& map, std::string_view key, std::string_view base) const;

  float readFloat(const YAML::Node& node, std::string_view field) const;  // finite numbers only
  int readInt(const YAML::Node& node, std::string_view field) const;
  bool readBool(const YAML::Node& node, std::string_view field) const;
  std::string readString(const YAML::Node& node, std::string_view field) const;

 private:
  std::string file_;
};

// The whole file as text (a regular file within the kind's size limit), or a LoadError naming it.
LoadResult<std::string> readTextFile(const std::filesystem::path& file, const FileKind& kind);

}  // namespace somnia::animation_internal
