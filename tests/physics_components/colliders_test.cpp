/*
 * Checks how colliders on game objects appear in the physics world, mostly by casting rays and
 * reading back what they hit. A test builds objects from a scene text or the fixture's helpers,
 * changes something and queries again, with or without frames or steps in between. That gap
 * matters: moves, layer changes and switching on or off must reach the very next ray, while a size
 * written on a collider already in the world waits for a step or an explicit sync.
 */
#include <functional>
#include "physics_components/physics_fixture.h"
#include "platform/render/mesh_filter.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
}  // namespace testing

namespace {

using ::testing::HasSubstr;
using testing::PhysicsTest;

const char* kRoomScene = R"(
objects:
  - name: Wall
    position: [0, 0, 10]
    components:
      - type: BoxCollider
        size: [10, 10, 1]
  - name: Curtain
    position: [0, 0, 5]
    components:
      - type: BoxCollider
        isTrigger: true
        size: [10, 10, 0.1]
  - name: Glass
    layer: 2
    position: [0, 0, 7]
    components:
      - type: BoxCollider
        size: [10, 10, 0.1]
  - name: Cart
    position: [5, 0, 0]
    components:
      - type: Rigidbody
        isKinematic: true
    children:
      - name: Handle
        position: [0, 0, 3]
        components:
          - type: SphereCollider
            radius: 0.5
  - name: Pillar
    position: [-5, 0, 4]
    rotation: [0, 0, 90]
    components:
      - type: CapsuleCollider
        radius: 0.5
        height: 4
        direction: X
)";

TEST_F(PhysicsTest, RaysFromASceneFileHitTriggersUnlessToldAndPassLayerTwo) {
  startScene(kRoomScene);
  const Vec3 eye{0, 0, 0}, ahead{0, 0, 1};
  EXPECT_EQ(hitName(eye, ahead), "Curtain") << "triggers are hit by default";
  EXPECT_EQ(hitName(eye, ahead, QueryTriggers::Ignore), "Wall") << "and skipped on request; layer 2 is skipped too";

  // kAllLayers takes in layer 2, which the default mask leaves out. Hits come nearest first, so
  // the glass is the second of three, at 7 - 0.05 = 6.95.
  auto all = Physics::raycastAll(engine, eye, ahead, 100.0f, Physics::kAllLayers);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].colliderObject().name(), "Glass") << "with every layer the glass is in the way";
  EXPECT_NEAR(all[1].distance, 6.95f, 1e-4f);

  auto hit = ray(eye, ahead, 4.0f);
  EXPECT_FALSE(hit) << "the curtain is past the ray's length";
  hit = ray(eye, ahead, 30.0f, QueryTriggers::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.z, 9.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
  EXPECT_EQ(hit->rigidbody, nullptr);
  EXPECT_EQ(&hit->gameObject(), &hit->colliderObject()) << "a static collider is its own transform";
}

// gameObject() gives the object of the attached body, colliderObject() the one that carries the
// shape. Handle lies at (5, 0, 3) in the world with radius 0.5, so a ray from z = -5 meets it at z
// = 2.5, after 7.5 m.
TEST_F(PhysicsTest, ARayOnAChildColliderOfABodyReportsTheBodyAsTransform) {
  startScene(kRoomScene);
  auto hit = ray({5, 0, -5}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject().name(), "Cart");
  EXPECT_EQ(hit->colliderObject().name(), "Handle");
  ASSERT_NE(hit->rigidbody, nullptr);
  EXPECT_EQ(&hit->rigidbody->gameObject(), &hit->gameObject());
  EXPECT_EQ(hit->collider->attachedRigidbody(), hit->rigidbody);
  EXPECT_NEAR(hit->distance, 7.5f, 1e-4f);
}

TEST_F(PhysicsTest, CapsulesLieAlongTheirDirection) {
  startScene(kRoomScene);
  // Along its own x, turned by the object's roll onto the world's y: 4 m tall, 1 m wide.
  auto pillar = [&](Vec3 from) {
    auto hit = ray(from, {0, 0, 1}, 4.5f);  // short of the curtain behind it
    return hit ? hit->colliderObject().name() : "nothing";
  };
  // Half the height is 2, so y = 1.9 still meets the rounded end and 2.1 passes over it. The
  // radius is 0.5, so a ray 0.6 m to the side misses. A capsule lying along the world's x would
  // turn the first and third results around.
  EXPECT_EQ(pillar({-5, 1.9f, 0}), "Pillar");
  EXPECT_EQ(pillar({-5, 2.1f, 0}), "nothing");
  EXPECT_EQ(pillar({-5.6f, 0, 0}), "nothing");
  Bounds b = scene().find("Pillar")->getComponent<CapsuleCollider>()->bounds();
  EXPECT_NEAR(b.extents.y, 2.0f, 1e-4f);
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-4f);
}

// Being in the world takes both an enabled component and an active object, and switching either
// shows in the next ray without a frame. A destroyed collider is looked for only after a frame has
// ended, when destruction is carried out.
TEST_F(PhysicsTest, DisabledOrInactiveCollidersAreOutOfTheWorldUntilBack) {
  GameObject& target = box("Target", {0, 0, 5});
  auto& collider = *target.getComponent<BoxCollider>();
  EXPECT_TRUE(collider.inWorld());
  collider.setEnabled(false);
  EXPECT_FALSE(ray({0, 0, 0}, {0, 0, 1}));
  collider.setEnabled(true);
  EXPECT_TRUE(ray({0, 0, 0}, {0, 0, 1}));
  target.setActive(false);
  EXPECT_FALSE(ray({0, 0, 0}, {0, 0, 1}));
  target.setActive(true);
  EXPECT_TRUE(ray({0, 0, 0}, {0, 0, 1}));
  collider.destroy();
  frames(1);
  EXPECT_FALSE(ray({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsTest, ChangesOfTransformsLayersAndTriggerFlagsReachTheNextQuery) {
  GameObject& target = box("Target", {0, 0, 5});
  auto& collider = *target.getComponent<BoxCollider>();
  ASSERT_TRUE(ray({0, 0, 0}, {0, 0, 1}));
  frames(1);
  target.transform().setPosition({3, 0, 5});
  EXPECT_FALSE(ray({0, 0, 0}, {0, 0, 1}));
  EXPECT_TRUE(ray({3, 0, 0}, {0, 0, 1}));
  frames(1);
  target.setLayer(Physics::kIgnoreRaycastLayer);  // a one-time gaze button moving out of the gaze's way
  EXPECT_FALSE(ray({3, 0, 0}, {0, 0, 1}));
  frames(1);
  target.setLayer(0);
  collider.isTrigger = true;
  EXPECT_FALSE(ray({3, 0, 0}, {0, 0, 1}, 10.0f, QueryTriggers::Ignore));
  frames(1);
  // The box is centred on z = 5: its near face is at 4.5 with the old depth of 1 and at 3 with a
  // depth of 4. The first ray still sees the old shape, the one after syncTransforms the new one.
  collider.size = {1, 1, 4};
  EXPECT_NEAR(ray({3, 0, 0}, {0, 0, 1})->distance, 4.5f, 1e-4f) << "a parameter written by code waits for a step or a sync";
  Physics::syncTransforms(engine);
  auto hit = ray({3, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 3.0f, 1e-4f) << "a new size is a new shape";
}

TEST_F(PhysicsTest, ABoxColliderAddedAtRunTimeIsHitAndFitsTheRenderer) {
  GameObject& button = object("Button");
  button.transform().setPosition({0, 0, 4});
  button.transform().setLocalScale({2, 2, 2});
  auto& filter = button.addComponent<MeshFilter>();
  auto plane = primitiveMesh(Primitive::Plane);  // 10 x 10 in xz
  filter.setSharedMesh(plane);
  button.addComponent<MeshRenderer>();
  EXPECT_FALSE(ray({9, 1, 4}, {0, -1, 0}));

  ASSERT_EQ(button.getComponent<Collider>(), nullptr);
  // The mesh and renderer must already be on the object for the new box to fit them. The size is
  // in local units, so it stays 10 by 10 and the scale of 2 makes it 20 m wide. The ray at x = 9
  // hits because the scaled half width is 10; unscaled it would be 5.
  auto& added = button.addComponent<BoxCollider>();
  EXPECT_EQ(button.getComponent<Collider>(), &added);
  EXPECT_EQ(added.size, Vec3(10, 0, 10));
  auto hit = ray({9, 1, 4}, {0, -1, 0});  // inside the scaled plane's 20 m square
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->colliderObject(), &button);
  EXPECT_NEAR(hit->point.y, 0.0f, 1e-5f);

  GameObject& plain = object("Plain");
  plain.transform().setPosition({0, 10, 0});
  EXPECT_EQ(plain.addComponent<BoxCollider>().size, Vec3(1.0f)) << "no renderer: a unit box";
}

// Given states the same size a box without a renderer would get, yet keeps it: what counts is
// whether the scene sets a size, not its value.
TEST_F(PhysicsTest, SceneSizesAreKeptAndOnlyUnsetBoxesFitTheirRenderer) {
  startScene(R"(
objects:
  - name: Given
    components:
      - type: MeshFilter
        mesh: Plane
      - type: MeshRenderer
      - type: BoxCollider
        size: [1, 1, 1]
  - name: Unset
    components:
      - type: MeshFilter
        mesh: Plane
      - type: MeshRenderer
      - type: BoxCollider
        isTrigger: true
)");
  EXPECT_EQ(scene().find("Given")->getComponent<BoxCollider>()->size, Vec3(1.0f));
  EXPECT_EQ(scene().find("Unset")->getComponent<BoxCollider>()->size, Vec3(10, 0, 10));
}

// A MeshCollider uses its own mesh if it has one, as Ground does, and otherwise the MeshFilter's,
// as Ramp does. With neither it logs and stays out of the world.
TEST_F(PhysicsTest, MeshCollidersUseTheirMeshOrTheMeshFilters) {
  startScene(R"(
objects:
  - name: Ground
    components:
      - type: MeshCollider
        mesh: Plane
  - name: Ramp
    position: [20, 0, 0]
    scale: [1, 1, 1]
    components:
      - type: MeshFilter
        mesh: Cube
      - type: MeshCollider
  - name: Empty
    position: [40, 0, 0]
    components:
      - type: MeshCollider
)");
  EXPECT_EQ(hitName({2, 5, 2}, {0, -1, 0}), "Ground");
  auto hit = ray({20, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->colliderObject().name(), "Ramp");
  EXPECT_NEAR(hit->point.y, 0.5f, 1e-5f);
  EXPECT_TRUE(capture.contains("MeshCollider on \"Empty\": has no mesh"));
  auto& empty = *scene().find("Empty")->getComponent<MeshCollider>();
  EXPECT_FALSE(empty.inWorld());

  // Given a mesh later, it joins the world at the next sync.
  empty.gameObject().addComponent<MeshFilter>().setSharedMesh(primitiveMesh(Primitive::Cube));
  EXPECT_FALSE(empty.inWorld());
  steps(1);
  EXPECT_TRUE(empty.inWorld());
  EXPECT_EQ(hitName({40, 5, 0}, {0, -1, 0}), "Empty");
  // Editing the mesh rebuilds the collider.
  Mesh& own = empty.gameObject().getComponent<MeshFilter>()->mesh();
  std::vector<Vec3> raised = own.vertices();
  for (Vec3& v : raised) v.y += 2.0f;
  own.setVertices(raised);
  frames(1);
  // The cube's top was at 0.5 and every vertex went up by 2, so the rebuilt shape is hit at 2.5. A
  // hit at 0.5 would mean the old shape is still in use.
  hit = ray({40, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 2.5f, 1e-5f);
}

TEST_F(PhysicsTest, AMeshColliderUnderABodyStaysStaticWithAnError) {
  GameObject& cart = object("Cart");
  cart.addComponent<Rigidbody>().useGravity = false;
  GameObject& bed = object("Bed", &cart);
  bed.addComponent<MeshCollider>().mesh = {primitiveMesh(Primitive::Cube), "Cube", {}};
  // The mesh is assigned after addComponent has returned, so switching the object off and on makes
  // the collider join the world again, now with a mesh and under a body.
  bed.setActive(false);
  bed.setActive(true);
  EXPECT_TRUE(capture.contains("MeshCollider on \"Cart/Bed\": is static level geometry"));
  auto hit = ray({0, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody, nullptr);
  EXPECT_EQ(hit->gameObject().name(), "Bed");
}

// A shape that cannot be built leaves the collider as it was. Bad keeps the unit box it got when
// it was added and is still hit, while Late, which never had a good shape, stays out of the world.
TEST_F(PhysicsTest, BadShapesAreLoggedAndTriedAgainOnceChanged) {
  GameObject& o = object("Bad");
  o.transform().setPosition({0, 0, 5});
  auto& box = o.addComponent<BoxCollider>();
  box.size = {1, -1, 1};
  frames(3);
  EXPECT_EQ(capture.count("BoxCollider on \"Bad\": box size must not be negative"), 1u) << "once, not every step";
  EXPECT_TRUE(ray({0, 0, 0}, {0, 0, 1})) << "the last good shape stays";
  box.size = {1, 1, 1};
  frames(1);
  EXPECT_TRUE(ray({0, 0, 0}, {0, 0, 1}));

  GameObject& late = object("Late");
  late.setActive(false);
  auto& sphere = late.addComponent<SphereCollider>();
  sphere.radius = -2;
  late.transform().setPosition({0, 0, -5});
  late.setActive(true);
  EXPECT_TRUE(capture.contains("SphereCollider on \"Late\": sphere radius must be finite and not negative"));
  EXPECT_FALSE(sphere.inWorld());
  sphere.radius = 1;
  // No step or sync stands between the new radius and this ray: the query itself gives a collider
  // still waiting for its first shape another try.
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, -1}), "Late");
}

TEST_F(PhysicsTest, BadRaysRaiseAClearError) {
  box("Target", {0, 0, 5});
  EXPECT_THROW(ray({0, 0, 0}, {0, 0, 0}), physics::PhysicsError);
  EXPECT_THROW(ray({0, 0, 0}, {0, 0, 1}, -1.0f), physics::PhysicsError);
  EXPECT_THROW(ray({0, NAN, 0}, {0, 0, 1}), physics::PhysicsError);
  EXPECT_THROW(Physics::layerMask({32}), EngineFailure);
  EXPECT_EQ(Physics::layerMask({0, 2}), 5u);
}

// Scale applies along the box's own axes before the rotation: {2, 4, 6} becomes {4, 4, 6}, and the
// quarter turn about y swaps x and z, which gives half sizes of 3, 2 and 2.
TEST_F(PhysicsTest, BoundsFollowScaleAndRotation) {
  GameObject& o = box("Crate", {1, 2, 3}, {2, 4, 6});
  o.transform().setLocalScale({2, 1, 1});
  o.transform().setEulerAngles({0, 90, 0});
  Bounds b = o.getComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.center.x, 1.0f, 1e-5f);
  EXPECT_NEAR(b.extents.x, 3.0f, 1e-5f);  // the 6 m side turned onto x
  EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);
  EXPECT_NEAR(b.extents.z, 2.0f, 1e-5f);  // the scaled 4 m side
  GameObject& s = ball("Ball", {0, 0, 0}, 0.5f);
  s.transform().setLocalScale({1, 3, 1});
  // A sphere stays a sphere: the largest scale factor applies to the whole radius, 0.5 * 3 = 1.5,
  // even along x where the scale is 1.
  EXPECT_NEAR(s.getComponent<SphereCollider>()->bounds().extents.x, 1.5f, 1e-5f);
}

TEST_F(PhysicsTest, ANewSceneStartsWithAnEmptyWorldAndKeepsGravity) {
  GameObject& zone = box("Zone", {0, 0, 0}, Vec3(4.0f), true);
  auto& zoneLog = recorder(zone);
  GameObject& cart = ball("Cart", {0, 0, 0});
  cart.addComponent<Rigidbody>().isKinematic = true;
  steps(2);
  ASSERT_EQ(zoneLog.count("enter Cart"), 1u);
  Physics::setGravity(engine, {0, -2, 0});
  capture.clear();

  // The cart is still inside the zone when the scene is replaced. zone, cart and zoneLog belong to
  // the old scene and must not be used past this call.
  engine.startScene(std::make_unique<Scene>("next", 1));
  EXPECT_TRUE(capture.lines().empty()) << "nothing is delivered or reported while a scene goes";
  EXPECT_FALSE(ray({0, 0, -5}, {0, 0, 1}));
  EXPECT_EQ(Physics::gravity(engine), Vec3(0, -2, 0));
  Rigidbody& stone = ball("Stone", {0, 10, 0}).addComponent<Rigidbody>();
  steps(50);
  EXPECT_NEAR(stone.velocity().y, -2.0f, 0.05f) << "a second of the gentler gravity";
  EXPECT_EQ(hitName({0, 0, 0}, {0, 1, 0}), "Stone");
}

// Queries sync only what moved: each row moves, re-parents, scales or re-activates something after the
// world has settled, and the next ray must find the collider where it now is.
TEST_F(PhysicsTest, WhatMovedIsWhereTheNextRayLooks) {
  struct Case {
    const char* what;
    std::function<void(GameObject& root, GameObject& child)> change;
    Vec3 origin;  // a ray from here along +z must hit "Child"
  };
  // The expected places follow from the child's local (0, 0, 5). Root turned 90 degrees about y
  // takes it to (5, 0, 0), hence the ray from (5, 0, -5). A z scale of 3 takes it to z = 15. Under
  // Other at (0, 8, 0), with its local pose kept, it is at (0, 8, 5).
  const std::vector<Case> cases = {
      {"the object itself", [](GameObject&, GameObject& c) { c.transform().setPosition({5, 0, 5}); }, {5, 0, 0}},
      {"its parent", [](GameObject& r, GameObject&) { r.transform().setPosition({-5, 0, 0}); }, {-5, 0, 0}},
      {"its grandparent's rotation",
       [](GameObject& r, GameObject&) { r.transform().setEulerAngles({0, 90, 0}); }, {5, 0, -5}},
      {"its parent's scale", [](GameObject& r, GameObject&) { r.transform().setLocalScale({1, 1, 3}); }, {0, 0, 0}},
      {"a new parent, keeping the local pose",
       [this](GameObject&, GameObject& c) {
         GameObject& other = object("Other");
         other.transform().setPosition({0, 8, 0});
         c.transform().setParent(&other.transform(), false);
       },
       {0, 8, 0}},
      {"moved while inactive",
       [](GameObject&, GameObject& c) {
         c.setActive(false);
         c.transform().setPosition({0, -6, 5});
         c.setActive(true);
       },
       {0, -6, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& root = object("Root");
    GameObject& middle = object("Middle", &root);
    GameObject& child = box("Child", {0, 0, 5}, Vec3(1.0f), false, &middle);
    frames(2);
    ASSERT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "Child");
    frames(1);
    c.change(root, child);
    EXPECT_EQ(hitName(c.origin, {0, 0, 1}), "Child");
    root.destroy();
    // Once re-parented, the child no longer goes with Root, so Other has to go too, or the next
    // round's rays could meet an old Child. Reading child after root.destroy() works because
    // objects last until the frame ends.
    if (child.transform().parent() && child.transform().parent()->gameObject().name() == "Other")
      child.transform().parent()->gameObject().destroy();
    frames(1);
  }
}

TEST_F(PhysicsTest, AColliderReparentedUnderABodyMovesWithItAndLeavesItWhenTakenOut) {
  GameObject& cart = object("Cart");
  auto& body = cart.addComponent<Rigidbody>();
  body.isKinematic = true;
  body.useGravity = false;
  GameObject& crate = box("Crate", {0, 0, 5});
  steps(2);
  ASSERT_EQ(crate.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  crate.transform().setParent(&cart.transform());
  steps(1);
  EXPECT_EQ(crate.getComponent<BoxCollider>()->attachedRigidbody(), &body);
  cart.transform().setPosition({6, 0, 0});  // the body moves; its new child with it
  steps(1);
  EXPECT_EQ(hitName({6, 0, 0}, {0, 0, 1}), "Crate");
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "nothing");
  // Taken out, the crate keeps its world pose: it stays at x = 6 and does not fall back to its
  // local x of 0. Moving the cart to -6 afterwards shows that the body no longer carries it.
  crate.transform().setParent(nullptr);
  steps(1);
  EXPECT_EQ(crate.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  cart.transform().setPosition({-6, 0, 0});
  steps(1);
  EXPECT_EQ(hitName({6, 0, 0}, {0, 0, 1}), "Crate") << "static again, where it was left";
}

TEST_F(PhysicsTest, AnObjectMovedAndDestroyedInOneFrameLeavesNoTrace) {
  GameObject& gone = box("Gone", {0, 0, 5});
  GameObject& stays = box("Stays", {0, 0, 9});
  frames(1);
  gone.transform().setPosition({0, 0, 6});
  stays.transform().setPosition({0, 0, 8});
  // The scene keeps a list of moved objects. An entry for Gone left there after the frame would
  // refer to an object that no longer exists.
  gone.destroy();
  frames(1);
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "Stays");
  EXPECT_TRUE(scene().movedObjects().empty());
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
void registerCollidersTestComponents(ComponentRegistry& registry) {
  addTestComponent<Recorder>(registry, "Recorder");
}
}  // namespace somnia::testing
