/*
 * Turns the YAML text of a stereo viewer's settings into a ViewerProfile. load reads the text and
 * hands it to parse, which starts from the defaults and overwrites one field for each key it
 * meets. Numeric settings pass through number, which checks their range, and fail reports problems
 * by file, line and column. Errors of the file reader and of the YAML parser are rethrown as
 * ViewerProfileError.
 */
#include "platform/render/gl/viewer_profile.h"

#include <yaml-cpp/yaml.h>

#include "platform/core/content_files.h"
#include "platform/core/yaml_text.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace somnia {

namespace {
// yaml-cpp counts lines and columns from 0 and editors from 1, so a mark of 2, 17 is reported as
// 3:18.
[[noreturn]] void fail(const std::string& file, const YAML::Node& at, const std::string& what) {
  const YAML::Mark m = at.Mark();
  throw ViewerProfileError(file + ":" + std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1) + ": " + what);
}

float number(const std::string& file, const YAML::Node& n, const std::string& key, float min, float max) {
  float v = 0;
  try {
    if (!n.IsScalar()) throw YAML::Exception(n.Mark(), "");
    v = n.as<float>();
  } catch (const YAML::Exception&) {
    fail(file, n, "expected a number for " + key);
  }
  // The finite check is needed because a NaN is neither below min nor above max, and YAML's .nan
  // and .inf convert to floats without an error. The limits themselves are accepted.
  if (!std::isfinite(v) || v < min || v > max)
    fail(file, n, key + " must be between " + std::to_string(min).substr(0, 5) + " and " + std::to_string(max).substr(0, 5));
  return v;
}
}  // namespace

ViewerProfile ViewerProfile::parse(const std::string& text, const std::string& file) {
  YAML::Node root;
  try {
    root = loadYamlText(text);
  } catch (const YAML::ParserException& e) {
    // msg is the bare message; what() would add yaml-cpp's own wording of the position.
    throw ViewerProfileError(file + ":" + std::to_string(e.mark.line + 1) + ":" + std::to_string(e.mark.column + 1) + ": " + e.msg);
  }
  ViewerProfile p;
  if (!root || root.IsNull()) return p;
  if (!root.IsMap()) fail(file, root, "a viewer profile is a map of settings");
  for (const auto& entry : root) {
    const std::string key = entry.first.as<std::string>();
    const YAML::Node& v = entry.second;
    if (key == "name") {
      if (!v.IsScalar()) fail(file, v, "name is a text");
      p.name = v.as<std::string>();
    } else if (key == "eyeSeparation") {
      p.eyeSeparation = number(file, v, key, 0, 0.2f);
    } else if (key == "interLensDistance") {
      p.interLensDistance = number(file, v, key, 0, 0.2f);
    } else if (key == "screenToLens") {
      p.screenToLens = number(file, v, key, 0.005f, 0.2f);
    } else if (key == "k1") {
      p.k1 = number(file, v, key, -1, 2);
    } else if (key == "k2") {
      p.k2 = number(file, v, key, -1, 2);
    } else if (key == "screenSize") {
      if (!v.IsSequence() || v.size() != 2) fail(file, v, "screenSize is [width, height] in metres");
      p.screenSize = {number(file, v[0], "screenSize", 0.01f, 1), number(file, v[1], "screenSize", 0.01f, 1)};
    } else {
      // Reported at the key, while bad values are reported at the value.
      fail(file, entry.first, "unknown key \"" + key + "\"");
    }
  }
  return p;
}

ViewerProfile ViewerProfile::load(const std::filesystem::path& file) {
  std::string text;
  try {
    text = readContentFile(file, file_kinds::kViewer);
  } catch (const ContentFileError& e) {
    throw ViewerProfileError(std::string("cannot read the viewer profile ") + e.what());
  }
  return parse(text, file.filename().string());
}

}  // namespace somnia
