/*
 * Lets an object answer pointer and selection events with lists of actions. Entries reach the
 * trigger list either from scene data, checked and built by readEntry through the field kind, or
 * from code through add. The handler overrides all lead into run, which walks the list in order
 * and fires the entries whose event matches. One name table serves loading, dumping, error
 * messages and the label passed to guard.
 */
#include "platform/ui/event_trigger.h"

#include "platform/core/field_dump.h"
#include "platform/core/registry.h"

namespace somnia {

namespace {
// Read in both directions: names to values when loading, values to names when dumping. An enum
// value without a row here could not be named in a scene and would dump as "unknown".
const std::pair<const char*, EventTriggerType> kTypes[] = {
    {"PointerEnter", EventTriggerType::PointerEnter},
    {"PointerExit", EventTriggerType::PointerExit},
    {"PointerDown", EventTriggerType::PointerDown},
    {"PointerUp", EventTriggerType::PointerUp},
    {"PointerClick", EventTriggerType::PointerClick},
    {"InitializePotentialDrag", EventTriggerType::InitializePotentialDrag},
    {"BeginDrag", EventTriggerType::BeginDrag},
    {"Drag", EventTriggerType::Drag},
    {"EndDrag", EventTriggerType::EndDrag},
    {"Drop", EventTriggerType::Drop},
    {"Select", EventTriggerType::Select},
    {"Deselect", EventTriggerType::Deselect},
    {"Submit", EventTriggerType::Submit},
    {"Cancel", EventTriggerType::Cancel},
};

std::string typeNames() {
  std::string s;
  for (auto& [name, type] : kTypes) s += (s.empty() ? "" : ", ") + std::string(name);
  return s;
}
}  // namespace

const char* eventTriggerTypeName(EventTriggerType type) {
  for (auto& [name, t] : kTypes)
    if (t == type) return name;
  return "unknown";
}

namespace {

// Checks the whole node before touching v: the entry is built in a local and moved over at the
// end, so a thrown FieldError leaves v as it was. A successful read replaces v entirely, including
// any callbacks code had added to it.
void readEntry(const SceneNode& n, EventTriggerEntry& v, FieldContext& ctx) {
  if (!n.isMap()) throw FieldError("expected an event trigger entry {event, calls}, got " + nodeKindName(n), n);
  for (const SceneNode& k : n.keys()) {
    // A key that is not a scalar becomes an empty string, which matches neither allowed name and
    // so is rejected below like any unknown key.
    const std::string key = k.isScalar() ? k.text() : std::string();
    if (key != "event" && key != "calls")
      throw FieldError("unknown key \"" + key + "\" in an event trigger entry (expected event and calls)", k);
  }
  if (!n["event"].isDefined()) throw FieldError("an event trigger entry needs an event (" + typeNames() + ")", n);
  std::string name = scalarOf(n["event"], "an event name");
  EventTriggerEntry entry;
  bool known = false;
  for (auto& [label, type] : kTypes)
    if (name == label) {
      entry.eventID = type;
      known = true;
    }
  if (!known) throw FieldError("expected one of " + typeNames() + ", got \"" + name + "\"", n["event"]);
  readField(n["calls"], entry.calls, ctx);
  v = std::move(entry);
}

void dumpEntry(const EventTriggerEntry& v, DumpValue& out) {
  out.json = {{"event", eventTriggerTypeName(v.eventID)}, {"calls", dumpField(v.calls)}};
}

}  // namespace

const FieldKind& FieldKindOf<EventTriggerEntry>::get() {
  // Built on the first call and shared afterwards, so callers can hold the reference for the rest
  // of the program.
  static const StructKind<EventTriggerEntry> kind("event trigger entry", readEntry, dumpEntry);
  return kind;
}

EventTriggerEntry& EventTrigger::add(EventTriggerType type, std::function<void(BaseEventData&)> callback) {
  EventTriggerEntry entry;
  entry.eventID = type;
  // An empty std::function throws when called, so it is not stored; the entry is still added, and
  // its callbacks can be filled through the returned reference.
  if (callback) entry.callbacks.push_back(std::move(callback));
  triggers.push_back(std::move(entry));
  return triggers.back();
}

void EventTrigger::run(EventTriggerType type, BaseEventData& data) {
  const char* name = eventTriggerTypeName(type);
  // By index: a call may add entries, which then run from the next event on.
  const size_t count = triggers.size();
  // The second test ends the walk early when a call has shortened the list. With three entries, if
  // the first removes the last, the loop stops after index 1 instead of reading index 2.
  for (size_t i = 0; i < count && i < triggers.size(); ++i) {
    if (triggers[i].eventID != type) continue;
    // Copies: a call may change the list while it runs.
    for (size_t k = 0; k < triggers[i].calls.size(); ++k) {
      MessageCall call = triggers[i].calls[k];
      engine().guard(*this, name, [&] { call.invoke(); });
    }
    // Within one entry the scene's calls run before the code callbacks, and only the callbacks
    // receive the event data.
    for (size_t k = 0; k < triggers[i].callbacks.size(); ++k) {
      auto callback = triggers[i].callbacks[k];
      engine().guard(*this, name, [&] { callback(data); });
    }
  }
}

void EventTrigger::describe(TypeBuilder<EventTrigger>& t) { t.field("triggers", &EventTrigger::triggers); }

}  // namespace somnia
