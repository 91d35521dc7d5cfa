#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/animation/clip.h"
#include "platform/animation/warnings.h"

// Shared by the players; not part of the layer's interface.
namespace somnia::animation_internal {

// Setters found through the binder, one per (path, property), and the weighted sums of one
// sampling pass. Several clips animating the same property share its slot and get blended.
// Setters must not call back into the player that owns the table.
class BindingTable {
 public:
  BindingTable(AnimationBinder& binder, const WarningSink& warn) : binder_(binder), warn_(warn) {}

  // The slot of each of the clip's curves; -1 where the binder has nothing to animate.
  std::vector<int> bind(const AnimationClip& clip);

  // Adds the clip, shown at `time` (running time, wrapped here), with the given weight.
  void add(const AnimationClip& clip, const std::vector<int>& slots, double time, WrapMode wrapMode,
           float weight);
  // Writes the weighted average of every property touched since the last apply().
  void apply();

  // Forgets every setter, so the next bind() asks the binder again.
  void clear();

 private:
  struct Slot {
    FloatSetter setter;
    double sum = 0.0;
    double weight = 0.0;
    bool touched = false;
  };
  AnimationBinder& binder_;
  const WarningSink& warn_;
  std::map<std::pair<std::string, std::string>, int> index_;
  std::vector<Slot> slots_;
  std::vector<int> touched_;
};

}  // namespace somnia::animation_internal
