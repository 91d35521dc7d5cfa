#pragma once
// Switch components: one parameter, `otherObject`, and a fixed action on one kind of component on that
// object: enable it, disable it, or write one of its parameters. A switch acts when it starts and, for
// holding switches, again every frame while its own object is active, so it keeps its target in that state.
//
// Every switch type is one row of a table; an area registers its table once:
//
//   const SwitchRow kRows[] = {
//       {"active_Autowalk2", SwitchWhen::EveryFrame, {{"VRLookWalk2", SwitchAction::Enable}}},
//       {"speed_autowalk2", SwitchWhen::EveryFrame, {{"VRLookWalk2_speed", SwitchAction::Set, "speed", "3"}}},
//   };
//   registerSwitchFamily(registry, kRows);
//
// The targets are looked up by their registered type names and kept until the scene's structure changes (a
// component or object added, destroyed or moved) or `otherObject` is another object, so that a holding
// switch costs little more than the writes themselves. A missing `otherObject`, a missing target component or an
// unknown parameter raise the engine's failure, which logs it and skips the rest of that action; the next
// frame tries again.
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/core/registry.h"

namespace somnia {

enum class SwitchAction { Enable, Disable, Set };
enum class SwitchWhen { AtStart, EveryFrame };

struct SwitchStep {
  const char* target;          // registered type name of the component on `otherObject`
  SwitchAction action;
  const char* field = nullptr; // Set: the parameter written
  const char* value = nullptr; // Set: its value, as a scene file would write it ("1.4", "true")
};

struct SwitchRow {
  const char* type;  // the switch's registered name
  SwitchWhen when;
  std::vector<SwitchStep> steps;  // done in order
};

// A switch that acts once, when it starts.
class Switch : public Component {
 public:
  explicit Switch(const SwitchRow& row);

  ObjectRef otherObject;

  const SwitchRow& row() const { return *row_; }
  void start() override { act(); }
  // Does the row's steps on `otherObject` now.
  void act();

  static void describe(TypeBuilder<Switch>& t) { t.field("otherObject", &Switch::otherObject); }

 private:
  void lookUpTargets(GameObject& object);

  // Each step's target, valid while the scene's structure version is `keptVersion_` and `otherObject` is
  // `keptObject_`. The first two are kept inline (no row has more today), the rest beside them. What every
  // frame reads stands together, ahead of what it does not.
  Component*& targetSlot(size_t step) { return step < 2 ? firstTargets_[step] : moreTargets_[step - 2]; }
  const SwitchRow* row_;
  const GameObject* keptObject_ = nullptr;
  const Scene* keptScene_ = nullptr;
  unsigned long keptVersion_ = 0;
  Component* firstTargets_[2] = {nullptr, nullptr};
  std::vector<Component*> moreTargets_;
  std::vector<SceneNode> values_;  // the Set values, parsed once
};

// A switch that also repeats its action every frame.
class HoldingSwitch : public Switch {
 public:
  using Switch::Switch;
  void update() override { act(); }
  static void describe(TypeBuilder<HoldingSwitch>& t) { t.field("otherObject", &HoldingSwitch::otherObject); }
};

// Registers one switch type per row. The rows must outlive the registry (static tables). Idempotent.
void registerSwitchFamily(ComponentRegistry& registry, std::span<const SwitchRow> rows);

}  // namespace somnia
