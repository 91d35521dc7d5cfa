#pragma once
// The content loader's YAML reader: text straight into the loader's own tree (libfyaml's event parser, no
// document model in between), with 1-based line and column marks and quoted-scalar flags.
#include <string>
#include <string_view>

#include "platform/core/scene_node.h"

namespace somnia {

// The first document of `text`; an empty text gives a null node. Throws SceneFileError naming `file` and
// the line and column of a syntax error. Aliases are copies of what their anchor names; copies may add at
// most kMaxAliasNodes nodes to a document, and an alias inside the node it names is an error, as is
// nesting deeper than 200 lists and maps.
SceneNode parseYamlText(std::string_view text, const std::string& file);

inline constexpr std::size_t kMaxAliasNodes = 1'000'000;

}  // namespace somnia
