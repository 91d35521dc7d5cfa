/*
 * Holds the time wrapping, property name parsing and construction rules that clips depend on. A
 * clip fixes its event order and length when it is built. Sampling wraps the running time into
 * that length, evaluates each curve there and writes the result through the caller's binder,
 * closing the pass with finishSample().
 */
#include "platform/animation/clip.h"

#include <algorithm>
#include <cmath>

namespace somnia {

std::string_view wrapModeName(WrapMode mode) {
  switch (mode) {
    case WrapMode::Once: return "once";
    case WrapMode::Loop: return "loop";
    case WrapMode::PingPong: return "ping-pong";
    case WrapMode::ClampForever: return "clamp-forever";
  }
  return "once";
}

double wrapTime(double time, double length, WrapMode mode) {
  if (!(length > 0.0) || std::isnan(time)) return 0.0;
  const bool repeats = mode == WrapMode::Loop || mode == WrapMode::PingPong;
  // fmod of an infinite time is NaN, so infinite times are clamped here even for repeating modes:
  // plus infinity gives the length, minus infinity gives 0.
  if (!repeats || std::isinf(time)) return std::clamp(time, 0.0, length);
  const double period = mode == WrapMode::Loop ? length : 2.0 * length;
  double t = std::fmod(time, period);
  // fmod keeps the sign of the time: with Loop and length 2, time -0.5 leaves -0.5 and becomes
  // 1.5.
  if (t < 0.0) t += period;
  if (t >= period) t = 0.0;  // a tiny negative remainder rounds up to the period
  // The second half of the period runs backwards: with length 2 the period is 4, and time 7 leaves
  // 3, shown at 4 - 3 = 1.
  if (mode == WrapMode::PingPong && t > length) t = period - t;
  return t;
}

namespace {

int axisChannel(std::string_view s) {
  if (s == "x") return 0;
  if (s == "y") return 1;
  if (s == "z") return 2;
  return -1;
}

int colorChannel(std::string_view s) {
  if (s == "r") return 0;
  if (s == "g") return 1;
  if (s == "b") return 2;
  if (s == "a") return 3;
  return -1;
}

}  // namespace

std::optional<PropertyTarget> parsePropertyTarget(std::string_view property) {
  const auto dot = property.find('.');
  // Both sides of the first dot must have text. The front() and back() calls further down rely on
  // the rest not being empty.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == property.size()) return std::nullopt;
  const std::string_view head = property.substr(0, dot);
  const std::string_view rest = property.substr(dot + 1);

  PropertyTarget target;
  if (head == "position" || head == "rotation" || head == "scale") {
    target.channel = axisChannel(rest);
    if (target.channel < 0) return std::nullopt;
    target.kind = head == "position" ? PropertyKind::Position
                  : head == "rotation" ? PropertyKind::Rotation
                                       : PropertyKind::Scale;
    return target;
  }
  if (head == "material") {
    const auto last = rest.rfind('.');
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    const std::string_view name = rest.substr(0, last);
    // The channel follows the last dot and the name may hold no dot itself, so "material.a.b.r" is
    // refused.
    if (name.find('.') != std::string_view::npos) return std::nullopt;
    target.channel = colorChannel(rest.substr(last + 1));
    if (target.channel < 0) return std::nullopt;
    target.kind = PropertyKind::MaterialColor;
    target.owner = std::string(name);
    return target;
  }
  if (rest.front() == '.' || rest.back() == '.' || rest.find("..") != std::string_view::npos) return std::nullopt;
  target.kind = PropertyKind::Field;
  target.owner = std::string(head);
  target.field = std::string(rest);
  return target;
}

AnimationClip::AnimationClip(std::string name, std::vector<ClipCurve> curves,
                             std::vector<ClipEvent> events, WrapMode wrapMode,
                             std::optional<float> length)
    : name_(std::move(name)), curves_(std::move(curves)), events_(std::move(events)), wrapMode_(wrapMode) {
  // A stable sort keeps events with equal times in the order they were given. The length below
  // relies on the last event being the latest.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  if (length) {
    length_ = std::max(0.0f, *length);
  } else {
    // Starts from the member's initial 0, so a clip with neither curves nor events has length 0.
    for (const ClipCurve& c : curves_) length_ = std::max(length_, c.curve.endTime());
    if (curves_.empty() && !events_.empty()) length_ = std::max(0.0f, events_.back().time);
  }
}

void AnimationClip::sample(double time, AnimationBinder& binder) const { sample(time, binder, wrapMode_); }

void AnimationClip::sample(double time, AnimationBinder& binder, WrapMode wrapMode) const {
  const float t = static_cast<float>(wrapTime(time, length_, wrapMode));
  for (const ClipCurve& c : curves_) {
    if (FloatSetter set = binder.resolve(c.property)) set(c.curve.evaluate(t));
  }
  binder.finishSample();
}

}  // namespace somnia
