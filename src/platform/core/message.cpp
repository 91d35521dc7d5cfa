/*
 * Gives each distinct message name a small integer id, and reads typed values out of message
 * arguments. The name table is shared by the whole process and only grows, so an id stays valid
 * once given.
 */
#include "platform/core/message.h"

#include <deque>
#include <unordered_map>

namespace somnia {

namespace {
struct Names {
  // The transparent hash lets find() take a string_view without building a string.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, Hash, std::equal_to<>> ids;
  // A deque does not move its elements when it grows at the end, so references returned by name()
  // stay valid.
  std::deque<std::string> names;
};
Names& names() {
  static Names n;
  return n;
}
}  // namespace

MessageId::MessageId(std::string_view name) {
  Names& n = names();
  auto it = n.ids.find(name);
  if (it != n.ids.end()) {
    id_ = it->second;
    return;
  }
  // The id is the index the name is about to take, so ids start at 0 and a negative one means no
  // name.
  id_ = static_cast<int>(n.names.size());
  n.names.emplace_back(name);
  n.ids.emplace(std::string(name), id_);
}

const std::string& MessageId::name() const {
  static const std::string none;
  return id_ < 0 ? none : names().names[static_cast<size_t>(id_)];
}

std::optional<std::string> MessageArg::text() const {
  if (auto* s = std::get_if<std::string>(&value_)) return *s;
  return std::nullopt;
}

std::optional<int> MessageArg::integer() const {
  if (auto* i = std::get_if<int>(&value_)) return *i;
  return std::nullopt;
}

std::optional<float> MessageArg::number() const {
  if (auto* f = std::get_if<float>(&value_)) return *f;
  if (auto* i = std::get_if<int>(&value_)) return static_cast<float>(*i);
  return std::nullopt;
}

std::string MessageArg::describe() const {
  if (auto s = text()) return "\"" + *s + "\"";
  // Integers go first because number() accepts them too and would print 3 as 3.000000.
  if (auto i = integer()) return std::to_string(*i);
  if (auto f = number()) return std::to_string(*f);
  return "no value";
}

}  // namespace somnia
