/*
 * Blends clips that animate the same properties in two stages. Binding turns each curve into a
 * slot number, asking the binder once per property. Each sampling pass then adds weighted curve
 * values into the slots, and apply() writes the averages through the setters and zeroes the sums
 * for the next pass. Slot numbers index into this table, so after clear() the old ones are void
 * and clips must be bound again.
 */
#include "platform/animation/binding_table.h"

namespace somnia::animation_internal {

std::vector<int> BindingTable::bind(const AnimationClip& clip) {
  std::vector<int> slots;
  slots.reserve(clip.curves().size());
  for (const ClipCurve& c : clip.curves()) {
    auto key = std::make_pair(c.property.path, c.property.property);
    auto found = index_.find(key);
    // A failed lookup is stored as -1 too, so a missing property is looked up and warned about
    // once until clear(), however many clips name it.
    if (found == index_.end()) {
      int slot = -1;
      if (FloatSetter setter = binder_.resolve(c.property)) {
        slot = static_cast<int>(slots_.size());
        slots_.push_back({std::move(setter)});
      } else if (warn_) {
        const std::string where = c.property.path.empty() ? "the animated object" : "'" + c.property.path + "'";
        warn_("clip '" + clip.name() + "': " + where + " has no property '" + c.property.property +
              "' to animate");
      }
      found = index_.emplace(std::move(key), slot).first;
    }
    slots.push_back(found->second);
  }
  return slots;
}

void BindingTable::add(const AnimationClip& clip, const std::vector<int>& slots, double time,
                       WrapMode wrapMode, float weight) {
  // Written negated so that a NaN weight is refused as well. A touched slot therefore has a weight
  // above zero when apply() divides by it.
  if (!(weight > 0.0f)) return;
  const float t = static_cast<float>(wrapTime(time, clip.length(), wrapMode));
  const auto& curves = clip.curves();
  for (std::size_t i = 0; i < curves.size() && i < slots.size(); ++i) {
    if (slots[i] < 0) continue;
    Slot& slot = slots_[static_cast<std::size_t>(slots[i])];
    slot.sum += static_cast<double>(curves[i].curve.evaluate(t)) * weight;
    slot.weight += weight;
    if (!slot.touched) {
      slot.touched = true;
      touched_.push_back(slots[i]);
    }
  }
}

void BindingTable::apply() {
  if (touched_.empty()) return;
  for (int index : touched_) {
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    // Weights need not add up to 1: value 2 at weight 1 and value 6 at weight 3 give (2 + 18) / 4
    // = 5.
    const float value = static_cast<float>(slot.sum / slot.weight);
    slot.sum = 0.0;
    slot.weight = 0.0;
    slot.touched = false;
    slot.setter(value);
  }
  touched_.clear();
  binder_.finishSample();
}

void BindingTable::clear() {
  index_.clear();
  slots_.clear();
  touched_.clear();
}

}  // namespace somnia::animation_internal
