/*
 * Implements input edges, random draws and build list look-ups. Input sources write pending held
 * states, which beginFrame() compares with the previous frame's. Random results all come from one
 * generator, so they depend on the seed and on the order of earlier draws.
 */
#include "platform/core/services.h"

#include <algorithm>
#include <cmath>

namespace somnia {

float Input::getAxis(const std::string& name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

const ButtonState& Input::button(const std::string& name) const {
  static const ButtonState none;
  auto it = buttons_.find(name);
  return it == buttons_.end() ? none : it->second;
}

// Edges are taken before the old held state is overwritten: pending true over held false gives
// down, and the next call clears it. A press and release between two calls leaves no edge, as only
// the last pending state is kept.
void Input::beginFrame() {
  for (auto& [name, state] : buttons_) state.down = state.up = false;
  for (auto& [name, held] : pendingButtons_) {
    ButtonState& b = buttons_[name];
    b.down = held && !b.held;
    b.up = !held && b.held;
    b.held = held;
  }
  pointer_.down = pendingPointer_ && !pointer_.held;
  pointer_.up = !pendingPointer_ && pointer_.held;
  pointer_.held = pendingPointer_;
}

float Random::value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }

float Random::range(float min, float max) {
  if (max < min) std::swap(min, max);
  return min + (max - min) * value();
}

int Random::range(int min, int maxExclusive) {
  // An empty range returns without a draw, so the generator does not advance.
  if (maxExclusive <= min) return min;
  return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine_);
}

Vec3 Random::insideUnitSphere() {
  // Points of the cube outside the sphere are drawn again, which keeps the spread even but makes
  // the number of draws vary.
  for (;;) {
    Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    Vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

std::optional<int> BuildList::indexOf(const std::string& name) const {
  for (size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i].name == name) return static_cast<int>(i);
  // Aliases are tried only after every name, so a scene's own name wins over an earlier scene's
  // alias.
  for (size_t i = 0; i < scenes.size(); ++i)
    if (std::find(scenes[i].aliases.begin(), scenes[i].aliases.end(), name) != scenes[i].aliases.end())
      return static_cast<int>(i);
  return std::nullopt;
}

std::string BuildList::setting(const std::string& key, const std::string& fallback) const {
  auto it = settings.find(key);
  return it == settings.end() ? fallback : it->second;
}

}  // namespace somnia
