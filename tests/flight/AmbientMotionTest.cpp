/*
 * Tests the spinning scenery, the growing object and the volumes that switch an attractor's push.
 * Each test builds a small world, advances it by a chosen time step and compares transforms or
 * flags with values worked out from the rates. The spin test counts physics steps with a
 * StepCounter in the same world, so its expected angle follows the steps that really ran and not
 * the time asked for.
 */
#include <gtest/gtest.h>

#include "FlightRig.h"
#include "flight/AmbientMotion.h"
#include "gravity/FauxGravity.h"

using namespace flightrig;

TEST(AmbientMotion, SpinsAboutTheLocalXAxis) {
  struct Case {
    const char* name;
    bool propeller;
    float seconds;
    float expectedDegrees;
  };
  const Case cases[] = {
      {"planet, quarter", false, 45.0f, 90.0f},
      {"planet, full turn in 180 s", false, 180.0f, 360.0f},
      {"propeller", true, 0.1f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld t;
    SceneObject* spinner = nullptr;
    StepCounter* counter = nullptr;
    // Tilted first, so a turn about the world's x axis would show.
    glm::quat tilt = math::angleAxis(30.0f, math::kUp);
    t.build([&](World& w) {
      spinner = &w.createObject("Spinner");
      spinner->transform().setRotation(tilt);
      if (c.propeller)
        spinner->addComponent<PropRotation>();
      else
        spinner->addComponent<Planetspin>();
      counter = &w.createObject("Counter").addComponent<StepCounter>();
    });
    t.runFor(c.seconds, kStep);

    float rate = c.propeller ? 1000.0f : 2.0f;
    float turned = rate * kStep * counter->steps;
    // Guards the step count itself: it may be off by one and a half steps, which is 0.06 degrees
    // for the planet and 30 for the propeller.
    EXPECT_NEAR(turned, c.expectedDegrees, rate * kStep * 1.5f);
    // Multiplying the turn on the right applies it about the tilted local axis; on the left it
    // would be about the world's.
    glm::quat expected = tilt * math::angleAxis(turned, math::kRight);
    // A quaternion and its negative are the same rotation, and a full turn flips the sign, so the
    // absolute value is compared.
    EXPECT_NEAR(std::fabs(glm::dot(spinner->transform().rotation(), expected)), 1.0f, 1e-4f);
  }
}

TEST(AmbientMotion, SpinsStopWhileTheClockStands) {
  TestWorld t;
  SceneObject* spinner = nullptr;
  t.build([&](World& w) {
    spinner = &w.createObject("Propeller");
    spinner->addComponent<PropRotation>();
  });
  t->clock().timeScale = 0.0f;
  t.frames(30);
  EXPECT_NEAR(glm::dot(spinner->transform().rotation(), math::kIdentity), 1.0f, 1e-6f);
}

TEST(UpDetection, GrowsForAboutFiveSecondsAndStopsAtOrJustAbove3Point5) {
  struct Case {
    float startY;
    float dt;
  };
  const Case cases[] = {{1.0f, 1.0f / 60.0f}, {1.0f, 0.3f}, {4.0f, 1.0f / 60.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.startY << " at dt " << c.dt);
    TestWorld t;
    Transform* grower = nullptr;
    t.build([&](World& w) {
      SceneObject& object = w.createObject("Grower");
      object.transform().localScale = {2.0f, c.startY, 3.0f};
      object.addComponent<UpDetection>();
      grower = &object.transform();
    });
    int frames = 0;
    float last = grower->localScale.y;
    // The limit makes endless growth fail the checks below instead of hanging the test.
    while (frames < 2000) {
      t.frame(c.dt);
      ++frames;
      if (grower->localScale.y == last) break;
      last = grower->localScale.y;
    }
    // The growth stops in the frame that reaches 3.5; a scale already past it grows once.
    float expectedTop = c.startY < 3.5f ? 3.5f : c.startY + 0.5f * c.dt;
    EXPECT_GE(last, expectedTop - 1e-4f);
    // The last growing frame may overshoot by one frame's growth: at dt 0.3 that is 0.15, so the
    // top may lie between 3.5 and 3.65.
    EXPECT_LE(last, std::max(expectedTop, 3.5f + 0.5f * c.dt) + 1e-4f);
    if (c.startY == 1.0f && c.dt < 0.1f) {
      // From 1 to 3.5 at 0.5 a second takes 5 s, or 300 frames. The last counted frame is the one
      // without growth, so it is taken off.
      EXPECT_NEAR(frames - 1, 300, 1);
    }
    t.frames(60, c.dt);
    EXPECT_EQ(grower->localScale.y, last);
    EXPECT_EQ(grower->localScale.x, 2.0f);
    EXPECT_EQ(grower->localScale.z, 3.0f);
  }
}

TEST(PlayerElevationScript, PushFollowsTheLastVolumeEntered) {
  TestWorld t;
  FauxGravityAttractor* attractor = nullptr;
  SceneObject* probe = nullptr;
  t.build([&](World& w) {
    SceneObject& planet = w.createObject("Planet");
    planet.addComponent<SphereCollider>().radius = 50.0f;
    attractor = &planet.addComponent<FauxGravityAttractor>();

    auto volume = [&](const char* name, const char* tag, glm::vec3 at) {
      SceneObject& object = w.createObject(name);
      object.setTag(tag);
      object.transform().setPosition(at);
      object.addComponent<SphereCollider>().radius = 2.0f;
    };
    // The two volumes differ in tag and place alone, so the tag must decide what entering does to
    // push.
    volume("Ground", "PlanetGeometry", {100.0f, 0.0f, 0.0f});
    volume("Cloud", "Untagged", {-100.0f, 0.0f, 0.0f});

    probe = &w.createObject("Probe");
    // The probe starts about 100 units from the planet's centre and farther from both volumes, so
    // it touches nothing at first.
    probe->transform().setPosition({0.0f, 100.0f, 0.0f});
    probe->addComponent<RigidBody>();
    auto& trigger = probe->addComponent<SphereCollider>();
    trigger.radius = 1.0f;
    trigger.isTrigger = true;
    probe->addComponent<PlayerElevationScript>().planet = planet;
  });
  t.frames(3, kStep);
  EXPECT_FALSE(attractor->push);

  // Setting the position jumps straight into the volume; the frames after it let the physics steps
  // report the contact.
  probe->transform().setPosition({100.0f, 0.0f, 0.0f});
  t.frames(3, kStep);
  EXPECT_TRUE(attractor->push);
  // Leaving changes nothing.
  probe->transform().setPosition({0.0f, 100.0f, 0.0f});
  t.frames(3, kStep);
  EXPECT_TRUE(attractor->push);

  // Push is still true from the first volume, so this shows that entering an untagged one clears
  // it.
  probe->transform().setPosition({-100.0f, 0.0f, 0.0f});
  t.frames(3, kStep);
  EXPECT_FALSE(attractor->push);
}
