#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/physics/physics_types.h"

namespace somnia::physics {

class NavigationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The walkable static geometry of a scene, gathered in world space. Triangles face the side from
// which cross(b - a, c - a) points; only upward-facing ones can be walked on.
class NavGeometry {
 public:
  void addMesh(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices, const Pose& pose = {});
  void addBox(glm::vec3 centre, glm::vec3 size, const Pose& pose = {});  // centre and size in the pose's local space
  bool empty() const { return indices_.empty(); }
  const std::vector<float>& vertices() const { return vertices_; }  // x, y, z per vertex
  const std::vector<int>& indices() const { return indices_; }

 private:
  std::vector<float> vertices_;
  std::vector<int> indices_;
};

struct NavBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float maxClimb = 0.4f;
  float maxSlope = 45.0f;  // degrees, below 90
  float cellSize = 0.0f;    // horizontal voxel size; 0 picks agentRadius / 3
  float cellHeight = 0.0f;  // vertical voxel size; 0 picks cellSize / 2
  int maxAgents = 128;
  float maxAgentRadius = 2.0f;  // no agent may be wider
};

struct AgentDesc {
  glm::vec3 position{0.0f};
  float speed = 3.5f;           // metres per second
  float angularSpeed = 120.0f;  // degrees per second, for turning to face the way it walks
  float acceleration = 8.0f;
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  void* owner = nullptr;
};

struct NavRaycastHit {
  bool blocked = false;
  glm::vec3 point{0.0f};   // where the ray stopped: the edge it met, or its end on the mesh
  glm::vec3 normal{0.0f};  // of the edge met, when blocked
};

// A navigation mesh built with Recast from the scene's static geometry, and agents walking on it
// with DetourCrowd. One tile: meant for a scene's levels, not open worlds. Deterministic.
class Navigation {
 public:
  Navigation();
  ~Navigation();
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  // Builds (or rebuilds) the mesh; agents are put back on the new mesh where they stand.
  // Throws NavigationError when the geometry gives no walkable surface or the settings are bad.
  void build(const NavGeometry& geometry, const NavBuildSettings& settings = {});
  bool hasMesh() const;
  const NavBuildSettings& settings() const;

  // The nearest point of the mesh within extents (half sizes of a box around point).
  std::optional<glm::vec3> nearestPoint(glm::vec3 point, glm::vec3 extents = {2.0f, 4.0f, 2.0f}) const;
  // Walks the mesh surface from `from` towards `to`. Blocked at `from` when from is not near the mesh.
  NavRaycastHit navRaycast(glm::vec3 from, glm::vec3 to) const;
  // Corner points of the shortest path, start and end included; empty when there is none.
  // Ends at the nearest reachable point when `to` cannot be reached.
  std::vector<glm::vec3> findPath(glm::vec3 from, glm::vec3 to) const;

  AgentId addAgent(const AgentDesc& desc);  // an agent off the mesh stays where it is until warped
  bool removeAgent(AgentId id);
  bool isValid(AgentId id) const;
  void setAgentParameters(AgentId id, const AgentDesc& desc);  // all but position
  AgentDesc agentParameters(AgentId id) const;
  bool setDestination(AgentId id, glm::vec3 destination);  // false when no mesh point is near it
  void resetPath(AgentId id);                               // stops walking
  bool warp(AgentId id, glm::vec3 position);                // teleports; false when not near the mesh
  bool isOnMesh(AgentId id) const;
  glm::vec3 position(AgentId id) const;
  glm::vec3 velocity(AgentId id) const;
  glm::quat rotation(AgentId id) const;  // turned about y towards the way it walks
  glm::vec3 destination(AgentId id) const;
  bool hasPath(AgentId id) const;      // walking towards a destination (cleared on arrival)
  bool pathPending(AgentId id) const;  // the path is still being worked out
  float remainingDistance(AgentId id) const;  // along the path; 0 without one

  void update(float dt);  // advances every agent

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace somnia::physics
