/*
 * Turns triangle geometry into a Detour navigation mesh and moves agents over it. NavGeometry
 * gathers triangles in world space, build runs them through Recast's voxel, region, contour and
 * polygon stages, then swaps in the finished mesh with a fresh query and crowd. Agent records are
 * kept apart from the crowd, so an agent holds on to its handle, settings and position while it
 * has no crowd slot and can be put on a later mesh. Path and ray queries first snap their start to
 * the mesh. An update limits speeds for braking, steps the crowd, then turns the agents and
 * detects arrival.
 */
#include "platform/physics/navigation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "platform/physics/checks.h"
#include "platform/physics/slot_map.h"

namespace somnia::physics {

namespace {

constexpr float kArrivalTolerance = 0.05f;  // an agent this close to its destination has arrived
// A route that needs more polygons than this ends early, and findPath then treats it as a partial
// path.
constexpr int kMaxPathPolygons = 1024;
// Also sizes a stack array in Impl::remaining: 256 corners of 3 floats are 768 floats.
constexpr int kMaxPathCorners = 256;
// 16,777,216 cells. At a cell size of 0.1 that is a square of about 410 metres a side.
constexpr long kMaxGridCells = 4096L * 4096L;

// Recast and Detour objects must go back through their own free functions, not delete. These
// functors let unique_ptr do that, also when a later build stage throws.
struct FreeHeightfield {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompactHeightfield {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetailMesh {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
struct FreeNavMesh {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct FreeQuery {
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct FreeCrowd {
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

using NavMeshPtr = std::unique_ptr<dtNavMesh, FreeNavMesh>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, FreeQuery>;
using CrowdPtr = std::unique_ptr<dtCrowd, FreeCrowd>;

// Turns a failed library stage into an exception. The stage text finishes the sentence "failed
// while ...", so pass it as "tracing contours".
void require(bool ok, const char* stage) {
  if (!ok) throw NavigationError(std::string("navigation mesh build failed while ") + stage);
}

// Has to run before the range checks in build: NaN compares false with everything, so a test such
// as cellSize < 0 would let it through.
void checkFinite(float v, const char* what) {
  if (!std::isfinite(v)) throw NavigationError(std::string(what) + " is not finite");
}

// Scales first, then rotates, then moves. With scale 2, a quarter turn about y and position (5, 0,
// 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then (5, 0, -2).
glm::vec3 transformPoint(const Pose& pose, glm::vec3 local) {
  return pose.position + pose.rotation * (local * pose.scale);
}

// An odd number of negative axes mirrors, an even number is just a rotation: (-1, 1, 1) gives
// true, (-1, -1, 1) gives false.
bool mirrored(const Pose& pose) { return pose.scale.x * pose.scale.y * pose.scale.z < 0.0f; }

// Brings an angle into -pi to pi so that a turn goes the short way round: 3.5 becomes about -2.78.
// Update passes sums within two pi, for which one pass is enough. The input must be finite.
float wrapAngle(float a) {
  constexpr float pi = std::numbers::pi_v<float>;
  while (a > pi) a -= 2.0f * pi;
  while (a < -pi) a += 2.0f * pi;
  return a;
}

// Zero speed or acceleration is accepted, but radius must be above zero, as the crowd's search
// ranges are multiples of it. The upper limit exists because the crowd is initialised for agents
// up to maxAgentRadius.
void checkAgent(const AgentDesc& d, float maxRadius) {
  auto positive = [](float v, const char* what) {
    if (!std::isfinite(v) || v <= 0.0f) throw PhysicsError(std::string("agent ") + what + " must be positive");
  };
  auto notNegative = [](float v, const char* what) {
    if (!std::isfinite(v) || v < 0.0f) throw PhysicsError(std::string("agent ") + what + " must not be negative");
  };
  checkVector(d.position, "agent position");
  notNegative(d.speed, "speed");
  notNegative(d.angularSpeed, "angular speed");
  notNegative(d.acceleration, "acceleration");
  notNegative(d.stoppingDistance, "stopping distance");
  positive(d.radius, "radius");
  positive(d.height, "height");
  if (d.radius > maxRadius)
    throw PhysicsError("agent radius " + std::to_string(d.radius) + " is above the navigation's maxAgentRadius " +
                       std::to_string(maxRadius));
}

}  // namespace

// ---- geometry -----------------------------------------------------------------------------------

void NavGeometry::addMesh(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices,
                          const Pose& pose) {
  if (indices.size() % 3 != 0) throw NavigationError("mesh needs a whole number of triangles");
  checkVector(pose.position, "mesh position");
  checkVector(pose.scale, "mesh scale");
  glm::quat rotation = checkedRotation(pose.rotation, "mesh pose");
  Pose p{pose.position, rotation, pose.scale};
  // Recast gets the arrays as raw pointers, so an index past the end would make it read outside
  // them.
  for (std::uint32_t i : indices)
    if (i >= vertices.size())
      throw NavigationError("mesh index " + std::to_string(i) + " is past its " + std::to_string(vertices.size()) +
                            " vertices");
  // Mesh indices count from the mesh's own first vertex. If 8 vertices are already stored, the
  // array holds 24 floats, base is 8, and the new mesh's index 0 becomes 8.
  int base = static_cast<int>(vertices_.size() / 3);
  for (glm::vec3 v : vertices) {
    checkVector(v, "mesh vertex");
    glm::vec3 w = transformPoint(p, v);
    vertices_.insert(vertices_.end(), {w.x, w.y, w.z});
  }
  bool flip = mirrored(p);  // a mirroring scale turns triangles inside out
  for (std::size_t t = 0; t < indices.size(); t += 3) {
    int a = base + static_cast<int>(indices[t]);
    int b = base + static_cast<int>(indices[t + 1]);
    int c = base + static_cast<int>(indices[t + 2]);
    // Reverses cross(b - a, c - a). Without the swap a mirrored floor would face down and not
    // count as walkable.
    if (flip) std::swap(b, c);
    indices_.insert(indices_.end(), {a, b, c});
  }
}

// Builds the box as 8 corners and 12 triangles in local space and leaves the pose, with its
// mirroring, to addMesh.
void NavGeometry::addBox(glm::vec3 centre, glm::vec3 size, const Pose& pose) {
  checkVector(centre, "box centre");
  checkVector(size, "box size");
  if (size.x < 0 || size.y < 0 || size.z < 0) throw NavigationError("box size must not be negative");
  std::vector<glm::vec3> corners;
  // The bits of i pick the side on x, y and z. For size (2, 4, 6) about the origin, corner 5
  // (binary 101) is (1, -2, 3).
  for (int i = 0; i < 8; ++i)
    corners.push_back(centre + glm::vec3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f) * size);
  // Each face as two triangles, then turned so that they face outwards.
  const std::uint32_t quads[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  std::vector<std::uint32_t> indices;
  for (const auto& q : quads) {
    // A row lists its corners in order around the face, so cutting along q[0] to q[2] gives two
    // triangles that cover it.
    std::uint32_t tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
    for (auto& t : tris) {
      glm::vec3 a = corners[t[0]], b = corners[t[1]], c = corners[t[2]];
      glm::vec3 outward = (a + b + c) / 3.0f - centre;
      // A box is convex, so the line from its centre to a triangle's middle points out. For a box
      // of size 2, triangle 0, 2, 6 on the -x side has the cross product (4, 0, 0) and outward x
      // -1: the dot product is -4, so it is turned.
      if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) std::swap(t[1], t[2]);
      indices.insert(indices.end(), {t[0], t[1], t[2]});
    }
  }
  addMesh(corners, indices, pose);
}

// ---- navigation ---------------------------------------------------------------------------------

struct AgentRecord {
  AgentId id;
  AgentDesc desc;  // desc.position is where it stands while off the mesh
  // The agent's slot in the crowd, or -1 while it is off the mesh. Change it through place and
  // unplace, which keep it in step with the crowd.
  int crowdIndex = -1;
  // Radians about y, with 0 facing +z. Kept here because the crowd tracks velocity but no facing.
  float yaw = 0.0f;
  // Set by request; cleared on arrival, on a failed path, and by resetPath and warp.
  bool walking = false;
  // The point snapped to the mesh, not the one asked for. It stays readable after arrival.
  glm::vec3 destination{0.0f};
};

// The mesh, query and crowd are either all null or all set, since build swaps them together, so
// testing one of them is enough. Query and crowd point into the mesh and must be released before
// it.
struct Navigation::Impl {
  NavBuildSettings settings;
  NavMeshPtr mesh;
  QueryPtr query;
  CrowdPtr crowd;
  // Serves the direct queries and the snapping. The crowd has filters of its own, of which agents
  // use number 0.
  dtQueryFilter filter;
  SlotMap<AgentRecord, AgentId> agents;

  AgentRecord& agent(AgentId id) const {
    AgentRecord* a = agents.find(id);
    if (!a) throw PhysicsError("agent handle is null or stale");
    return *a;
  }

  // Detour reports success with a polygon reference of 0 when the box holds no polygon, so both
  // are tested. Without a mesh the answer is false. Use ref and nearest only after true.
  bool findPolygon(glm::vec3 point, glm::vec3 extents, dtPolyRef& ref, glm::vec3& nearest) const {
    if (!query) return false;
    ref = 0;
    dtStatus status = query->findNearestPoly(glm::value_ptr(point), glm::value_ptr(extents), &filter, &ref,
                                             glm::value_ptr(nearest));
    return dtStatusSucceed(status) && ref != 0;
  }

  // Half sizes of the search box, based on the crowd's largest radius and not the agent's own: a
  // maximum of 2 gives (4, 3, 4).
  glm::vec3 placementExtents() const {
    float r = settings.maxAgentRadius;
    return {r * 2.0f, r * 1.5f, r * 2.0f};  // as the crowd places agents
  }

  // Builds the full set from the description, so applying it again also removes a speed limit that
  // update set for braking.
  dtCrowdAgentParams parameters(const AgentDesc& d) const {
    dtCrowdAgentParams p{};
    p.radius = d.radius;
    p.height = d.height;
    p.maxAcceleration = d.acceleration;
    p.maxSpeed = d.speed;
    // The ranges grow with the agent: radius 0.5 gives 6 for neighbours and 15 for shortening the
    // path.
    p.collisionQueryRange = d.radius * 12.0f;
    p.pathOptimizationRange = d.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 3;
    p.queryFilterType = 0;
    return p;
  }

  // Null while the agent is off the mesh. The pointer leads into the crowd's storage, so don't
  // keep it across a build.
  const dtCrowdAgent* crowdAgent(const AgentRecord& a) const {
    return a.crowdIndex >= 0 ? crowd->getAgent(a.crowdIndex) : nullptr;
  }

  // Snaps the agent to the mesh and gives it a crowd slot. It must not have a slot yet, or the old
  // one would stay occupied. False leaves the record as it was; a full crowd throws.
  bool place(AgentRecord& a, glm::vec3 position) {
    dtPolyRef ref;
    glm::vec3 nearest;
    if (!crowd || !findPolygon(position, placementExtents(), ref, nearest)) return false;
    dtCrowdAgentParams p = parameters(a.desc);
    int index = crowd->addAgent(glm::value_ptr(nearest), &p);
    if (index < 0)
      throw NavigationError("no room for another agent: maxAgents is " + std::to_string(settings.maxAgents));
    a.crowdIndex = index;
    a.desc.position = nearest;
    return true;
  }

  // Saves the live position first, because the crowd may reuse the slot after removal. Walking and
  // destination are left alone so that build can resume the walk.
  void unplace(AgentRecord& a) {
    if (a.crowdIndex < 0) return;
    a.desc.position = glm::make_vec3(crowd->getAgent(a.crowdIndex)->npos);
    crowd->removeAgent(a.crowdIndex);
    a.crowdIndex = -1;
  }

  // Starts a walk to the mesh point nearest the destination. False changes nothing, so an earlier
  // walk goes on. The crowd works out the path in later updates.
  bool request(AgentRecord& a, glm::vec3 destination) {
    dtPolyRef ref;
    glm::vec3 nearest;
    if (a.crowdIndex < 0 || !findPolygon(destination, glm::vec3(2.0f, 4.0f, 2.0f), ref, nearest)) return false;
    if (!crowd->requestMoveTarget(a.crowdIndex, ref, glm::value_ptr(nearest))) return false;
    a.walking = true;
    a.destination = nearest;
    return true;
  }

  // Measures along the path's corners. Until the path is ready it gives the straight distance, so
  // the result can grow once the real route is known.
  float remaining(const AgentRecord& a) const {
    const dtCrowdAgent* ag = crowdAgent(a);
    if (!ag || !a.walking) return 0.0f;
    glm::vec3 position = glm::make_vec3(ag->npos);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return glm::distance(position, a.destination);
    const dtPathCorridor& corridor = ag->corridor;
    float corners[kMaxPathCorners * 3];
    int count = 0;
    dtStatus status = query->findStraightPath(ag->npos, corridor.getTarget(), corridor.getPath(),
                                              corridor.getPathCount(), corners, nullptr, nullptr, &count,
                                              kMaxPathCorners);
    if (dtStatusFailed(status) || count == 0) return glm::distance(position, glm::make_vec3(corridor.getTarget()));
    float total = 0.0f;
    // The straight path begins with its start point, so the first leg adds about nothing. From the
    // origin, corners (0, 0, 0), (3, 0, 0), (3, 0, 4) give 0 + 3 + 4 = 7, where the straight
    // distance is 5.
    glm::vec3 previous = position;
    for (int i = 0; i < count; ++i) {
      glm::vec3 corner = glm::make_vec3(corners + 3 * i);
      total += glm::distance(previous, corner);
      previous = corner;
    }
    return total;
  }
};

Navigation::Navigation() : impl_(std::make_unique<Impl>()) {}

Navigation::~Navigation() {
  impl_->crowd.reset();  // before the mesh it walks on
  impl_->query.reset();
  impl_->mesh.reset();
}

// Works on local objects until the swap near the end, so a stage that throws before it leaves the
// old mesh and its agents in use.
void Navigation::build(const NavGeometry& geometry, const NavBuildSettings& s) {
  checkFinite(s.agentRadius, "agent radius");
  checkFinite(s.agentHeight, "agent height");
  checkFinite(s.maxClimb, "max climb");
  checkFinite(s.maxSlope, "max slope");
  checkFinite(s.cellSize, "cell size");
  checkFinite(s.cellHeight, "cell height");
  checkFinite(s.maxAgentRadius, "max agent radius");
  if (s.agentRadius < 0 || s.agentHeight <= 0 || s.maxClimb < 0 || s.cellSize < 0 || s.cellHeight < 0)
    throw NavigationError("agent radius, climb and cell sizes must not be negative, and height must be positive");
  if (s.maxSlope < 0 || s.maxSlope >= 90) throw NavigationError("max slope must be from 0 to under 90 degrees");
  if (s.maxAgents <= 0 || s.maxAgentRadius <= 0) throw NavigationError("maxAgents and maxAgentRadius must be positive");
  if (geometry.empty()) throw NavigationError("no geometry to build a navigation mesh from");

  // The default agentRadius of 0.5 gives cells about 0.167 wide and 0.083 high. The floor of 0.05
  // also covers a radius of 0, which would otherwise give cells of no size.
  const float cs = s.cellSize > 0 ? s.cellSize : std::max(s.agentRadius / 3.0f, 0.05f);
  const float ch = s.cellHeight > 0 ? s.cellHeight : cs * 0.5f;
  const std::vector<float>& verts = geometry.vertices();
  const std::vector<int>& tris = geometry.indices();
  const int nv = static_cast<int>(verts.size() / 3);
  const int nt = static_cast<int>(tris.size() / 3);

  rcConfig cfg{};
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Sizes from a scene file are finite but may be huge: a cell count beyond an int's range would be undefined.
  auto cells = [](float count) { return count < 1e6f ? static_cast<int>(count) : 1000000; };
  // Height and radius round up and climb rounds down, which errs towards leaving room. With cells
  // 0.2 wide and 0.125 high, height 2, climb 0.4 and radius 0.5 become 16, 3 (from 3.2) and 3
  // (from 2.5). Recast needs a height of at least 3.
  cfg.walkableHeight = std::max(3, cells(std::ceil(s.agentHeight / ch)));
  cfg.walkableClimb = cells(std::floor(s.maxClimb / ch));
  cfg.walkableRadius = cells(std::ceil(s.agentRadius / cs));
  cfg.maxEdgeLen = cells(12.0f / cs);
  cfg.maxSimplificationError = 1.3f;
  // Areas in cells: isolated regions under 64 are dropped and those under 400 are merged where
  // possible. At cell size 0.2 that is 2.56 and 16 square metres.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Detour's own limit; with more vertices per polygon, packing the mesh would fail.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cs * 6.0f;
  cfg.detailSampleMaxError = ch;
  rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
  for (int axis : {0, 2}) {  // a margin, so flat-sided geometry still spans whole cells
    cfg.bmin[axis] -= cs;
    cfg.bmax[axis] += cs;
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cs, &cfg.width, &cfg.height);
  if (static_cast<long>(cfg.width) * cfg.height > kMaxGridCells)
    throw NavigationError("the geometry is " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                          " cells at cell size " + std::to_string(cs) + ": too large for one tile; raise cellSize");
  // Recast keeps span heights in 13 bits, 8191 at most, and clamps what lies above. At cell height
  // 0.125 this check allows 1000 metres.
  if ((cfg.bmax[1] - cfg.bmin[1]) / ch > 8000.0f)
    throw NavigationError("the geometry is too tall for cell height " + std::to_string(ch) + "; raise cellHeight");

  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
  require(solid && rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cs, ch),
          "making the heightfield");
  // Zero means not walkable. The next call marks the triangles within the slope limit; the rest
  // are still rasterised and so act as obstacles.
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
  require(rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb),
          "rasterising triangles");
  // This filter makes low steps such as kerbs walkable and would undo the ledge filter's work if
  // it ran after it.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, FreeCompactHeightfield> compact(rcAllocCompactHeightfield());
  require(compact && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact),
          "compacting the heightfield");
  // The compact form holds its own copy, so the large voxel grid can go before the next stages
  // allocate.
  solid.reset();
  // Pulls the surface back from walls by the agent's radius, so an agent's centre may go right up
  // to the mesh edge. It must come before the distance field and the regions, which are worked out
  // from the remaining area.
  require(rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact), "eroding by the agent radius");
  require(rcBuildDistanceField(&ctx, *compact), "building the distance field");
  require(rcBuildRegions(&ctx, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea), "building regions");

  std::unique_ptr<rcContourSet, FreeContours> contours(rcAllocContourSet());
  require(contours && rcBuildContours(&ctx, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours),
          "tracing contours");
  std::unique_ptr<rcPolyMesh, FreePolyMesh> polys(rcAllocPolyMesh());
  require(polys && rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys), "building polygons");
  std::unique_ptr<rcPolyMeshDetail, FreeDetailMesh> detail(rcAllocPolyMeshDetail());
  require(detail && rcBuildPolyMeshDetail(&ctx, *polys, *compact, cfg.detailSampleDist, cfg.detailSampleMaxError,
                                          *detail),
          "building the detail mesh");
  if (polys->npolys == 0) throw NavigationError("the geometry has no walkable surface for these agent settings");
  // Polygons store vertex numbers in 16 bits, with 0xffff kept to mean none.
  if (polys->nverts >= 0xffff)
    throw NavigationError("the navigation mesh has too many vertices for one tile; raise cellSize");
  for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = 1;  // the query filter passes only flagged polygons

  dtNavMeshCreateParams params{};
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // These three are in world units, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  params.cs = cs;
  params.ch = ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  require(dtCreateNavMeshData(&params, &data, &size), "packing the navigation mesh");

  NavMeshPtr mesh(dtAllocNavMesh());
  // After a successful init the mesh owns data and frees it with the tile, so just this failure
  // path frees it by hand.
  if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    throw NavigationError("navigation mesh build failed while loading the mesh");
  }
  QueryPtr query(dtAllocNavMeshQuery());
  // The search may visit 2048 nodes; when they run out it returns the best partial path found.
  require(query && dtStatusSucceed(query->init(mesh.get(), 2048)), "preparing queries");
  CrowdPtr crowd(dtAllocCrowd());
  require(crowd && crowd->init(s.maxAgents, s.maxAgentRadius, mesh.get()), "preparing agents");

  // Swap in the new mesh and put the agents on it.
  Impl& n = *impl_;
  // Live positions are in the old crowd, so they are saved before it goes. Crowd and query are
  // then released ahead of the mesh they point into.
  n.agents.forEach([&](AgentRecord& a) { n.unplace(a); });
  n.crowd.reset();
  n.query.reset();
  n.mesh = std::move(mesh);
  n.query = std::move(query);
  n.crowd = std::move(crowd);
  // Must come before the agents are placed, as place takes its search box from the settings.
  n.settings = s;
  // An agent with no new mesh near it stays off the mesh at its saved position and stops walking.
  // The flag is cleared first because request sets it again just on success.
  n.agents.forEach([&](AgentRecord& a) {
    bool wasWalking = a.walking;
    a.walking = false;
    if (n.place(a, a.desc.position) && wasWalking) n.request(a, a.destination);
  });
}

bool Navigation::hasMesh() const { return impl_->mesh != nullptr; }
const NavBuildSettings& Navigation::settings() const { return impl_->settings; }

std::optional<glm::vec3> Navigation::nearestPoint(glm::vec3 point, glm::vec3 extents) const {
  checkVector(point, "point");
  checkVector(extents, "search extents");
  dtPolyRef ref;
  glm::vec3 nearest;
  // Half sizes have no direction, so a negative one is taken as positive.
  if (!impl_->findPolygon(point, glm::abs(extents), ref, nearest)) return std::nullopt;
  return nearest;
}

NavRaycastHit Navigation::navRaycast(glm::vec3 from, glm::vec3 to) const {
  checkVector(from, "ray start");
  checkVector(to, "ray end");
  const Impl& n = *impl_;
  dtPolyRef start;
  glm::vec3 origin;
  // With no polygon near the start there is no edge to report, hence the zero normal.
  if (!n.findPolygon(from, glm::vec3(2.0f, 4.0f, 2.0f), start, origin)) return {true, from, glm::vec3(0.0f)};
  float t = 0.0f;
  glm::vec3 normal(0.0f);
  dtPolyRef path[kMaxPathPolygons];
  int count = 0;
  dtStatus status = n.query->raycast(start, glm::value_ptr(origin), glm::value_ptr(to), &n.filter, &t,
                                     glm::value_ptr(normal), path, &count, kMaxPathPolygons);
  if (dtStatusFailed(status)) return {true, origin, glm::vec3(0.0f)};
  NavRaycastHit hit;
  // Detour sets t to a huge value when the ray reaches its end, and to a fraction of the way when
  // it meets an edge. From x 0 to x 10 with t 0.3, the point is at x 3.
  hit.blocked = t <= 1.0f;
  hit.point = hit.blocked ? origin + (to - origin) * t : to;
  hit.normal = hit.blocked ? normal : glm::vec3(0.0f);
  float height = 0.0f;
  if (count > 0 && dtStatusSucceed(n.query->getPolyHeight(path[count - 1], glm::value_ptr(hit.point), &height)))
    hit.point.y = height;  // the cast is flat; stand the point on the surface
  return hit;
}

// Works in two stages: a chain of polygons from start to end, then the shortest line with its
// corners inside that chain.
std::vector<glm::vec3> Navigation::findPath(glm::vec3 from, glm::vec3 to) const {
  checkVector(from, "path start");
  checkVector(to, "path end");
  const Impl& n = *impl_;
  dtPolyRef startRef, endRef;
  glm::vec3 start, end;
  if (!n.findPolygon(from, glm::vec3(2.0f, 4.0f, 2.0f), startRef, start) ||
      !n.findPolygon(to, glm::vec3(2.0f, 4.0f, 2.0f), endRef, end))
    return {};
  std::vector<dtPolyRef> polygons(kMaxPathPolygons);
  int count = 0;
  n.query->findPath(startRef, endRef, glm::value_ptr(start), glm::value_ptr(end), &n.filter, polygons.data(), &count,
                    kMaxPathPolygons);
  // Tests the count and not the status, because a partial path is still used.
  if (count == 0) return {};
  if (polygons[count - 1] != endRef) {  // partial: stop at the nearest point of the last polygon reached
    glm::vec3 clamped;
    if (dtStatusSucceed(n.query->closestPointOnPoly(polygons[count - 1], glm::value_ptr(end), glm::value_ptr(clamped),
                                                    nullptr)))
      end = clamped;
  }
  std::vector<float> corners(kMaxPathCorners * 3);
  int cornerCount = 0;
  n.query->findStraightPath(glm::value_ptr(start), glm::value_ptr(end), polygons.data(), count, corners.data(), nullptr,
                            nullptr, &cornerCount, kMaxPathCorners);
  std::vector<glm::vec3> result;
  for (int i = 0; i < cornerCount; ++i) result.push_back(glm::make_vec3(corners.data() + 3 * i));
  return result;
}

AgentId Navigation::addAgent(const AgentDesc& desc) {
  Impl& n = *impl_;
  checkAgent(desc, n.settings.maxAgentRadius);
  auto record = std::make_unique<AgentRecord>();
  AgentRecord& a = *record;
  a.desc = desc;
  // The id exists only after the insert. The record itself stays on the heap, so a remains valid
  // after the move.
  a.id = n.agents.insert(std::move(record));
  try {
    // Finding no mesh nearby is no error: the agent waits off the mesh. A full crowd throws, and
    // the record is then taken out again so that no agent is left without a handle.
    n.place(a, desc.position);
  } catch (...) {
    n.agents.erase(a.id);
    throw;
  }
  return a.id;
}

bool Navigation::removeAgent(AgentId id) {
  Impl& n = *impl_;
  AgentRecord* a = n.agents.find(id);
  if (!a) return false;
  // Frees the crowd slot first, or the crowd would go on moving an agent that has no record.
  n.unplace(*a);
  n.agents.erase(id);
  return true;
}

bool Navigation::isValid(AgentId id) const { return impl_->agents.find(id) != nullptr; }

// Checks a copy before storing it, so bad values leave the old ones in force.
void Navigation::setAgentParameters(AgentId id, const AgentDesc& desc) {
  Impl& n = *impl_;
  AgentRecord& a = n.agent(id);
  AgentDesc d = desc;
  d.position = a.desc.position;
  checkAgent(d, n.settings.maxAgentRadius);
  a.desc = d;
  if (a.crowdIndex >= 0) {
    dtCrowdAgentParams p = n.parameters(d);
    n.crowd->updateAgentParameters(a.crowdIndex, &p);
  }
}

AgentDesc Navigation::agentParameters(AgentId id) const {
  AgentDesc d = impl_->agent(id).desc;
  // The stored position is refreshed only by place, unplace and warp, so the live one replaces it
  // here.
  d.position = position(id);
  return d;
}

bool Navigation::setDestination(AgentId id, glm::vec3 destination) {
  checkVector(destination, "destination");
  return impl_->request(impl_->agent(id), destination);
}

void Navigation::resetPath(AgentId id) {
  AgentRecord& a = impl_->agent(id);
  if (a.crowdIndex >= 0) impl_->crowd->resetMoveTarget(a.crowdIndex);
  a.walking = false;
}

bool Navigation::warp(AgentId id, glm::vec3 position) {
  checkVector(position, "warp position");
  Impl& n = *impl_;
  AgentRecord& a = n.agent(id);
  // With a mesh, an unreachable spot is refused before anything changes, and the agent walks on.
  // Without one, the position is recorded for the next build to use, and the result is still
  // false.
  if (n.crowd) {
    dtPolyRef ref;
    glm::vec3 nearest;
    if (!n.findPolygon(position, n.placementExtents(), ref, nearest)) return false;
  }
  n.unplace(a);
  a.walking = false;
  if (!n.place(a, position)) {
    a.desc.position = position;
    return false;
  }
  return true;
}

bool Navigation::isOnMesh(AgentId id) const { return impl_->agent(id).crowdIndex >= 0; }

glm::vec3 Navigation::position(AgentId id) const {
  const AgentRecord& a = impl_->agent(id);
  const dtCrowdAgent* ag = impl_->crowdAgent(a);
  return ag ? glm::make_vec3(ag->npos) : a.desc.position;
}

glm::vec3 Navigation::velocity(AgentId id) const {
  const dtCrowdAgent* ag = impl_->crowdAgent(impl_->agent(id));
  return ag ? glm::make_vec3(ag->vel) : glm::vec3(0.0f);
}

glm::quat Navigation::rotation(AgentId id) const {
  return glm::angleAxis(impl_->agent(id).yaw, glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::vec3 Navigation::destination(AgentId id) const { return impl_->agent(id).destination; }

// True once the path is ready; pathPending covers the time between the request and that moment.
// Both are false for an agent that is off the mesh or not walking.
bool Navigation::hasPath(AgentId id) const {
  const AgentRecord& a = impl_->agent(id);
  const dtCrowdAgent* ag = impl_->crowdAgent(a);
  return ag && a.walking && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool Navigation::pathPending(AgentId id) const {
  const AgentRecord& a = impl_->agent(id);
  const dtCrowdAgent* ag = impl_->crowdAgent(a);
  return ag && a.walking &&
         (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
          ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
          ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

float Navigation::remainingDistance(AgentId id) const { return impl_->remaining(impl_->agent(id)); }

void Navigation::update(float dt) {
  if (!std::isfinite(dt) || dt < 0.0f) throw PhysicsError("navigation time step must not be negative");
  Impl& n = *impl_;
  if (!n.crowd || dt == 0.0f) return;
  // The crowd slows agents only near the end of their path; brake in time for a stopping distance.
  n.agents.forEach([&](AgentRecord& a) {
    if (a.crowdIndex < 0 || !a.walking || a.desc.stoppingDistance <= 0.0f) return;
    const dtCrowdAgent* ag = n.crowdAgent(a);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    float left = std::max(0.0f, n.remaining(a) - a.desc.stoppingDistance);
    // The highest speed from which the agent can still stop in the distance left, from v * v = 2 *
    // a * d. With acceleration 8, stopping distance 4 and 4.25 to go, left is 0.25 and the limit
    // is 2. With 5 to go it is 4, above the default speed of 3.5, so speed decides.
    float braking = std::sqrt(2.0f * a.desc.acceleration * left);
    dtCrowdAgentParams p = n.parameters(a.desc);
    p.maxSpeed = std::min(a.desc.speed, braking);
    if (p.maxSpeed != ag->params.maxSpeed) n.crowd->updateAgentParameters(a.crowdIndex, &p);
  });
  n.crowd->update(dt, nullptr);
  n.agents.forEach([&](AgentRecord& a) {
    const dtCrowdAgent* ag = n.crowdAgent(a);
    if (!ag) return;
    float vx = ag->vel[0], vz = ag->vel[2];
    // Below 0.01 metres per second the direction is mostly noise, so the agent keeps its facing.
    if (vx * vx + vz * vz > 1e-4f) {
      float turn = wrapAngle(std::atan2(vx, vz) - a.yaw);
      // Caps the turn for this step: 120 degrees per second over 0.5 seconds allows 60, so a 90
      // degree turn takes two such steps.
      float most = glm::radians(a.desc.angularSpeed) * dt;
      a.yaw = wrapAngle(a.yaw + std::clamp(turn, -most, most));
    }
    if (!a.walking) return;
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
      a.walking = false;
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
               n.remaining(a) <= a.desc.stoppingDistance + kArrivalTolerance) {
      // Drops the crowd's target so that it stops steering there; destination still returns the
      // point.
      n.crowd->resetMoveTarget(a.crowdIndex);
      dtCrowdAgentParams p = n.parameters(a.desc);
      n.crowd->updateAgentParameters(a.crowdIndex, &p);  // lift any braking limit
      a.walking = false;
    }
  });
}

}  // namespace somnia::physics
