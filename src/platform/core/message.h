#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace somnia {

// The optional argument of a named message or a delayed call: no value, or one int, float or text.
class MessageArg {
 public:
  MessageArg() = default;
  MessageArg(int v) : value_(v) {}
  MessageArg(float v) : value_(v) {}
  MessageArg(std::string v) : value_(std::move(v)) {}
  MessageArg(const char* v) : value_(std::string(v)) {}
  MessageArg(std::string_view v) : value_(std::string(v)) {}

  bool none() const { return std::holds_alternative<std::monostate>(value_); }
  std::optional<std::string> text() const;
  std::optional<int> integer() const;
  std::optional<float> number() const;  // a float, or an int widened
  std::string describe() const;

 private:
  std::variant<std::monostate, int, float, std::string> value_;
};

// A message name interned once; sending by id avoids hashing the text again.
class MessageId {
 public:
  MessageId() = default;
  explicit MessageId(std::string_view name);
  int value() const { return id_; }
  const std::string& name() const;
  friend bool operator==(MessageId a, MessageId b) { return a.id_ == b.id_; }
  bool valid() const { return id_ >= 0; }

 private:
  int id_ = -1;
};

enum class Receiver { NotRequired, Required };

}  // namespace somnia
