#pragma once
// yaml-cpp's nodes as the loader's own tree, for field reads. Marks become 1-based.
#include <yaml-cpp/yaml.h>

#include "platform/core/scene_node.h"

namespace somnia {

SourceMark toSourceMark(const YAML::Mark& mark);
// Throws FieldError for a value nested deeper than 200 levels or, through aliases, larger than a million nodes.
SceneNode toSceneNode(const YAML::Node& node);

}  // namespace somnia
