/*
 * Copies a yaml-cpp node tree into the loader's SceneNode tree by recursion, with 1-based marks,
 * and turns a tree that is too deep or too large into a FieldError.
 */
#include "platform/scene_file/yaml_tree.h"

#include <algorithm>

#include "platform/core/field_kinds.h"

namespace somnia {

SourceMark toSourceMark(const YAML::Mark& mark) {
  if (mark.is_null()) return {};
  return {std::max(1, mark.line + 1), std::max(1, mark.column + 1)};
}

namespace {

constexpr int kMaxDepth = 200;
constexpr long kMaxNodes = 1'000'000;  // aliases can repeat a subtree without end
struct TooLarge {};

// The budget is one counter shared by the whole recursion, so a subtree reached through two
// aliases is paid for twice.
SceneNode convert(const YAML::Node& node, int depth, long& budget) {
  if (!node.IsDefined()) return {};
  SourceMark mark = toSourceMark(node.Mark());
  if (--budget < 0) throw TooLarge{};
  if (depth > kMaxDepth) throw FieldError("the value is nested too deeply", mark);
  switch (node.Type()) {
    // yaml-cpp tags a quoted scalar "!" and a plain one "?", which gives the quoted flag.
    case YAML::NodeType::Scalar: return SceneNode::scalar(node.Scalar(), mark, node.Tag() == "!");
    case YAML::NodeType::Sequence: {
      SceneNode out = SceneNode::sequence(mark);
      for (const auto& item : node) out.push(convert(item, depth + 1, budget));
      return out;
    }
    case YAML::NodeType::Map: {
      SceneNode out = SceneNode::map(mark);
      for (auto it = node.begin(); it != node.end(); ++it)
        out.insert(convert(it->first, depth + 1, budget), convert(it->second, depth + 1, budget));
      return out;
    }
    default: return SceneNode::null(mark);
  }
}

}  // namespace

SceneNode toSceneNode(const YAML::Node& node) {
  long budget = kMaxNodes;
  try {
    return convert(node, 0, budget);
  } catch (const TooLarge&) {
    throw FieldError("the value is too large (through aliases)", toSourceMark(node.Mark()));
  }
}

}  // namespace somnia
