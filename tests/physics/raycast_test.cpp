/*
 * Checks what a ray hits, how far away, and whose objects the hit reports. Most tests put
 * colliders along +z, cast forwardRay() from near the origin and compare the distance with the
 * near face worked out by hand. The rest cover filtering by trigger and layer, colliders that
 * belong to a body, and input that must throw. No test here steps the world before a ray cast, so
 * queries have to see changes as soon as they are made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "physics/physics_test_util.h"

namespace somnia::physics {
namespace {

using testing::addBox;
using testing::addSphere;

// The ray looks along +z, so with the origin at z = 0 a hit's distance equals its z coordinate.
RaycastQuery forwardRay(glm::vec3 origin = glm::vec3(0.0f)) {
  RaycastQuery q;
  q.origin = origin;
  q.direction = glm::vec3(0, 0, 1);
  return q;
}

TEST(Raycast, TriggersAreHitUnlessIgnored) {
  PhysicsWorld world;
  ColliderId trigger = addBox(world, {0, 0, 5}, glm::vec3(1.0f), true);
  ColliderId wall = addBox(world, {0, 0, 10}, glm::vec3(1.0f));
  struct Case {
    TriggerHits triggers;
    ColliderId expected;
    float distance;
  };
  // The near faces are half a metre before the centres: 5 - 0.5 = 4.5 for the trigger and 10 - 0.5
  // = 9.5 for the wall behind it.
  for (const Case& c : {Case{TriggerHits::Hit, trigger, 4.5f}, Case{TriggerHits::Ignore, wall, 9.5f}}) {
    RaycastQuery q = forwardRay();
    q.triggers = c.triggers;
    auto hit = world.raycast(q);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
  }
}

TEST(Raycast, LayerMaskSkipsIgnoreRaycastLayerByDefault) {
  PhysicsWorld world;
  ColliderId hidden = addBox(world, {0, 0, 5}, glm::vec3(1.0f), false, {}, nullptr, kIgnoreRaycastLayer);
  ColliderId wall = addBox(world, {0, 0, 10}, glm::vec3(1.0f), false, {}, nullptr, 5);
  struct Case {
    const char* name;
    std::uint32_t mask;
    ColliderId expected;  // null: no hit
  };
  // A mask has one bit per layer. The default one leaves out the nearer box, so the ray goes on to
  // the wall; a mask for layer 7, which neither box is on, finds nothing.
  for (const Case& c : {Case{"default", kDefaultRaycastLayers, wall}, Case{"everything", kAllLayers, hidden},
                        Case{"layer 2 only", 1u << 2, hidden}, Case{"layer 7 only", 1u << 7, ColliderId{}}}) {
    SCOPED_TRACE(c.name);
    RaycastQuery q = forwardRay();
    q.layerMask = c.mask;
    auto hit = world.raycast(q);
    // A null id converts to false, so this line checks both the cases with a hit and the one
    // without.
    ASSERT_EQ(hit.has_value(), static_cast<bool>(c.expected));
    if (hit) {
      EXPECT_EQ(hit->collider, c.expected);
    }
  }
  // Layers can change at run time.
  world.setLayer(hidden, 0);
  // The default mask now finds the nearer box, since layer 0 is part of it.
  EXPECT_EQ(world.raycast(forwardRay())->collider, hidden);
}

TEST(Raycast, ChildColliderOfBodyReportsBodyAsTransformOwner) {
  PhysicsWorld world;
  // Only the addresses of these ints matter: they stand for three different owners, so a mixed-up
  // pointer shows.
  int bodyObject = 0, rootObject = 0, childObject = 0;
  BodyDesc bd;
  bd.pose.position = {0, 0, 10};
  bd.useGravity = false;
  bd.owner = &bodyObject;
  BodyId body = world.createBody(bd);
  addBox(world, {0, 0, 10}, glm::vec3(1.0f), false, body, &rootObject);
  ColliderId child = addSphere(world, {3, 0, 10}, 0.5f, false, body, &childObject);

  // At x = 3 the ray passes the root box, which reaches to x = 0.5, and meets the child alone at
  // 10 - 0.5 = 9.5.
  auto hit = world.raycast(forwardRay({3, 0, 0}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, child);
  EXPECT_EQ(hit->body, body);
  // For a collider on a body, owner is the body's owner and colliderOwner the collider's own.
  EXPECT_EQ(hit->owner, &bodyObject);
  EXPECT_EQ(hit->colliderOwner, &childObject);
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);

  // The child moves with the body.
  world.setBodyPose(body, {0, 5, 10}, glm::quat(1, 0, 0, 0));
  EXPECT_FALSE(world.raycast(forwardRay({3, 0, 0})));
  hit = world.raycast(forwardRay({3, 5, 0}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, child);
}

TEST(Raycast, StaticColliderReportsItsOwnOwnerTwice) {
  PhysicsWorld world;
  int object = 0;
  addBox(world, {0, 0, 5}, glm::vec3(1.0f), false, {}, &object);
  auto hit = world.raycast(forwardRay());
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->owner, &object);
  EXPECT_EQ(hit->colliderOwner, &object);
  // A static collider has no body, so the id is null.
  EXPECT_FALSE(hit->body);
}

// Each shape sits ahead of the ray; its near face must be where the pose, centre and scale put it.
TEST(Raycast, HitsEachShapeWherePoseCentreAndScalePutIt) {
  MeshShape quad;  // a square facing -z, 2 x 2, at local z = 0
  quad.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  quad.indices = {0, 1, 2, 0, 2, 3};
  struct Case {
    const char* name;
    ColliderShape shape;
    Pose pose;
    float distance;
    glm::vec3 normal;
  };
  // Scale applies to the centre and the size alike. In the "centre scales too" case the centre
  // moves to 10 + 1 * 2 = 12 and the half depth is 0.5 * 2 = 1, so the face is at 11. A sphere
  // takes the largest axis: 10 - 1 * 3 = 7. A capsule's height includes its round ends: lying
  // along z it reaches 3 / 2 = 1.5 towards the ray, to 8.5.
  const Case cases[] = {
      {"box", BoxShape{glm::vec3(0.0f), glm::vec3(2.0f)}, Pose{{0, 0, 10}}, 9.0f, {0, 0, -1}},
      {"box with centre", BoxShape{{0, 0, 1}, glm::vec3(2.0f)}, Pose{{0, 0, 10}}, 10.0f, {0, 0, -1}},
      {"scaled box", BoxShape{glm::vec3(0.0f), glm::vec3(1.0f)}, Pose{{0, 0, 10}, {1, 0, 0, 0}, {1, 1, 4}}, 8.0f,
       {0, 0, -1}},
      {"centre scales too", BoxShape{{0, 0, 1}, glm::vec3(1.0f)}, Pose{{0, 0, 10}, {1, 0, 0, 0}, {1, 1, 2}}, 11.0f,
       {0, 0, -1}},
      {"rotated box", BoxShape{glm::vec3(0.0f), {1, 1, 4}}, Pose{{0, 0, 10}, testing::rotationY(90)}, 9.5f,
       {0, 0, -1}},
      {"sphere", SphereShape{glm::vec3(0.0f), 1.5f}, Pose{{0, 0, 10}}, 8.5f, {0, 0, -1}},
      {"sphere takes largest scale", SphereShape{glm::vec3(0.0f), 1.0f}, Pose{{0, 0, 10}, {1, 0, 0, 0}, {0.5f, 3, 1}},
       7.0f, {0, 0, -1}},
      {"capsule side", CapsuleShape{glm::vec3(0.0f), 0.5f, 3.0f}, Pose{{0, 0, 10}}, 9.5f, {0, 0, -1}},
      {"capsule lying along z", CapsuleShape{glm::vec3(0.0f), 0.5f, 3.0f}, Pose{{0, 0, 10}, testing::rotationX(90)},
       8.5f, {0, 0, -1}},
      {"mesh", quad, Pose{{0, 0, 10}}, 10.0f, {0, 0, -1}},
      {"scaled mesh", quad, Pose{{0, 0, 10}, {1, 0, 0, 0}, {0.1f, 0.1f, 1}}, 10.0f, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps the earlier shapes out of the ray's way.
    PhysicsWorld world;
    ColliderDesc d;
    d.shape = c.shape;
    d.pose = c.pose;
    ColliderId id = world.createCollider(d);
    auto hit = world.raycast(forwardRay());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, id);
    EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
    EXPECT_NEAR(hit->point.z, c.distance, 2e-3f);
    // The dot product of two unit vectors is 1 when they point the same way, so this compares
    // direction within a small tolerance.
    EXPECT_NEAR(glm::dot(hit->normal, c.normal), 1.0f, 1e-3f);
  }
}

TEST(Raycast, StartingInsideAColliderDoesNotHitIt) {
  // Each shape reaches 1 m from the origin along the ray, so the start at y = 0.25 lies inside it.
  // The hit must be the wall behind.
  const ColliderShape shapes[] = {BoxShape{glm::vec3(0.0f), glm::vec3(2.0f)}, SphereShape{glm::vec3(0.0f), 1.0f},
                                  CapsuleShape{glm::vec3(0.0f), 1.0f, 4.0f}};
  for (const ColliderShape& shape : shapes) {
    // The index of the variant's alternative tells which shape failed: the shapes have no names
    // here.
    SCOPED_TRACE(shape.index());
    PhysicsWorld world;
    world.createCollider(ColliderDesc{.shape = shape});
    ColliderId wall = addBox(world, {0, 0, 10}, glm::vec3(1.0f));
    auto hit = world.raycast(forwardRay({0, 0.25f, 0}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, wall);
  }
}

TEST(Raycast, ScaledMeshMissesOutsideItsScaledSize) {
  PhysicsWorld world;
  ColliderDesc d;
  d.shape = MeshShape{{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3}};
  d.pose = Pose{{0, 0, 10}, {1, 0, 0, 0}, {0.1f, 0.1f, 1}};
  world.createCollider(d);
  // The square's half width of 1 shrinks to 0.1, so x = 0.5 is outside and x = 0.05 inside. The
  // first ray would hit if the scale were ignored.
  EXPECT_FALSE(world.raycast(forwardRay({0.5f, 0, 0})));
  EXPECT_TRUE(world.raycast(forwardRay({0.05f, 0, 0})));
}

TEST(Raycast, AllHitsNearestFirstOncePerCollider) {
  PhysicsWorld world;
  ColliderId far = addBox(world, {0, 0, 20}, glm::vec3(1.0f));
  ColliderId near = addSphere(world, {0, 0, 5}, 1.0f, true);
  // This mesh has two triangles, one behind the other at z = 10 and z = 11. The ray crosses both,
  // but the mesh may appear just once, at the nearer distance of 10.
  ColliderId middle = world.createCollider(
      ColliderDesc{.shape = MeshShape{{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {-1, -1, 1}, {1, -1, 1}, {0, 1, 1}},
                                      {0, 1, 2, 3, 4, 5}},
                   .pose = Pose{{0, 0, 10}}});
  addBox(world, {5, 0, 10}, glm::vec3(1.0f));  // off the ray

  // The boxes and the sphere are created out of order of distance, so the results can't be in
  // order by chance. The sphere is a trigger and still counts.
  auto hits = world.raycastAll(forwardRay());
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, near);
  EXPECT_EQ(hits[1].collider, middle);
  EXPECT_EQ(hits[2].collider, far);
  EXPECT_NEAR(hits[1].distance, 10.0f, 1e-3f);

  RaycastQuery shortRay = forwardRay();
  // The far box starts at 20 - 0.5 = 19.5, beyond this limit, which leaves two hits.
  shortRay.maxDistance = 15.0f;
  EXPECT_EQ(world.raycastAll(shortRay).size(), 2u);
}

TEST(Raycast, SeesChangesWithoutAStep) {
  PhysicsWorld world;
  ColliderId box = addBox(world, {0, 0, 5}, glm::vec3(1.0f));
  RaycastQuery q = forwardRay();

  world.setColliderPose(box, Pose{{0, 0, 8}});
  EXPECT_NEAR(world.raycast(q)->distance, 7.5f, 1e-3f);

  // The half depth becomes 0.5 * 3 = 1.5, so the face moves to 8 - 1.5 = 6.5.
  world.setColliderPose(box, Pose{{0, 0, 8}, {1, 0, 0, 0}, {1, 1, 3}});
  EXPECT_NEAR(world.raycast(q)->distance, 6.5f, 1e-3f);

  // Replacing the shape keeps the collider's pose and scale.
  world.setColliderShape(box, SphereShape{glm::vec3(0.0f), 0.5f});
  EXPECT_NEAR(world.raycast(q)->distance, 6.5f, 1e-3f);  // radius 0.5 scaled by 3

  world.setColliderEnabled(box, false);
  EXPECT_FALSE(world.raycast(q));
  world.setColliderEnabled(box, true);
  EXPECT_TRUE(world.raycast(q));

  // The surface is at 6.5, so a ray of length 6 ends short of it.
  q.maxDistance = 6.0f;
  EXPECT_FALSE(world.raycast(q));

  world.destroyCollider(box);
  // The longer reach is restored so that the miss below can only come from the collider being
  // destroyed.
  q.maxDistance = 100.0f;
  EXPECT_FALSE(world.raycast(q));
}

TEST(Raycast, RejectsBadInput) {
  PhysicsWorld world;
  ColliderId box = addBox(world, {0, 0, 5}, glm::vec3(1.0f));
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  // The cases share one world and run in order. Several aim at the box itself with a bad layer,
  // pose or rotation, and the ray cast at the end shows that it is still where it was.
  const Case cases[] = {
      {"zero direction", [&] { world.raycast(RaycastQuery{{0, 0, 0}, {0, 0, 0}}); }},
      {"nan origin", [&] { world.raycast(RaycastQuery{{nan, 0, 0}, {0, 0, 1}}); }},
      {"negative length", [&] { world.raycast(RaycastQuery{{0, 0, 0}, {0, 0, 1}, -1.0f}); }},
      {"stale collider",
       [&] {
         ColliderId gone = addBox(world, {9, 9, 9}, glm::vec3(1.0f));
         // The id is used after its collider is gone, which must throw and not reach another
         // collider.
         world.destroyCollider(gone);
         world.setLayer(gone, 1);
       }},
      {"null body", [&] { world.velocity(BodyId{}); }},
      {"layer 32", [&] { world.setLayer(box, 32); }},
      {"negative box", [&] { addBox(world, {0, 0, 0}, {1, -1, 1}); }},
      {"nan pose", [&] { world.setColliderPose(box, Pose{{nan, 0, 0}}); }},
      {"zero rotation", [&] { world.setColliderPose(box, Pose{{0, 0, 0}, {0, 0, 0, 0}}); }},
      {"mesh index past vertices",
       [&] { world.createCollider(ColliderDesc{.shape = MeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3}}}); }},
      {"mesh with a partial triangle",
       [&] { world.createCollider(ColliderDesc{.shape = MeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1}}}); }},
      {"mesh on a body",
       [&] {
         // The triangle itself is valid here: what is refused is a mesh shape on a body.
         BodyId body = world.createBody({});
         ColliderDesc d{.shape = MeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}}};
         d.body = body;
         world.createCollider(d);
       }},
      {"zero mass", [&] { world.createBody(BodyDesc{Pose{}, 0.0f}); }},
      {"zero step", [&] { world.step(0.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.call(), PhysicsError);
  }
  // The world is still usable.
  EXPECT_EQ(world.raycast(forwardRay())->collider, box);
}

}  // namespace
}  // namespace somnia::physics
