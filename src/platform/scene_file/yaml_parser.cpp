/*
 * Turns YAML text into a tree of SceneNode values, or throws a SceneFileError with the line and
 * column of the trouble. The raw bytes are checked first, then libfyaml splits the text into
 * events, and a builder assembles nodes from them. Opened lists and maps wait on a stack while
 * their finished children gather in one shared vector; closing one folds its children into a node
 * and hands that to its parent. Anchored nodes are remembered by name, so an alias becomes a copy
 * of the node and the finished tree holds no references.
 */
#include "platform/scene_file/yaml_parser.h"

#include <libfyaml.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/scene_file/scene_file.h"

namespace somnia {

namespace {

struct ParserDeleter {
  void operator()(fy_parser* p) const { fy_parser_destroy(p); }
};
struct DiagDeleter {
  void operator()(fy_diag* d) const {
    fy_diag_set_collect_errors(d, false);  // frees the collected errors, which the last unref leaves behind
    fy_diag_unref(d);
  }
};

std::string_view textOf(fy_token* token) {
  if (!token) return {};
  size_t length = 0;
  const char* text = fy_token_get_text(token, &length);
  return text ? std::string_view(text, length) : std::string_view();
}

// libfyaml counts lines and columns from 0 and error messages count from 1, so a mark of 4, 0
// becomes 5:1.
SourceMark markOf(const fy_mark* m) { return m ? SourceMark{m->line + 1, m->column + 1} : SourceMark{1, 1}; }

bool isPlainNull(std::string_view s) { return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL"; }

// Counts the node, its keys and all that lies below its items: the list [a, [b, c]] gives 1 + 1 +
// 3 = 5.
std::size_t countNodes(const SceneNode& n) {
  std::size_t count = 1 + n.keys().size();
  for (const SceneNode& item : n.items()) count += countNodes(item);
  return count;
}

// YAML is Unicode text: a byte that breaks UTF-8, or a control character other than tab and line ends, is
// refused before the parser sees it, and so are directives (a "%" starting a line), which content files do
// not use and on which libfyaml can loop.
void checkText(std::string_view text, const std::string& file) {
  int line = 1, column = 1;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length: 0xC3 >> 5 is 0x6, so two bytes. A stray continuation byte
    // such as 0x80 matches no pattern, gets 0 and is refused.
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (ok && length == 2) ok = c >= 0xC2;  // no overlong forms
    if (!ok) throw SceneFileError(file, line, column, "", "the text is not UTF-8");
    if (c == '%' && column == 1)
      throw SceneFileError(file, line, column, "", "YAML directives are not read here (quote a text that starts with %)");
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      throw SceneFileError(file, line, column, "", std::string("a control character (") + hex + ") in the text");
    }
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      // Columns count characters, not bytes: a two-byte letter moves i by 2 but the column by 1.
      ++column;
    }
    i += length;
  }
}

constexpr std::size_t kMaxDepth = 200;  // the tree's readers recurse; no content file comes near

// Builds one tree from one text. It keeps only a reference to the file name, so the string must
// outlive it.
class TreeBuilder {
 public:
  explicit TreeBuilder(const std::string& file) : file_(file) {
    fy_diag_cfg dcfg;
    fy_diag_cfg_default(&dcfg);
    dcfg.fp = nullptr;
    dcfg.colorize = false;
    diag_.reset(fy_diag_create(&dcfg));
    // Errors are collected instead of printed, so that syntaxError() can read them back after
    // parsing stops.
    if (diag_) fy_diag_set_collect_errors(diag_.get(), true);
    fy_parse_cfg cfg{};
    // With duplicate keys allowed, the parser passes both pairs on, and SceneNode::insert decides
    // what becomes of them.
    cfg.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_ALLOW_DUPLICATE_KEYS);
    cfg.diag = diag_.get();
    parser_.reset(fy_parser_create(&cfg));
    if (!parser_) throw SceneFileError(file_, 1, 1, "", "the YAML parser could not be created");
  }

  SceneNode parse(std::string_view text) {
    if (fy_parser_set_string(parser_.get(), text.data(), text.size()) != 0) fail(SourceMark{1, 1}, "cannot read the text");
    bool inDocument = false, documentDone = false;
    while (fy_event* event = fy_parser_parse(parser_.get())) {
      // The guard frees the event on each way out of this round, including the `continue` and a
      // throw from a handler.
      Event e{parser_.get(), event};
      if (documentDone) continue;  // only the first document counts, but the rest must still parse
      switch (event->type) {
        case FYET_DOCUMENT_START: inDocument = true; break;
        case FYET_DOCUMENT_END:
          if (inDocument) documentDone = true;
          break;
        case FYET_MAPPING_START:
          open(true, markOf(fy_event_start_mark(event)), event->mapping_start.anchor);
          break;
        case FYET_SEQUENCE_START:
          open(false, markOf(fy_event_start_mark(event)), event->sequence_start.anchor);
          break;
        case FYET_MAPPING_END:
        case FYET_SEQUENCE_END: close(); break;
        case FYET_SCALAR: scalar(event); break;
        case FYET_ALIAS: alias(event); break;
        default: break;
      }
    }
    // A null event means either the end or an error, so the stream must be asked before the root
    // is trusted. Text without any node yields a null node at 1:1.
    if (fy_parser_get_stream_error(parser_.get())) syntaxError();
    if (!root_.isDefined()) return SceneNode::null(SourceMark{1, 1});
    return std::move(root_);
  }

 private:
  // Frees each event as soon as it is read.
  struct Event {
    fy_parser* parser;
    fy_event* event;
    ~Event() { fy_parser_event_free(parser, event); }
  };
  // An open list or map: its items (for a map, keys and values in turn) wait at the end of `pending_` from
  // `first` on, so that the node is made once, with room for exactly what it holds.
  struct Frame {
    bool map;
    SourceMark mark;
    std::string anchor;
    std::size_t first;
  };

  [[noreturn]] void fail(SourceMark m, const std::string& what) const {
    throw SceneFileError(file_, m.line, m.column, "", what);
  }

  [[noreturn]] void syntaxError() const {
    void* iter = nullptr;
    if (diag_)
      while (fy_diag_error* err = fy_diag_errors_iterate(diag_.get(), &iter))
        if (err->type == FYET_ERROR)
          fail(SourceMark{std::max(1, err->line), std::max(1, err->column)}, err->msg ? err->msg : "YAML syntax error");
    fail(SourceMark{1, 1}, "YAML syntax error");
  }

  void open(bool map, SourceMark mark, fy_token* anchor) {
    // 200 open lists and maps are accepted; the 201st is refused.
    if (stack_.size() >= kMaxDepth) fail(mark, "the value is nested too deeply");
    stack_.push_back(Frame{map, mark, std::string(textOf(anchor)), pending_.size()});
  }

  void close() {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    const std::size_t count = pending_.size() - f.first;
    SceneNode node = f.map ? SceneNode::map(f.mark) : SceneNode::sequence(f.mark);
    if (f.map) {
      if (count % 2) pending_.push_back(SceneNode::null(pending_.back().mark()));  // a key without a value
      // `count` was taken before a null was added for a missing value, hence the rounding up: 3
      // entries became 4 and make 2 pairs.
      node.reserve((count + 1) / 2);
      for (std::size_t i = f.first; i + 1 < pending_.size(); i += 2)
        node.insert(std::move(pending_[i]), std::move(pending_[i + 1]));
    } else {
      node.reserve(count);
      for (std::size_t i = f.first; i < pending_.size(); ++i) node.push(std::move(pending_[i]));
    }
    // The moved-out children must go before add() runs, because it tells keys from values by how
    // many entries the parent has pending.
    pending_.resize(f.first);
    // An anchor is stored only once its node is complete. Using a name again replaces the earlier
    // node for the aliases that follow.
    if (!f.anchor.empty()) anchors_[f.anchor] = node;
    add(std::move(node));
  }

  void scalar(fy_event* event) {
    fy_token* token = event->scalar.value;
    std::string_view text = textOf(token);
    SourceMark mark = markOf(fy_event_start_mark(event));
    const fy_scalar_style style = token ? fy_token_scalar_style(token) : FYSS_PLAIN;
    const bool quoted = style == FYSS_SINGLE_QUOTED || style == FYSS_DOUBLE_QUOTED;
    if (quoted && mark.column > 1) --mark.column;  // the parser marks the text; errors point at the quote
    // Only unquoted text can mean null; a quoted "null" or "" stays a string.
    SceneNode node = (style == FYSS_PLAIN && isPlainNull(text)) ? SceneNode::null(mark)
                                                                : SceneNode::scalar(std::string(text), mark, quoted);
    if (fy_token* anchor = event->scalar.anchor) anchors_[std::string(textOf(anchor))] = node;
    add(std::move(node));
  }

  void alias(fy_event* event) {
    std::string name(textOf(event->alias.anchor));
    SourceMark mark = markOf(fy_event_start_mark(event));
    if (mark.column > 1) --mark.column;  // at the "*"
    // Checked before the lookup, since an earlier node may bear the same name and would otherwise
    // be taken silently.
    for (const Frame& f : stack_)
      if (f.anchor == name) fail(mark, "the alias *" + name + " stands inside the node it names");
    auto it = anchors_.find(name);
    if (it == anchors_.end()) fail(mark, "no anchor &" + name + " before this alias");
    // The sum runs over the whole document and is checked before the copy. Nested aliases count in
    // full: if &a has 10 nodes, a list &b of ten *a adds 100, and one *b after it adds 101 more.
    aliasNodes_ += countNodes(it->second);
    if (aliasNodes_ > kMaxAliasNodes)
      fail(mark, "aliases expand the document to more than " + std::to_string(kMaxAliasNodes) + " nodes");
    add(SceneNode(it->second));
  }

  void add(SceneNode node) {
    // With nothing open, the node is the document's root.
    if (stack_.empty()) {
      if (!root_.isDefined()) root_ = std::move(node);
      return;
    }
    const Frame& top = stack_.back();
    // Keys sit at even offsets from `first`: with 2 entries pending the next is a key, with 3 it
    // is the value of the third.
    const bool isKey = top.map && (pending_.size() - top.first) % 2 == 0;
    if (isKey && !node.isScalar() && !node.isNull()) fail(node.mark(), "a key must be plain text");
    pending_.push_back(std::move(node));
  }

  const std::string& file_;
  std::unique_ptr<fy_diag, DiagDeleter> diag_;
  // Declared after `diag_` and so destroyed before it, as the parser reports through that object.
  std::unique_ptr<fy_parser, ParserDeleter> parser_;
  std::vector<Frame> stack_;
  std::vector<SceneNode> pending_;
  std::unordered_map<std::string, SceneNode> anchors_;
  std::size_t aliasNodes_ = 0;
  SceneNode root_;
};

}  // namespace

SceneNode parseYamlText(std::string_view text, const std::string& file) {
  // Must come first: the parser may only see text that passed these checks.
  checkText(text, file);
  return TreeBuilder(file).parse(text);
}

}  // namespace somnia
