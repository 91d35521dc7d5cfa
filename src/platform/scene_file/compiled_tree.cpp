/*
 * Turns a parsed tree into bytes and back. A compiled tree is the magic, the source text's size
 * and hash in eight bytes each, then the nodes depth first. readCompiledTree compares that header
 * with the text in hand before it builds a node, and returns nothing on a mismatch or a damaged
 * tree. putNode and Reader::node mirror each other, so a change of layout must be made in both.
 */
#include "platform/scene_file/compiled_tree.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace somnia {

namespace {

// The length is given because the literal ends in a zero byte that belongs to the magic.
constexpr std::string_view kMagic{"SOMNTREE1\0", 10};
// Bounds the recursion of Reader::node, so a damaged file cannot exhaust the stack.
constexpr int kMaxDepth = 512;

// A stamp of the text, eight bytes at a time (a loaded scene's text is hashed at every load).
std::uint64_t hashOf(std::string_view text) {
  // The size takes part because the tail is padded with zeros: without it, a text and the same
  // text with a zero byte added could hash alike.
  std::uint64_t h = 1469598103934665603ull ^ text.size();
  auto mix = [&h](std::uint64_t word) {
    h ^= word * 0x9E3779B97F4A7C15ull;
    h = (h << 27 | h >> 37) * 0xC2B2AE3D27D4EB4Full;
  };
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    // Copied, not cast, since the text need not be aligned for an eight-byte read.
    std::memcpy(&word, text.data() + i, 8);
    mix(word);
  }
  // Holds the last 0 to 7 bytes. It is mixed in even when empty, which the reading side repeats
  // since it uses the same function.
  std::uint64_t tail = 0;
  std::memcpy(&tail, text.data() + i, text.size() - i);
  mix(tail);
  return h;
}

// Writes seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC
// 02, and numbers below 128 take one byte.
void putNumber(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void putNode(std::string& out, const SceneNode& n) {
  // The kind sits in the low seven bits and the quoted flag in the top one.
  out.push_back(static_cast<char>(static_cast<unsigned>(n.kind()) | (n.quoted() ? 0x80u : 0u)));
  // A negative line would turn into a huge unsigned number and take ten bytes, so it is written as
  // 0.
  putNumber(out, static_cast<std::uint64_t>(std::max(0, n.mark().line)));
  putNumber(out, static_cast<std::uint64_t>(std::max(0, n.mark().column)));
  switch (n.kind()) {
    case SceneNode::Kind::Scalar:
      putNumber(out, n.text().size());
      out += n.text();
      break;
    case SceneNode::Kind::Sequence:
      putNumber(out, n.size());
      for (const SceneNode& item : n.items()) putNode(out, item);
      break;
    case SceneNode::Kind::Map:
      putNumber(out, n.size());
      // Keys and values alternate, the order in which Reader::node takes them.
      for (std::size_t i = 0; i < n.size(); ++i) {
        putNode(out, n.keys()[i]);
        putNode(out, n.items()[i]);
      }
      break;
    default: break;
  }
}

// Reads what putNode wrote; any byte out of place makes the whole tree unusable.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == end_; }

  std::uint64_t number() {
    std::uint64_t v = 0;
    // Ten bytes are enough for 64 bits; a tenth byte that still announces another one fails.
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ == end_) return fail();
      const auto byte = static_cast<unsigned char>(*at_++);
      v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return v;
    }
    return fail();
  }
  std::uint64_t fixed() {
    std::uint64_t v = 0;
    if (end_ - at_ < 8) return fail();
    std::memcpy(&v, at_, 8);
    at_ += 8;
    return v;
  }
  bool skip(std::string_view expected) {
    if (static_cast<std::size_t>(end_ - at_) < expected.size() || std::memcmp(at_, expected.data(), expected.size()) != 0)
      return fail() != 0;
    at_ += expected.size();
    return true;
  }

  SceneNode node(int depth) {
    // The comma marks the failure first and then returns an empty node, which the caller must not
    // use before asking ok().
    if (!ok_ || at_ == end_ || depth > kMaxDepth) return fail(), SceneNode();
    const auto tag = static_cast<unsigned char>(*at_++);
    const bool quoted = tag & 0x80;
    const auto kind = static_cast<SceneNode::Kind>(tag & 0x7f);
    SourceMark mark;
    mark.line = static_cast<int>(number());
    mark.column = static_cast<int>(number());
    switch (kind) {
      case SceneNode::Kind::Null: return SceneNode::null(mark);
      case SceneNode::Kind::Scalar: {
        const std::uint64_t length = number();
        // A failed number() returns 0 and would pass for an empty text, so ok_ is asked as well.
        if (!ok_ || length > static_cast<std::uint64_t>(end_ - at_)) return fail(), SceneNode();
        SceneNode n = SceneNode::scalar(std::string(at_, length), mark, quoted);
        at_ += length;
        return n;
      }
      case SceneNode::Kind::Sequence:
      case SceneNode::Kind::Map: {
        const bool map = kind == SceneNode::Kind::Map;
        const std::uint64_t count = number();
        // Every node takes at least three bytes, which bounds what a count may claim.
        if (!ok_ || count > static_cast<std::uint64_t>(end_ - at_) / 3) return fail(), SceneNode();
        SceneNode n = map ? SceneNode::map(mark) : SceneNode::sequence(mark);
        n.reserve(count);
        for (std::uint64_t i = 0; i < count && ok_; ++i) {
          if (map) {
            // Read in a statement of its own, because the order in which call arguments are
            // evaluated is not fixed and both reads move at_.
            SceneNode key = node(depth + 1);
            n.insert(std::move(key), node(depth + 1));
          } else {
            n.push(node(depth + 1));
          }
        }
        return n;
      }
      default: return fail(), SceneNode();
    }
  }

 private:
  std::uint64_t fail() {
    ok_ = false;
    // Moving to the end makes later reads fail as well, so one check of ok() after the whole tree
    // is enough.
    at_ = end_;
    return 0;
  }
  const char* at_;
  const char* end_;
  bool ok_ = true;
};

}  // namespace

std::string compileTree(const SceneNode& root, std::string_view sourceText) {
  std::string out(kMagic);
  const std::uint64_t size = sourceText.size(), hash = hashOf(sourceText);
  out.append(reinterpret_cast<const char*>(&size), 8);
  out.append(reinterpret_cast<const char*>(&hash), 8);
  putNode(out, root);
  return out;
}

std::optional<SceneNode> readCompiledTree(std::string_view bytes, std::string_view sourceText) {
  Reader in(bytes);
  // The size is compared first, so a text of another length is not hashed. ok() follows each
  // number because a failed read gives 0, which is also the size of an empty text.
  if (!in.skip(kMagic) || in.fixed() != sourceText.size() || !in.ok() || in.fixed() != hashOf(sourceText) || !in.ok())
    return std::nullopt;
  SceneNode root = in.node(0);
  // Bytes left over after the root mean the tree is not what putNode wrote.
  if (!in.ok() || !in.atEnd()) return std::nullopt;
  return root;
}

}  // namespace somnia
