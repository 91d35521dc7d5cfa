/*
 * Carries out table-driven switches: each row becomes a component type whose steps enable, disable
 * or write parameters of components on otherObject. The constructor turns the values into nodes
 * once, and act() runs the steps in row order. Between runs the target pointers are kept; they are
 * looked up again when the object or the scene's structure version differs, since they may then be
 * stale.
 */
#include "triggers/switches.h"

namespace somnia {

namespace {

// Switch values are plain scalars: they never name objects, and assets come from the engine's library.
class SwitchValueContext : public FieldContext {
 public:
  explicit SwitchValueContext(Engine& engine) : engine_(engine) {}
  GameObject* resolveObject(const SceneNode& node) override {
    throw FieldError("a switch cannot set an object reference", node);
  }
  AssetLibrary& assets() override { return engine_.assets(); }

 private:
  Engine& engine_;
};

Component& targetOf(GameObject& object, const char* type) {
  Component* target = object.getComponent(type);
  if (!target) throw MissingReference(std::string("\"") + object.path() + "\" has no " + type);
  return *target;
}

}  // namespace

// With three steps moreTargets_ gets one slot, which targetSlot(2) reaches as index 0.
Switch::Switch(const SwitchRow& row) : row_(&row), moreTargets_(row.steps.size() > 2 ? row.steps.size() - 2 : 0) {
  values_.reserve(row.steps.size());
  // Steps without a value get a null node, so that values_[i] belongs to step i.
  for (const SwitchStep& step : row.steps) values_.push_back(step.value ? SceneNode::scalar(step.value, {}) : SceneNode::null({}));
}

void Switch::lookUpTargets(GameObject& object) {
  keptObject_ = nullptr;  // until every target is found
  for (size_t i = 0; i < row_->steps.size(); ++i) targetSlot(i) = &targetOf(object, row_->steps[i].target);
  keptObject_ = &object;
  keptScene_ = &object.scene();
  keptVersion_ = keptScene_->structureVersion();
}

void Switch::act() {
  GameObject& object = *otherObject;
  // keptObject_ is null before the first lookup and after a failed one, so the left test decides
  // and keptScene_ is not dereferenced while still null.
  if (&object != keptObject_ || keptScene_->structureVersion() != keptVersion_) lookUpTargets(object);
  for (size_t i = 0; i < row_->steps.size(); ++i) {
    const SwitchStep& step = row_->steps[i];
    Component& target = *targetSlot(i);
    switch (step.action) {
      case SwitchAction::Enable: target.setEnabled(true); break;
      case SwitchAction::Disable: target.setEnabled(false); break;
      case SwitchAction::Set: {
        const FieldInfo* field = target.type().findField(step.field);
        // Steps before this one have already taken effect and stay so.
        if (!field) throw EngineFailure(std::string(step.target) + " has no parameter " + step.field);
        SwitchValueContext context(engine());
        try {
          field->load(target, values_[i], context);
        } catch (const FieldError& e) {
          throw EngineFailure(std::string(step.target) + "." + step.field + ": " + e.what());
        }
        break;
      }
    }
  }
}

void registerSwitchFamily(ComponentRegistry& registry, std::span<const SwitchRow> rows) {
  // By reference: the factories keep the address of the table's own row, not of a loop copy.
  for (const SwitchRow& row : rows) {
    if (row.when == SwitchWhen::EveryFrame)
      registry.add<HoldingSwitch>(row.type, [&row] { return std::make_unique<HoldingSwitch>(row); });
    else
      registry.add<Switch>(row.type, [&row] { return std::make_unique<Switch>(row); });
  }
}

}  // namespace somnia
