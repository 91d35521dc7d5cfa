#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/physics_types.h"

namespace somnia::physics {

// Owns records behind generation-checked handles. Records stay at a fixed address; freed slots are
// reused last-freed-first, which keeps handle values deterministic for a given sequence of calls.
template <class T, class Id>
class SlotMap {
 public:
  Id insert(std::unique_ptr<T> value) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& slot = slots_[index];
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    slot.value = std::move(value);
    ++count_;
    return Id{index, slot.generation};
  }

  T* find(Id id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.value.get() : nullptr;
  }

  // The removed record, so the caller can dispose of it in its own order.
  std::unique_ptr<T> erase(Id id) {
    if (!find(id)) return nullptr;
    Slot& slot = slots_[id.index];
    free_.push_back(id.index);
    --count_;
    return std::move(slot.value);
  }

  template <class F>
  void forEach(F&& f) const {
    for (const Slot& slot : slots_)
      if (slot.value) f(*slot.value);
  }

  std::size_t size() const { return count_; }

 private:
  struct Slot {
    std::uint32_t generation = 0;
    std::unique_ptr<T> value;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t count_ = 0;
};

}  // namespace somnia::physics
