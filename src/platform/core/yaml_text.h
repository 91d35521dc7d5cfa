#pragma once
// Parsing content text with yaml-cpp, with one message for text nested beyond the parser's depth limit
// (yaml-cpp itself says only "bad file").
#include <string>
#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

namespace somnia {

inline constexpr int kMaxYamlDepth = 499;  // yaml-cpp refuses 500 levels of lists and maps

// YAML::Load, throwing YAML::ParserException for syntax errors and for nesting deeper than kMaxYamlDepth.
YAML::Node loadYamlText(const std::string& text);

}  // namespace somnia
