#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "TestWorld.h"
#include "gravity/FauxGravity.h"

namespace {

// One correction over a step of this length turns a body fully upright, while half the length
// turns it half way; the righting tests depend on that.
constexpr float kStep = 0.02f;

// Counts physics steps, so expectations follow the steps that actually ran.
class StepCounter : public Behaviour {
 public:
  int steps = 0;
  void onPhysicsStep() override { ++steps; }
};

struct Planet {
  SceneObject* object = nullptr;
  FauxGravityAttractor* attractor = nullptr;
};

// The radius is the collider's own, before scaling: the surface used for placement lies at radius
// times scale.x.
Planet makePlanet(World& w, float radius = 50.0f, glm::vec3 scale = glm::vec3(1.0f)) {
  SceneObject& planet = w.createObject("Planet");
  planet.transform().localScale = scale;
  planet.addComponent<SphereCollider>().radius = radius;
  return {&planet, &planet.addComponent<FauxGravityAttractor>()};
}

struct Body {
  SceneObject* object = nullptr;
  RigidBody* rb = nullptr;
  FauxGravityBody* gravity = nullptr;
};

// The body gets a position but no rotation, so it starts upright to world y. Unless placeOnSurface
// is set, it is pulled.
Body makeBody(World& w, glm::vec3 position, bool placeOnSurface = false) {
  SceneObject& body = w.createObject("Body");
  body.transform().setPosition(position);
  RigidBody& rb = body.addComponent<RigidBody>();
  FauxGravityBody& gravity = body.addComponent<FauxGravityBody>();
  gravity.placeOnSurface = placeOnSurface;
  return {&body, &rb, &gravity};
}

}  // namespace

TEST(FauxGravity, PullsAtTenUnitsPerSecondSquaredAndLogsFalseEachStep) {
  TestWorld t;
  Body body;
  StepCounter* counter = nullptr;
  t.build([&](World& w) {
    makePlanet(w);
    // From 80 out, a second of pull moves the body about 5 units, so it stays clear of the surface
    // at 50.
    body = makeBody(w, {0.0f, 0.0f, 80.0f});
    counter = &w.createObject("Counter").addComponent<StepCounter>();
  });
  t.frames(50, kStep);

  // Guards the checks below: with no steps run, zero velocity and an empty log would pass as well.
  ASSERT_GT(counter->steps, 40);
  // Toward the centre, 10 units/s² on a body of mass 1.
  EXPECT_NEAR(body.rb->velocity.z, -10.0f * kStep * counter->steps, 1e-3f);
  EXPECT_NEAR(body.rb->velocity.x, 0.0f, 1e-5f);
  EXPECT_NEAR(body.rb->velocity.y, 0.0f, 1e-5f);
  EXPECT_EQ(t.log().count("False"), static_cast<std::size_t>(counter->steps));
  EXPECT_FALSE(t.log().contains("Gravity if"));
}

TEST(FauxGravity, PushCancelsThePullAndLogsGravityIfThenTrue) {
  TestWorld t;
  Planet planet;
  Body body;
  t.build([&](World& w) {
    planet = makePlanet(w);
    // The pull of 10 inwards and the push of 10 outwards add up to nothing, so the body hangs at
    // 70 instead of falling.
    planet.attractor->push = true;
    body = makeBody(w, {0.0f, 70.0f, 0.0f});
  });
  t.frames(10, kStep);

  EXPECT_NEAR(glm::length(body.rb->velocity), 0.0f, 1e-6f);
  EXPECT_NEAR(body.object->transform().position().y, 70.0f, 1e-4f);
  const auto& lines = t.log().lines();
  // Four lines are two steps' worth. On an empty log the loop below would pass without checking
  // anything.
  ASSERT_GE(lines.size(), 4u);
  // Goes by twos because each step writes its lines as a pair, in this order.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    EXPECT_EQ(lines[i], "Gravity if");
    EXPECT_EQ(lines[i + 1], "True");
  }
  EXPECT_FALSE(t.log().contains("False"));
}

TEST(FauxGravity, PlaceOnSurfaceSetsTheBodyAtScaleXTimesRadiusWhateverItsHeight) {
  struct Case {
    float height;
    glm::vec3 scale;
    float colliderRadius;
    bool push;
    float expectedRadius;
  };
  // Heights 5 and 200 start inside and outside the shell and both end at 50. The third row works
  // out as 2 x 25 = 50 and the fourth as 1 x 25 = 25.
  const Case cases[] = {
      {5.0f, {1, 1, 1}, 50.0f, false, 50.0f},
      {200.0f, {1, 1, 1}, 50.0f, false, 50.0f},
      {80.0f, {2, 1, 7}, 25.0f, false, 50.0f},  // only x of the scale counts
      {80.0f, {1, 3, 3}, 25.0f, true, 25.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " scale.x " << c.scale.x);
    TestWorld t;
    Body body;
    // A slanted direction shows that the body moves along its own ray from the centre and does not
    // snap to an axis.
    glm::vec3 direction = glm::normalize(glm::vec3(1.0f, 2.0f, -2.0f));
    t.build([&](World& w) {
      makePlanet(w, c.colliderRadius, c.scale).attractor->push = c.push;
      body = makeBody(w, direction * c.height, true);
    });
    // With the push, five steps build up about 5 x 0.02 x 10 = 1 unit/s outwards, although each
    // step puts the body back on the shell. The last step then carries it some 0.02 off, within
    // the 0.05 allowed below.
    t.frames(5, kStep);

    glm::vec3 at = body.object->transform().position();
    // With the push, the outward force acts after the placement: the body sits a little above.
    EXPECT_NEAR(glm::length(at), c.expectedRadius, c.push ? 0.05f : 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(at), direction), 1.0f, 1e-5f);
    // No pull; the push leaves its log line but no "True"/"False".
    EXPECT_FALSE(t.log().contains("False"));
    EXPECT_FALSE(t.log().contains("True"));
    EXPECT_EQ(t.log().contains("Gravity if"), c.push);
    if (c.push)
      EXPECT_GT(glm::dot(body.rb->velocity, direction), 0.5f);
    else
      EXPECT_NEAR(glm::length(body.rb->velocity), 0.0f, 1e-6f);
  }
}

// The shell is measured from the world origin, and the push is aimed from where the body then is.
TEST(FauxGravity, OffCentrePlanetPlacesFromTheOriginAndPushesFromTheNewPosition) {
  TestWorld t;
  Planet planet;
  RigidBody* rb = nullptr;
  t.build([&](World& w) {
    planet = makePlanet(w, 50.0f);
    planet.object->transform().setPosition({10.0f, 0.0f, 0.0f});
    planet.attractor->push = true;
    SceneObject& body = w.createObject("Body");
    body.transform().setPosition({10.0f, 30.0f, 0.0f});  // straight above the planet object
    // Without a FauxGravityBody, the direct call below is the one thing that acts on this body.
    rb = &body.addComponent<RigidBody>();
  });
  // No frame follows, so the force is still pending and the position is exactly where the
  // placement left it.
  planet.attractor->PlaceOnSurface(*rb);

  // The direction is taken from the planet, straight up, but the 50 units are laid off from the
  // origin, which moves the body from x = 10 to x = 0.
  EXPECT_NEAR(glm::distance(rb->position(), glm::vec3(0.0f, 50.0f, 0.0f)), 0.0f, 1e-4f);
  // Outward is now the body's (0, 50, 0) less the planet's (10, 0, 0), no longer straight up.
  glm::vec3 outwardNow = glm::normalize(glm::vec3(-10.0f, 50.0f, 0.0f));
  EXPECT_NEAR(glm::distance(rb->pendingForce(), outwardNow * 10.0f), 0.0f, 1e-4f);
  EXPECT_EQ(t.log().lines(), std::vector<std::string>{"Gravity if"});
}

TEST(FauxGravity, RightsAnUpsideDownBodyInOneStep) {
  TestWorld t;
  Body body;
  t.build([&](World& w) {
    makePlanet(w);
    body = makeBody(w, {0.0f, 60.0f, 0.0f});
    // Up and outward are exactly opposite here and so fix no turning axis: their cross product is
    // zero. The body must still come round.
    body.object->transform().setRotation(math::angleAxis(180.0f, math::kRight));
  });
  // Confirms the starting pose, since a body that was upright all along would pass the final check
  // untouched.
  ASSERT_LT(body.object->transform().up().y, -0.99f);
  t.frame(kStep);

  EXPECT_GT(body.object->transform().up().y, 0.9999f);
}

TEST(FauxGravity, ShortStepsTurnTheBodyPartWayUprightKeepingItsHeading) {
  TestWorld t;
  Planet planet;
  Body body;
  t.build([&](World& w) {
    planet = makePlanet(w);
    // On the +x side of the planet, still upright to world y: 90 degrees off.
    body = makeBody(w, {60.0f, 0.0f, 0.0f});
  });
  t.world().clock().fixedDeltaTime = 0.01f;  // factor 0.5
  // Called directly, so exactly one correction is made with the step length set above: half of 90
  // degrees is 45.
  planet.attractor->Attract(*body.rb);

  Transform& tr = body.object->transform();
  EXPECT_NEAR(math::angle(tr.up(), {1.0f, 0.0f, 0.0f}), 45.0f, 0.01f);
  // The correction is about the axis between up and outward: the nose stays on +z.
  EXPECT_NEAR(glm::dot(tr.forward(), math::kForward), 1.0f, 1e-5f);
}

TEST(FauxGravity, BodiesBindToTheAttractorCreatedLast) {
  TestWorld t;
  Body body;
  t.build([&](World& w) {
    // Both planets share the origin, so only the strength tells them apart. After one step the
    // speed is 0.2 from the first, 0.6 from the last and 0.8 if both were to pull.
    makePlanet(w).attractor->gravity = -10.0f;
    makePlanet(w).attractor->gravity = -30.0f;
    body = makeBody(w, {0.0f, 0.0f, 80.0f});
  });
  t.frame(kStep);

  EXPECT_NEAR(body.rb->velocity.z, -30.0f * kStep, 1e-4f);
}

TEST(FauxGravity, BodyWithoutPlanetIsLeftAlone) {
  TestWorld t;
  Body body;
  t.build([&](World& w) {
    body = makeBody(w, {0.0f, 0.0f, 80.0f});
    // The quarter turn makes any righting show up in the rotation.
    body.object->transform().setRotation(math::angleAxis(90.0f, math::kRight));
  });
  glm::quat before = body.object->transform().rotation();
  t.frames(5, kStep);

  EXPECT_EQ(body.object->transform().position(), glm::vec3(0.0f, 0.0f, 80.0f));
  EXPECT_EQ(body.rb->velocity, glm::vec3(0.0f));
  // A dot product of 1 between unit quaternions means the orientation has not changed.
  EXPECT_NEAR(glm::dot(body.object->transform().rotation(), before), 1.0f, 1e-6f);
}

TEST(FauxGravity, BodyAtThePlanetCentreFeelsNothingAndIsNotTurned) {
  TestWorld t;
  Planet planet;
  RigidBody* rb = nullptr;
  t.build([&](World& w) {
    planet = makePlanet(w);
    SceneObject& body = w.createObject("Body");
    body.transform().setRotation(math::angleAxis(90.0f, math::kRight));
    rb = &body.addComponent<RigidBody>();
  });
  glm::quat before = rb->rotation();
  // Body and planet are both at the origin, so there is no outward direction. Normalising that
  // zero vector would give NaN, which would fail the equality checks below.
  planet.attractor->Attract(*rb);
  // Placement, too, leaves the body at the centre and does not pick a direction for it.
  planet.attractor->PlaceOnSurface(*rb);

  EXPECT_EQ(rb->pendingForce(), glm::vec3(0.0f));
  EXPECT_EQ(rb->position(), glm::vec3(0.0f));
  EXPECT_NEAR(glm::dot(rb->rotation(), before), 1.0f, 1e-6f);
}

TEST(FauxGravityTestPair, PullsAndPlacesWithoutLogLinesAndBindsToItsOwnPlanet) {
  TestWorld t;
  RigidBody* pulled = nullptr;
  RigidBody* placed = nullptr;
  RigidBody* mainBody = nullptr;
  t.build([&](World& w) {
    SceneObject& planet = w.createObject("TestPlanet");
    planet.addComponent<SphereCollider>().radius = 40.0f;
    planet.addComponent<FauxGravityAttractorTest>();
    // Created after the test planet: the main pair's planet pulls harder.
    makePlanet(w).attractor->gravity = -20.0f;

    SceneObject& a = w.createObject("Pulled");
    a.transform().setPosition({0.0f, -90.0f, 0.0f});
    pulled = &a.addComponent<RigidBody>();
    a.addComponent<FauxGravityBodyTest>();

    SceneObject& b = w.createObject("Placed");
    b.transform().setPosition({0.0f, 0.0f, 3.0f});
    placed = &b.addComponent<RigidBody>();
    b.addComponent<FauxGravityBodyTest>().placeOnSurface = true;

    mainBody = makeBody(w, {0.0f, 0.0f, 80.0f}).rb;
  });
  t.frame(kStep);

  // Pulled by its own planet, the body gains 0.2 towards it; the main planet would have given 0.4.
  // Likewise the placed body ends at 40, where the main planet's shell would have put it at 50.
  EXPECT_NEAR(pulled->velocity.y, 10.0f * kStep, 1e-4f);
  EXPECT_NEAR(glm::length(placed->position()), 40.0f, 1e-3f);
  EXPECT_NEAR(mainBody->velocity.z, -20.0f * kStep, 1e-4f);
  // Only the main pair's body wrote a line.
  EXPECT_EQ(t.log().count("False"), 1u);
  EXPECT_EQ(t.log().lines().size(), 1u);
}

// A body held on the shell takes its last placement again while it stays put; moved by hand,
// knocked round, or with the planet moved or grown, it is placed and righted afresh, exactly as a
// body never placed before would be.
TEST(FauxGravity, AParkedBodyMovedOrUnderAChangedPlanetIsPlacedAndRightedAgain) {
  struct Case {
    const char* what;
    std::function<void(SceneObject& body, SceneObject& planet)> change;
  };
  const Case cases[] = {
      {"left alone", [](SceneObject&, SceneObject&) {}},
      {"moved",
       [](SceneObject& body, SceneObject&) {
         body.transform().setPosition({3.0f, -70.0f, 20.0f});
       }},
      {"knocked round", [](SceneObject& body,
                           SceneObject&) { body.transform().setRotation(math::euler(170.0f, 20.0f, 5.0f)); }},
      {"planet moved",
       [](SceneObject&, SceneObject& planet) {
         planet.transform().setPosition({0.0f, 4.0f, 0.0f});
       }},
      {"planet grown",
       [](SceneObject&, SceneObject& planet) { planet.transform().localScale = glm::vec3(1.5f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld t;
    Planet planet;
    Body body;
    SceneObject* twin = nullptr;
    t.build([&](World& w) {
      planet = makePlanet(w);
      body = makeBody(w, {10.0f, 60.0f, -5.0f}, true);
      twin = &w.createObject("Twin");
      // The twin has no FauxGravityBody, so it is placed by the explicit call below and not by the
      // frames.
      twin->addComponent<RigidBody>();
    });
    t.frames(6, kStep);  // parked: placed where it already is
    c.change(*body.object, *planet.object);
    // The twin, placed without any memory, from the same pose.
    twin->transform().localPosition = body.object->transform().localPosition;
    twin->transform().localRotation = body.object->transform().localRotation;
    planet.attractor->PlaceOnSurface(*twin->getComponent<RigidBody>());
    // The body now takes its own step from the pose the twin was given, so both placements start
    // from the same input.
    t.frame(kStep);
    // Compared exactly and not within a tolerance: a reused placement has to equal a freshly
    // worked out one, which is what the "left alone" row checks.
    EXPECT_EQ(body.object->transform().localPosition, twin->transform().localPosition);
    EXPECT_EQ(body.object->transform().localRotation, twin->transform().localRotation);
    // Growing the planet to 1.5 moves the shell out to 75. Moving the planet leaves it at 50, as
    // the distance is measured from the world origin.
    const float radius = 50.0f * planet.object->transform().localScale.x;
    EXPECT_NEAR(glm::length(body.object->transform().position()), radius, 1e-3f);
  }
}

// Places its own body on the planet's shell in its own physics step, as a body once did on its own.
class PlacedAlone : public Behaviour {
 public:
  void onPhysicsStep() override {
    FauxGravityAttractor::instance->PlaceOnSurface(*getComponent<RigidBody>(), &placements);
  }

 private:
  PlanetAttractor::Placements placements;
};

// The planet places and rights the bodies it holds in its own step, four side by side where it
// can; the scene goes exactly as when each body places itself once in its own step (here, with
// another behaviour between each two): spun every frame, one knocked, one moved, one without a
// body, one held under another, one object held twice, and the planet pushing for a while.
TEST(FauxGravity, BodiesHeldByThePlanetEndAsWhenEachPlacesItselfOnce) {
  struct Played {
    std::vector<std::vector<float>> poses;  // each frame's positions and rotations
    std::vector<std::string> log;
  };
  auto play = [](bool alone) {
    Played played;
    TestWorld t;
    Planet planet;
    std::vector<SceneObject*> bodies;
    t.build([&](World& w) {
      planet = makePlanet(w);
      for (int i = 0; i < 13; ++i) {
        const float a = 0.7f * static_cast<float>(i);
        const glm::vec3 at{60.0f * std::cos(a), 20.0f - 4.0f * static_cast<float>(i), 60.0f * std::sin(a)};
        SceneObject& body = w.createObject(i == 9 ? "Bodiless" : "Body");
        body.transform().setPosition(at);
        body.transform().setRotation(math::euler(11.0f * static_cast<float>(i), 3.0f, 0.0f));
        if (i != 9) body.addComponent<RigidBody>().isKinematic = true;
        const int holders = i == 8 ? 2 : 1;
        for (int h = 0; h < holders; ++h) {
          if (alone && i != 9)
            body.addComponent<PlacedAlone>();
          else
            body.addComponent<FauxGravityBody>().placeOnSurface = true;
        }
        if (i == 5) body.transform().setParent(&bodies[4]->transform());
        bodies.push_back(&body);
        if (alone) w.createObject("Between").addComponent<StepCounter>();
      }
    });
    for (int frame = 0; frame < 40; ++frame) {
      for (SceneObject* body : bodies) body->transform().rotateLocally(math::angleAxis(1.5f, math::kRight));
      if (frame == 10) bodies[2]->transform().setRotation(math::euler(170.0f, 20.0f, 5.0f));
      if (frame == 12) bodies[6]->transform().setPosition({3.0f, -70.0f, 20.0f});
      planet.attractor->push = frame >= 20 && frame < 25;
      t.frame(kStep);
      std::vector<float> poses;
      for (SceneObject* body : bodies) {
        const Transform& at = body->transform();
        poses.insert(poses.end(),
                     {at.localPosition.x, at.localPosition.y, at.localPosition.z, at.localRotation.w,
                      at.localRotation.x, at.localRotation.y, at.localRotation.z});
      }
      played.poses.push_back(poses);
    }
    played.log = t.log().lines();
    return played;
  };
  const Played held = play(false), alone = play(true);
  ASSERT_EQ(held.poses.size(), alone.poses.size());
  for (std::size_t frame = 0; frame < held.poses.size(); ++frame)
    ASSERT_EQ(std::memcmp(held.poses[frame].data(), alone.poses[frame].data(),
                          held.poses[frame].size() * sizeof(float)),
              0)
        << "frame " << frame;
  EXPECT_EQ(held.log, alone.log);
  EXPECT_EQ(std::count(held.log.begin(), held.log.end(), "Gravity if"), 5 * 13);
  // The body without a rigid body is not held: it steps on its own and is told so, once.
  EXPECT_EQ(held.log.front(), "missing reference in FauxGravityBody.onPhysicsStep on 'Bodiless'");
}
