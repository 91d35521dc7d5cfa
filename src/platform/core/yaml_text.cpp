/*
 * Parses YAML and rethrows yaml-cpp's depth error as a ParserException whose mark is clamped to
 * zero or more, so callers can print a position.
 */
#include "platform/core/yaml_text.h"

namespace somnia {

YAML::Node loadYamlText(const std::string& text) {
  try {
    return YAML::Load(text);
  } catch (const YAML::DeepRecursion& e) {
    YAML::Mark mark = e.mark;
    if (mark.line < 0) mark.line = 0;
    if (mark.column < 0) mark.column = 0;
    throw YAML::ParserException(mark, "lists and maps nest more than " + std::to_string(kMaxYamlDepth) +
                                          " levels deep, more than a content file may");
  }
}

}  // namespace somnia
