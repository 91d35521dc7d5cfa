/*
 * Loads YAML asset files and converts their nodes to typed values, reporting problems as
 * AssetError with the file and, where known, the position. Callers get a root map from load(), may
 * check its keys with checkKeys(), and pass single nodes to the read functions. Numbers, colours
 * and vectors go through readWith() and the shared field codecs, while text and paths are handled
 * here. No state is kept between calls.
 */
#include "platform/render/asset_file.h"

#include "platform/core/assets.h"
#include "platform/core/content_files.h"
#include "platform/core/field_kinds.h"
#include "platform/core/safe_text.h"
#include "platform/core/yaml_text.h"
#include "platform/scene_file/yaml_tree.h"

namespace somnia::asset_file {

namespace {
std::string where(const std::filesystem::path& file, SourceMark m) {
  if (m.line == 0) return file.string();
  return file.string() + ":" + std::to_string(m.line) + ":" + std::to_string(m.column);
}
std::string where(const std::filesystem::path& file, const YAML::Mark& m) { return where(file, toSourceMark(m)); }

// Colours and vectors are read by the scene files' own codecs; they never need objects or assets.
class NoContext : public FieldContext {
 public:
  // The FieldError is caught in readWith(), which adds the file and key.
  GameObject* resolveObject(const SceneNode& node) override { throw FieldError("references are not allowed here", node); }
  AssetLibrary& assets() override { return library_; }

 private:
  AssetLibrary library_;
};

// T picks the readField overload. Both kinds of exception become AssetError here, so callers need
// to handle only one type.
template <class T>
T readWith(const std::filesystem::path& file, const YAML::Node& n, const std::string& key) {
  T value{};
  NoContext ctx;
  try {
    readField(toSceneNode(n), value, ctx);
  } catch (const FieldError& e) {
    throw AssetError(where(file, e.mark) + ": " + key + ": " + e.what());
  } catch (const YAML::Exception& e) {
    // yaml-cpp's what() already contains a line and column, so the bare msg is used to avoid
    // giving the position twice.
    throw AssetError(where(file, e.mark) + ": " + key + ": " + e.msg);
  }
  return value;
}
}  // namespace

YAML::Node load(const std::filesystem::path& file, const FileKind& kind) {
  YAML::Node root;
  try {
    root = loadYamlText(readContentFile(file, kind));
  } catch (const ContentFileError& e) {
    throw AssetError(e.what());
  } catch (const YAML::Exception& e) {
    throw AssetError(where(file, e.mark) + ": " + e.msg);
  }
  if (!root.IsMap()) throw AssetError(where(file, root.IsDefined() ? root.Mark() : YAML::Mark()) + ": expected a map of keys");
  return root;
}

void fail(const std::filesystem::path& file, const YAML::Node& node, const std::string& key, const std::string& message) {
  // Looking up a missing key yields an undefined node, which has no mark to ask for.
  throw AssetError(where(file, node.IsDefined() ? node.Mark() : YAML::Mark::null_mark()) + ": " +
                   (key.empty() ? "" : key + ": ") + message);
}

void checkKeys(const std::filesystem::path& file, const YAML::Node& map, std::initializer_list<const char*> allowed) {
  for (auto it = map.begin(); it != map.end(); ++it) {
    // A key that is itself a list or map becomes empty text, which matches no ordinary allowed
    // name, and fail() then leaves out the key prefix.
    std::string k = it->first.IsScalar() ? it->first.Scalar() : "";
    bool ok = false;
    for (const char* a : allowed) ok = ok || k == a;
    if (!ok) {
      std::string list;
      for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      fail(file, it->first, k, "unknown key (expected " + list + ")");
    }
  }
}

float readFloat(const std::filesystem::path& file, const YAML::Node& n, const std::string& key) {
  return readWith<float>(file, n, key);
}
int readInt(const std::filesystem::path& file, const YAML::Node& n, const std::string& key) {
  return readWith<int>(file, n, key);
}
std::string readText(const std::filesystem::path& file, const YAML::Node& n, const std::string& key) {
  // fail() doesn't return, so Scalar() is reached only for a scalar. An unquoted number is a
  // scalar as well: 12 is read as the text "12".
  if (!n.IsScalar()) fail(file, n, key, "expected a text, got " + nodeKindName(toSceneNode(n)));
  return n.Scalar();
}
Color readColor(const std::filesystem::path& file, const YAML::Node& n, const std::string& key) {
  return readWith<Color>(file, n, key);
}
Vec2 readVec2(const std::filesystem::path& file, const YAML::Node& n, const std::string& key) {
  return readWith<Vec2>(file, n, key);
}
Vec4 readVec4(const std::filesystem::path& file, const YAML::Node& n, const std::string& key) {
  return readWith<Vec4>(file, n, key);
}

std::filesystem::path readPath(const std::filesystem::path& file, const YAML::Node& n, const std::string& key) {
  std::string text = readText(file, n, key);
  std::filesystem::path p(text);
  // Empty text is refused here because it names no file.
  if (text.empty() || p.is_absolute()) fail(file, n, key, "expected a path relative to this file's folder, got \"" + printable(text) + "\"");
  try {
    // Confinement failures are reported again through fail(), which adds the position and key that
    // the caught error is not asked for.
    return confinedBeside(file, p, text);
  } catch (const ContentFileError& e) {
    fail(file, n, key, e.what());
  }
}

}  // namespace somnia::asset_file
