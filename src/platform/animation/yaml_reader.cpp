/*
 * Turns yaml-cpp nodes into checked values, and problems into a LoadError with file, position and
 * field path. A failed check ends in fail(), which throws ParseFailure and does not return, so the
 * code after a check can rely on it. Callers build the field path with fieldName() and indexName()
 * as they go down the tree. readTextFile() stands apart: it returns a file error in its result
 * instead of throwing ParseFailure.
 */
#include "platform/animation/yaml_reader.h"

#include <cmath>

#include "platform/core/yaml_text.h"

namespace somnia {

std::string LoadError::describe() const {
  std::string text = file.empty() ? "<text>" : file;
  if (line > 0) {
    text += ":" + std::to_string(line);
    if (column > 0) text += ":" + std::to_string(column);
  }
  text += ": ";
  if (!field.empty()) text += field + ": ";
  text += message;
  return text;
}

namespace animation_internal {
namespace {

// Supplies the "got ..." part of the messages. A null node, such as a key written without a value,
// comes out as "nothing".
std::string quoted(const YAML::Node& node) {
  if (node.IsScalar()) return "'" + node.Scalar() + "'";
  if (node.IsSequence()) return "a list";
  if (node.IsMap()) return "a map";
  return "nothing";
}

}  // namespace

std::string fieldName(std::string_view base, std::string_view key) {
  if (base.empty()) return std::string(key);
  std::string name(base);
  name += '.';
  name += key;
  return name;
}

std::string indexName(std::string_view base, std::size_t index) {
  return std::string(base) + "[" + std::to_string(index) + "]";
}

YAML::Node YamlReader::parseDocument(std::string_view text) const {
  YAML::Node root;
  try {
    root = loadYamlText(std::string(text));
  } catch (const YAML::Exception& e) {
    // yaml-cpp's own syntax errors carry a mark, so they are reported with a position like the
    // checks made here.
    fail(e.mark, "", e.msg);
  }
  if (!root || root.IsNull()) fail(YAML::Mark(), "", "the file is empty; expected a map of fields");
  if (!root.IsMap()) fail(root, "", "expected a map of fields at the top, got " + quoted(root));
  return root;
}

LoadError YamlReader::errorAt(const YAML::Mark& at, std::string_view field, std::string message) const {
  LoadError error;
  error.file = file_;
  // yaml-cpp counts from 0; an unknown place has a negative line.
  error.line = at.line >= 0 ? at.line + 1 : 0;
  error.column = at.line >= 0 && at.column >= 0 ? at.column + 1 : 0;
  error.field = std::string(field);
  error.message = std::move(message);
  return error;
}

void YamlReader::fail(const YAML::Mark& at, std::string_view field, std::string message) const {
  throw ParseFailure{errorAt(at, field, std::move(message))};
}

void YamlReader::fail(const YAML::Node& at, std::string_view field, std::string message) const {
  // An undefined node has no position. The null mark has a negative line, which errorAt() turns
  // into "not known".
  fail(at.IsDefined() ? at.Mark() : YAML::Mark::null_mark(), field, std::move(message));
}

// Unknown keys fail instead of being skipped, so a misspelt field is reported at its own position
// along with the names that would be accepted.
void YamlReader::requireMap(const YAML::Node& node, std::string_view field,
                            std::initializer_list<std::string_view> allowed) const {
  if (!node.IsMap()) fail(node, field, "expected a map, got " + quoted(node));
  for (const auto& entry : node) {
    const YAML::Node key = entry.first;  // a copy: yaml-cpp's iterator hands out temporaries
    if (!key.IsScalar()) fail(key, field, "field names must be plain words");
    bool known = false;
    for (std::string_view name : allowed) known = known || key.Scalar() == name;
    if (!known) {
      std::string list;
      for (std::string_view name : allowed) list += (list.empty() ? "" : ", ") + std::string(name);
      fail(key, fieldName(field, key.Scalar()), "unknown field (expected one of: " + list + ")");
    }
  }
}

void YamlReader::requireSequence(const YAML::Node& node, std::string_view field) const {
  if (!node.IsSequence()) fail(node, field, "expected a list, got " + quoted(node));
}

YAML::Node YamlReader::required(const YAML::Node& map, std::string_view key, std::string_view base) const {
  // On a const node operator[] only looks the key up, and a missing one gives an undefined node. A
  // key written without a value is defined, so it passes here and is rejected by the typed read
  // that follows.
  YAML::Node value = map[std::string(key)];
  if (!value.IsDefined()) fail(map, fieldName(base, key), "is missing");
  return value;
}

float YamlReader::readFloat(const YAML::Node& node, std::string_view field) const {
  float value = 0.0f;
  // decode() reports failure by returning false, where as<float>() would throw without knowing the
  // field.
  if (!node.IsScalar() || !YAML::convert<float>::decode(node, value)) {
    fail(node, field, "expected a number, got " + quoted(node));
  }
  // YAML has .inf and .nan as valid floats, so decoding alone would let them through.
  if (!std::isfinite(value)) fail(node, field, "expected a finite number, got " + quoted(node));
  return value;
}

int YamlReader::readInt(const YAML::Node& node, std::string_view field) const {
  int value = 0;
  // Decoding must use up the whole scalar, so 1.5 is refused and not cut to 1.
  if (!node.IsScalar() || !YAML::convert<int>::decode(node, value)) {
    fail(node, field, "expected a whole number, got " + quoted(node));
  }
  return value;
}

bool YamlReader::readBool(const YAML::Node& node, std::string_view field) const {
  bool value = false;
  if (!node.IsScalar() || !YAML::convert<bool>::decode(node, value)) {
    fail(node, field, "expected true or false, got " + quoted(node));
  }
  return value;
}

// Other plain scalars pass as their text: an unquoted 12 or true is read as "12" or "true".
std::string YamlReader::readString(const YAML::Node& node, std::string_view field) const {
  if (!node.IsScalar()) fail(node, field, "expected text, got " + quoted(node));
  return node.Scalar();
}

LoadResult<std::string> readTextFile(const std::filesystem::path& file, const FileKind& kind) {
  try {
    return readContentFile(file, kind);
  } catch (const ContentFileError& e) {
    // Line and column 0 with an empty field mark a problem with the file as a whole.
    return LoadError{file.string(), 0, 0, "", e.reason()};
  }
}

}  // namespace animation_internal
}  // namespace somnia
