#pragma once

#include <compare>
#include <cstdint>
#include <stdexcept>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace somnia::physics {

// Thrown for bad input: a stale handle, a negative size, a layer out of range, a broken mesh.
class PhysicsError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A world pose as the engine's transforms give it. Scale is the lossy world scale; bodies and
// character controllers ignore it.
struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// Opaque handles. A default handle is null; a handle goes stale when its object is destroyed
// (slots are reused with a new generation, so a stale handle never names a newer object).
template <class Tag>
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 only for the null handle
  explicit operator bool() const { return generation != 0; }
  auto operator<=>(const Handle&) const = default;
};

using ColliderId = Handle<struct ColliderTag>;
using BodyId = Handle<struct BodyTag>;
using ControllerId = Handle<struct ControllerTag>;
using AgentId = Handle<struct AgentTag>;

inline constexpr int kLayerCount = 32;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
inline constexpr std::uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);

}  // namespace somnia::physics
