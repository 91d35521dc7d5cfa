#pragma once
#include <vector>

#include "platform/animation/clip.h"

// Shared by the players; not part of the layer's interface.
namespace somnia::animation_internal {

// Most passes through a repeating clip whose events fire in one step; a huge step fires the last ones.
inline constexpr int kMaxEventPasses = 64;

// Appends, in the order they are passed, the events met when the clip's running time (seconds
// since it started, not wrapped) goes from `from` to `to`. An event exactly at `to` counts; one
// exactly at `from` counts only when `fromIsStart` (the clip was just started or moved there).
void collectPassedEvents(const AnimationClip& clip, WrapMode wrapMode, double from, double to,
                         bool fromIsStart, std::vector<const ClipEvent*>& out);

}  // namespace somnia::animation_internal
