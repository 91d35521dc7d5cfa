#include "platform/ui/message_call.h"

namespace somnia {

void MessageCall::invoke(const MessageArg& fallback) const {
  target->send(method, argument.none() ? fallback : argument, Receiver::Required);
}

void FieldCodec<MessageCall>::read(const YAML::Node& n, MessageCall& v, FieldContext& ctx) {
  if (!n.IsMap()) throw FieldError("expected a message call {target, method}, got " + nodeKindName(n), n);
  int arguments = 0;
  for (auto it = n.begin(); it != n.end(); ++it) {
    const std::string key = it->first.IsScalar() ? it->first.Scalar() : std::string();
    if (key == "int" || key == "float" || key == "text") ++arguments;
    else if (key != "target" && key != "method")
      throw FieldError("unknown key \"" + key + "\" in a message call (expected target, method, and int, float or text)", it->first);
  }
  if (arguments > 1) throw FieldError("a message call takes one argument: int, float or text", n);
  MessageCall call;
  FieldCodec<ObjectRef>::read(n["target"], call.target, ctx);
  if (!n["method"]) throw FieldError("a message call needs a method", n);
  call.method = scalarOf(n["method"], "a method name");
  if (call.method.empty()) throw FieldError("a message call needs a method", n["method"]);
  if (auto a = n["int"]) {
    int i = 0;
    FieldCodec<int>::read(a, i, ctx);
    call.argument = i;
  } else if (auto f = n["float"]) {
    call.argument = floatOf(f);
  } else if (auto t = n["text"]) {
    call.argument = isNullNode(t) ? std::string() : scalarOf(t, "a text");
  }
  v = std::move(call);
}

nlohmann::json FieldCodec<MessageCall>::dump(const MessageCall& v) {
  nlohmann::json j = {{"target", dumpObjectRef(v.target.get())}, {"method", v.method}};
  if (auto i = v.argument.integer()) j["int"] = *i;
  else if (auto t = v.argument.text()) j["text"] = *t;
  else if (auto f = v.argument.number()) j["float"] = *f;
  return j;
}

}  // namespace somnia
