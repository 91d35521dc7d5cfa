#pragma once
// Navigation: the scene's walkable mesh, agents that walk on it, and queries.
//
// A scene has a navigation mesh when it holds an active NavMeshSurface. The mesh is built when the
// scene starts (or when a surface is enabled later, before the next agent update or query) from the
// solid static colliders in the world at that moment: every enabled BoxCollider and MeshCollider that
// is not a trigger, has no Rigidbody and stands on one of the surface's layers. Tops of floors are
// walked on; everything else is an obstacle.
//
//   - name: Level
//     components:
//       - type: NavMeshSurface
//         agentRadius: 0.4
//   - name: Nurse
//     components:
//       - type: NavMeshAgent
//         speed: 2
#include <optional>

#include "platform/core/registry.h"
#include "platform/physics/navigation.h"

namespace somnia {

class PhysicsModule;

class NavMeshSurface : public Component {
 public:
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float maxClimb = 0.4f;
  float maxSlope = 45.0f;   // degrees, below 90
  float cellSize = 0.0f;    // horizontal voxel size; 0 picks agentRadius / 3
  float cellHeight = 0.0f;  // vertical voxel size; 0 picks half the cell size
  List<int> layers;         // layers whose colliders count; empty: every layer but 2

  // Builds the mesh again from the scene as it stands now; false when that fails (logged).
  bool build();

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<NavMeshSurface>& t) {
    t.field("agentRadius", &NavMeshSurface::agentRadius)
        .field("agentHeight", &NavMeshSurface::agentHeight)
        .field("maxClimb", &NavMeshSurface::maxClimb)
        .field("maxSlope", &NavMeshSurface::maxSlope)
        .field("cellSize", &NavMeshSurface::cellSize)
        .field("cellHeight", &NavMeshSurface::cellHeight)
        .field("layers", &NavMeshSurface::layers)
        .message("build", &NavMeshSurface::buildMessage);
  }

 private:
  friend class PhysicsModule;
  void buildMessage() { build(); }
  PhysicsModule* module_ = nullptr;
  size_t slot_ = 0;
};

// Walks its object over the navigation mesh towards a destination, every frame in scaled time.
class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;          // metres per second
  float angularSpeed = 120.0f; // degrees per second, turning to face the way it walks
  float acceleration = 8.0f;
  float stoppingDistance = 0.0f;
  float radius = 0.5f;  // at most 2
  float height = 2.0f;
  bool updatePosition = true;  // the agent moves its object
  bool updateRotation = true;  // and turns it (about y)

  // Starts walking to the mesh point nearest `target`; false when no mesh lies near it or the agent is
  // not on the mesh (logged). An unreachable target leads to the nearest reachable point.
  bool setDestination(Vec3 target);
  Vec3 destination() const;
  void resetPath();  // stops and forgets the destination
  // Stops where it is and resumes on false, keeping the destination.
  bool isStopped() const { return stopped_; }
  void setStopped(bool stopped);

  bool hasPath() const;      // walking to a destination; false once arrived
  bool pathPending() const;  // the path is still being worked out
  float remainingDistance() const;  // along the path; 0 without one
  Vec3 velocity() const;
  bool isOnNavMesh() const;
  Vec3 nextPosition() const;  // where the agent stands on the mesh (also with updatePosition off)
  // Teleports onto the mesh; false when no mesh is near `position`.
  bool warp(Vec3 position);

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<NavMeshAgent>& t) {
    t.field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("updatePosition", &NavMeshAgent::updatePosition)
        .field("updateRotation", &NavMeshAgent::updateRotation);
  }

 private:
  friend class PhysicsModule;
  physics::AgentDesc descNow() const;
  void enterNavigation(PhysicsModule& m);
  void beforeUpdate(PhysicsModule& m);
  void afterUpdate(PhysicsModule& m, float dt);
  void forgetNavigation();
  physics::Navigation* navigation() const;

  PhysicsModule* module_ = nullptr;  // while registered
  size_t slot_ = 0;
  physics::AgentId id_{};
  physics::AgentDesc applied_{};
  Vec3 position_{0.0f};  // the transform's position as last written or followed
  Vec3 destination_{0.0f};
  bool walking_ = false;  // has a destination it was sent to (kept while stopped)
  bool stopped_ = false;
};

struct NavMeshRayHit {
  bool blocked = false;  // the ray met the edge of the mesh before its end
  Vec3 position{0.0f};   // where it stopped, on the mesh surface
  Vec3 normal{0.0f};     // of the edge met, when blocked
  float distance = 0.0f; // from the start
};

// Queries on the current scene's navigation mesh.
class NavMesh {
 public:
  // Walks the mesh surface from the point nearest `from` towards `to`. Blocked at `from` when there is
  // no mesh near it.
  static NavMeshRayHit raycast(Engine& engine, Vec3 from, Vec3 to);
  // The mesh point nearest `position` within `maxDistance`, if any.
  static std::optional<Vec3> samplePosition(Engine& engine, Vec3 position, float maxDistance);
  // The corner points of the shortest path, both ends included; empty when there is none.
  static std::vector<Vec3> calculatePath(Engine& engine, Vec3 from, Vec3 to);
  static bool exists(Engine& engine);
};

}  // namespace somnia
