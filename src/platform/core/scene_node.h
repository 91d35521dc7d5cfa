#pragma once
// The content loader's own document tree: what scene, prefab and other content files parse into, whatever
// parser read the text. Every node keeps the 1-based line and column it stood at, so that errors can name
// them. Field kinds read from this tree, never from a parser's own types.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace somnia {

struct SourceMark {
  int line = 0;  // 1-based; 0 when unknown
  int column = 0;
};

class SceneNode {
 public:
  enum class Kind : std::uint8_t { Undefined, Null, Scalar, Sequence, Map };

  SceneNode() = default;
  static SceneNode null(SourceMark m) { SceneNode n; n.kind_ = Kind::Null; n.mark_ = m; return n; }
  static SceneNode scalar(std::string text, SourceMark m, bool quoted = false) {
    SceneNode n; n.kind_ = Kind::Scalar; n.text_ = std::move(text); n.mark_ = m; n.quoted_ = quoted; return n;
  }
  static SceneNode sequence(SourceMark m) { SceneNode n; n.kind_ = Kind::Sequence; n.mark_ = m; return n; }
  static SceneNode map(SourceMark m) { SceneNode n; n.kind_ = Kind::Map; n.mark_ = m; return n; }

  Kind kind() const { return kind_; }
  bool isDefined() const { return kind_ != Kind::Undefined; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isScalar() const { return kind_ == Kind::Scalar; }
  bool isSequence() const { return kind_ == Kind::Sequence; }
  bool isMap() const { return kind_ == Kind::Map; }
  SourceMark mark() const { return mark_; }

  // A scalar's text; a quoted scalar is always a string ("null" in quotes is not null).
  const std::string& text() const { return text_; }
  bool quoted() const { return quoted_; }

  // Sequence items, or map values in file order; an index or key that is not there gives an undefined node.
  std::size_t size() const { return items_.size(); }
  const SceneNode& operator[](std::size_t i) const { return i < items_.size() ? items_[i] : undefined(); }
  const SceneNode& operator[](std::string_view key) const {
    for (std::size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i].text_ == key) return items_[i];
    return undefined();
  }
  const std::vector<SceneNode>& items() const { return items_; }
  // A map's keys, parallel to items().
  const std::vector<SceneNode>& keys() const { return keys_; }

  void push(SceneNode item) { items_.push_back(std::move(item)); }
  void reserve(std::size_t n) {
    items_.reserve(n);
    if (kind_ == Kind::Map) keys_.reserve(n);
  }
  void insert(SceneNode key, SceneNode value) { keys_.push_back(std::move(key)); items_.push_back(std::move(value)); }

  static const SceneNode& undefined() {
    static const SceneNode none;
    return none;
  }

 private:
  Kind kind_ = Kind::Undefined;
  bool quoted_ = false;
  SourceMark mark_;
  std::string text_;
  std::vector<SceneNode> items_;
  std::vector<SceneNode> keys_;
};

}  // namespace somnia
