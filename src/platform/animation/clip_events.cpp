#include "platform/animation/clip_events.h"

#include <algorithm>
#include <cmath>

namespace somnia::animation_internal {
namespace {

struct Passed {
  double position;
  const ClipEvent* event;
};

}  // namespace

// Each event sits at one or more positions on the running time line: once for clips that do
// not repeat, once per pass for loops, and on the way out and back for ping-pong (an event at
// either end only once per turn, as the two passes meet there).
void collectPassedEvents(const AnimationClip& clip, WrapMode wrapMode, double from, double to,
                         bool fromIsStart, std::vector<const ClipEvent*>& out) {
  const std::vector<ClipEvent>& events = clip.events();
  if (events.empty() || !std::isfinite(from) || !std::isfinite(to)) return;

  const double length = clip.length();
  const bool repeats = length > 0.0 && (wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong);
  const double period = wrapMode == WrapMode::PingPong ? 2.0 * length : length;
  const bool forward = to >= from;

  if (repeats && std::abs(to - from) > kMaxEventPasses * period) {
    from = forward ? to - kMaxEventPasses * period : to + kMaxEventPasses * period;
    fromIsStart = false;
  }

  long long startPass = 0;
  long long firstPass = 0;
  long long lastPass = 0;
  if (repeats) {
    const double lo = std::min(from, to) / period;
    const double hi = std::max(from, to) / period;
    if (std::abs(lo) > 1e12 || std::abs(hi) > 1e12) return;  // far beyond any real play time
    startPass = static_cast<long long>(std::floor(from / period));
    firstPass = static_cast<long long>(std::floor(lo)) - 1;
    lastPass = static_cast<long long>(std::floor(hi)) + 1;
  }

  std::vector<Passed> found;
  auto consider = [&](double p, long long pass, const ClipEvent* e) {
    const bool atStart = fromIsStart && p == from && pass == startPass;
    const bool inside = forward ? (p > from && p <= to) : (p < from && p >= to);
    if (inside || atStart) found.push_back({p, e});
  };

  for (long long pass = firstPass; pass <= lastPass; ++pass) {
    const double base = repeats ? static_cast<double>(pass) * period : 0.0;
    for (const ClipEvent& e : events) {
      consider(base + e.time, pass, &e);
      if (repeats && wrapMode == WrapMode::PingPong && e.time > 0.0f && e.time < length) {
        consider(base + period - e.time, pass, &e);
      }
    }
  }

  std::stable_sort(found.begin(), found.end(), [forward](const Passed& a, const Passed& b) {
    return forward ? a.position < b.position : a.position > b.position;
  });
  for (const Passed& p : found) out.push_back(p.event);
}

}  // namespace somnia::animation_internal
