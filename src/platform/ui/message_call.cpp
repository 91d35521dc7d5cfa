/*
 * Converts message calls between scene data and MessageCall, and sends them. The reader and the
 * dumper are tied into one StructKind, so a key added to one has to be added to the other for
 * values to survive a round trip.
 */
#include "platform/ui/message_call.h"

#include "platform/core/field_dump.h"

namespace somnia {

void MessageCall::invoke(const MessageArg& fallback) const {
  target->send(method, argument.none() ? fallback : argument, Receiver::Required);
}

namespace {

void readCall(const SceneNode& n, MessageCall& v, FieldContext& ctx) {
  if (!n.isMap()) throw FieldError("expected a message call {target, method}, got " + nodeKindName(n), n);
  int arguments = 0;
  for (const SceneNode& k : n.keys()) {
    const std::string key = k.isScalar() ? k.text() : std::string();
    if (key == "int" || key == "float" || key == "text") ++arguments;
    else if (key != "target" && key != "method")
      throw FieldError("unknown key \"" + key + "\" in a message call (expected target, method, and int, float or text)", k);
  }
  // Two of the three keys together are refused rather than ranked, so the if chain below finds at
  // most one.
  if (arguments > 1) throw FieldError("a message call takes one argument: int, float or text", n);
  // Filled apart from v, so a field error thrown halfway leaves the caller's value as it was.
  MessageCall call;
  readField(n["target"], call.target, ctx);
  if (!n["method"].isDefined()) throw FieldError("a message call needs a method", n);
  call.method = scalarOf(n["method"], "a method name");
  if (call.method.empty()) throw FieldError("a message call needs a method", n["method"]);
  if (const SceneNode& a = n["int"]; a.isDefined()) {
    int i = 0;
    readField(a, i, ctx);
    call.argument = i;
  } else if (const SceneNode& f = n["float"]; f.isDefined()) {
    call.argument = floatOf(f);
  } else if (const SceneNode& t = n["text"]; t.isDefined()) {
    call.argument = isNullNode(t) ? std::string() : scalarOf(t, "a text");
  }
  v = std::move(call);
}

void dumpCall(const MessageCall& v, DumpValue& out) {
  nlohmann::json j = {{"target", dumpField(v.target)}, {"method", v.method}};
  // Integer is asked before number, so a value that answers to both is saved as int.
  if (auto i = v.argument.integer()) j["int"] = *i;
  else if (auto t = v.argument.text()) j["text"] = *t;
  else if (auto f = v.argument.number()) j["float"] = *f;
  out.json = std::move(j);
}

}  // namespace

const FieldKind& FieldKindOf<MessageCall>::get() {
  static const StructKind<MessageCall> kind("message call", readCall, dumpCall);
  return kind;
}

}  // namespace somnia
