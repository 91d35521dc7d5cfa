#pragma once
// The compiled form of a content file: its parsed tree in a compact binary form, made at build time
// (somnia_compile_content) so that loading skips the YAML parser. The text stays the source: a compiled
// tree carries the size and hash of the text it came from and is used only while they match, and its
// marks are the text's lines and columns, so errors still name the text file's line.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/scene_node.h"

namespace somnia {

std::string compileTree(const SceneNode& root, std::string_view sourceText);
// The tree, or nothing when `bytes` were made from another text (or are not a compiled tree at all).
std::optional<SceneNode> readCompiledTree(std::string_view bytes, std::string_view sourceText);

}  // namespace somnia
