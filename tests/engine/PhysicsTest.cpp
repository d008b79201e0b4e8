#include <gtest/gtest.h>

#include "TestWorld.h"

namespace {

class Pusher : public Behaviour {
 public:
  glm::vec3 force{0.0f, -10.0f, 0.0f};
  void onPhysicsStep() override { getComponent<RigidBody>()->addForce(force); }
};

class Counter : public Behaviour {
 public:
  int enters = 0, exits = 0;
  void onTriggerEnter(Collider&) override { ++enters; }
  void onTriggerExit(Collider&) override { ++exits; }
};

TEST(Physics, AForceOfMinusTenOnMassOneAcceleratesAtTen) {
  TestWorld t;
  RigidBody* body = nullptr;
  t.build([&](World& w) {
    auto& o = w.createObject("Body");
    body = &o.addComponent<RigidBody>();
    o.addComponent<Pusher>();
  });
  t.frames(60);  // 50 steps of 0.02 s
  EXPECT_NEAR(body->velocity.y, -10.0f, 1e-4);
  // Semi-implicit Euler: sum of v over the steps.
  EXPECT_NEAR(body->position().y, -10.0f * 0.02f * 0.02f * (50 * 51 / 2), 1e-3);
}

TEST(Physics, DragSlowsAsOneOverOnePlusDragTimesStep) {
  TestWorld t;
  RigidBody* body = nullptr;
  t.build([&](World& w) {
    body = &w.createObject("Body").addComponent<RigidBody>();
    body->drag = 1.0f;
    body->velocity = {1, 0, 0};
  });
  t.frame(0.02f);
  EXPECT_NEAR(body->velocity.x, 1.0f / 1.02f, 1e-6);
}

struct Scene {
  Counter* zone;
  SceneObject* mover;
};

Scene triggerScene(TestWorld& t, bool moverHasBody) {
  Scene s{};
  t.build([&](World& w) {
    auto& zone = w.createObject("Zone");
    zone.addComponent<SphereCollider>().isTrigger = true;
    s.zone = &zone.addComponent<Counter>();
    s.mover = &w.createObject("Mover");
    s.mover->transform().localPosition = {5, 0, 0};
    if (moverHasBody) s.mover->addComponent<RigidBody>().isKinematic = true;
    s.mover->addComponent<SphereCollider>();
  });
  return s;
}

TEST(Physics, EntryAndExitArriveExactlyOncePerOverlap) {
  TestWorld t;
  Scene s = triggerScene(t, true);
  t.frames(3);
  EXPECT_EQ(s.zone->enters, 0);
  s.mover->transform().localPosition = {0.9f, 0, 0};  // radii 0.5 + 0.5
  t.frames(10);
  EXPECT_EQ(s.zone->enters, 1);
  EXPECT_EQ(s.zone->exits, 0);
  s.mover->transform().localPosition = {1.0f, 0, 0};  // touching is not overlapping
  t.frames(10);
  EXPECT_EQ(s.zone->exits, 1);
  s.mover->transform().localPosition = {0, 0, 0};
  t.frames(5);
  EXPECT_EQ(s.zone->enters, 2);
}

TEST(Physics, TriggerPairsNeedARigidBody) {
  TestWorld t;
  Scene s = triggerScene(t, false);
  s.mover->transform().localPosition = {0, 0, 0};
  t.frames(10);
  EXPECT_EQ(s.zone->enters, 0);
}

TEST(Physics, ADestroyedColliderLeavesWithoutAnExit) {
  TestWorld t;
  Scene s = triggerScene(t, true);
  s.mover->transform().localPosition = {0, 0, 0};
  t.frames(3);
  ASSERT_EQ(s.zone->enters, 1);
  t.world().destroy(*s.mover);
  t.frames(3);
  EXPECT_EQ(s.zone->exits, 0);
}

TEST(Physics, WorldRadiusUsesTheLargestScaleComponent) {
  TestWorld t;
  SphereCollider* c = nullptr;
  t.build([&](World& w) {
    auto& o = w.createObject("S");
    o.transform().localScale = {1, -3, 2};
    c = &o.addComponent<SphereCollider>();
    c->radius = 2;
  });
  EXPECT_FLOAT_EQ(c->worldRadius(), 6.0f);
}

TEST(Physics, TheBroadphaseFindsTheSamePairsAsAllPairs) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    TestWorld t;
    t.build([&](World& w) {
      Random random(seed);
      for (int i = 0; i < 600; ++i) {
        std::string name = "Collider";
        name += std::to_string(i);
        auto& o = w.createObject(name);
        o.transform().localPosition = random.onUnitSphere() * random.rangeFloat(45.0f, 55.0f);
        auto& c = o.addComponent<SphereCollider>();
        c.radius = random.rangeFloat(0.2f, 3.0f);
        c.isTrigger = random.rangeInt(0, 2) == 0;
        if (i % 10 == 0) o.addComponent<RigidBody>();
      }
      auto& planet = w.createObject("Planet");  // one large static trigger
      auto& big = planet.addComponent<SphereCollider>();
      big.radius = 50;
      big.isTrigger = true;
      auto& ship = w.createObject("BigMover");  // and one large moving one
      ship.addComponent<RigidBody>();
      ship.transform().localPosition = {0, 50, 0};
      ship.addComponent<SphereCollider>().radius = 12;
    });
    auto fast = t.world().physics().findPairs();
    auto slow = t.world().physics().findPairsBruteForce();
    ASSERT_EQ(fast.size(), slow.size()) << seed;
    for (std::size_t i = 0; i < fast.size(); ++i)
      EXPECT_EQ(std::minmax(fast[i].a, fast[i].b), std::minmax(slow[i].a, slow[i].b));
    EXPECT_GT(fast.size(), 10u);
  }
}

}  // namespace
