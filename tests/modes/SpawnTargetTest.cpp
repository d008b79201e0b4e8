/*
 * Steps worlds by fixed frame times to check when targets are placed, how a zone is captured and
 * how a marker bobs. The placer counts down once, then places a target whenever none is in
 * progress; its in-progress flag is the link to the zone, whose capture clears it and adds to the
 * director's score. Tests set that flag by hand where they need a placement without a capture, or
 * a zone that counts as the current one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "modes/GameManager.h"
#include "modes/SpawnTarget.h"
#include "support/TestWorld.h"

namespace {

constexpr float kPhysicsFrame = 0.05f;  // long enough for a physics step

// The target placer on "SubManager", under a planet that may sit away from the origin.
struct PlacerScene {
  TestWorld t{"MainAndroid"};
  SceneObject* planet = nullptr;
  SpawnTarget* placer = nullptr;
  TextLabel* label = nullptr;

  // The wave given here is the number already reached: the first placement raises it by one before
  // showing it.
  explicit PlacerScene(glm::vec3 planetAt = {0.0f, 0.0f, 0.0f}, int wave = 0) {
    t.build([&](World& w) {
      planet = &w.createObject("Planet");
      planet->transform().setPosition(planetAt);
      auto& text = w.createObject("WaveText");
      label = &text.addComponent<TextLabel>();
      auto& sub = w.createObject("SubManager");
      sub.setTag("SubManager");
      placer = &sub.addComponent<SpawnTarget>();
      placer->centerText = *label;
      placer->planetRadius = 50.0f;
      placer->planet = planet->transform();
      placer->wave = wave;
      placer->target = {"Objective", [](SceneObject& root) { root.setTag("Objective"); }};
    });
  }
  std::vector<Ref<SceneObject>> placed() { return t->findAllWithTag("Objective"); }
};

TEST(SpawnTarget, CountsDownThenPlacesAndAnnouncesEachWave) {
  PlacerScene s({0.0f, 0.0f, 0.0f}, 3);
  // A frame of no length runs the start steps without using up any of the countdown.
  s.t.frame(0.0f);  // start steps at 0 s
  EXPECT_EQ(s.label->text, "Wave 1 in 5 Seconds");
  EXPECT_FALSE(s.placer->started);
  s.t.frames(19, 0.25f);  // 4.75 s
  EXPECT_TRUE(s.placed().empty());
  s.t.frame(0.25f);  // 5.0 s: the countdown ends after this frame's steps
  EXPECT_TRUE(s.placer->started);
  EXPECT_EQ(s.label->text, "");
  // The countdown ended too late for the last frame's steps, so the target appears one frame
  // later, at 5.25 s. The three seconds of "Wave 4" run from here.
  s.t.frame(0.25f);
  EXPECT_EQ(s.placed().size(), 1u);
  EXPECT_TRUE(s.placer->inProgress);
  EXPECT_EQ(s.placer->wave, 4);
  EXPECT_EQ(s.label->text, "Wave 4");

  // While one is in progress nothing changes.
  s.t.frames(4, 0.25f);
  s.placer->spawnTarget();
  EXPECT_EQ(s.placed().size(), 1u);
  EXPECT_EQ(s.placer->wave, 4);

  // Done 1.25 s into "Wave 4": the next wave shows, then the earlier wave's timer empties it.
  s.placer->inProgress = false;
  // This frame ends at 6.5 s. The timer begun at 5.25 s keeps running, so "Wave 5" is up for only
  // 1.75 s before it is emptied at 8.25 s.
  s.t.frame(0.25f);
  EXPECT_EQ(s.placer->wave, 5);
  EXPECT_EQ(s.label->text, "Wave 5");
  s.t.frames(6, 0.25f);  // 8.0 s
  EXPECT_EQ(s.label->text, "Wave 5");
  s.t.frame(0.25f);  // 8.25 s: three seconds after "Wave 4"
  EXPECT_EQ(s.label->text, "");
}

TEST(SpawnTarget, PlacesOnTheRadiusFromTheOriginFacingThePlanet) {
  for (glm::vec3 planetAt : {glm::vec3(0.0f), glm::vec3(30.0f, -10.0f, 5.0f)}) {
    PlacerScene s(planetAt);
    s.t.frame();
    for (int i = 0; i < 20; ++i) {
      // The flag has to be cleared before each call, because a call while a target is in progress
      // places nothing. The countdown is still running, so all 20 come from these direct calls.
      s.placer->inProgress = false;
      s.placer->spawnTarget();
    }
    auto objectives = s.placed();
    ASSERT_EQ(objectives.size(), 20u);
    for (const Ref<SceneObject>& objective : objectives) {
      const Transform& at = objective->transform();
      EXPECT_NEAR(glm::length(at.position()), 50.0f, 1e-3f);
      // The target hangs under the planet, yet its world position is measured from the origin,
      // even with the planet moved away.
      EXPECT_EQ(at.parent(), &s.planet->transform());
      // A dot product of 0.9999 allows about 0.8 degrees of error.
      EXPECT_GT(glm::dot(at.forward(), glm::normalize(planetAt - at.position())), 0.9999f);
    }
  }
}

// A capture zone on "SubManager"'s placer, the touch director's capture display, and the craft.
struct ZoneScene {
  TestWorld t{"MainAndroid"};
  SceneObject* craft = nullptr;
  SceneObject* zone = nullptr;
  SceneObject* progress = nullptr;
  Image* bar = nullptr;
  GameManagerAndroid* director = nullptr;
  SpawnTarget* placer = nullptr;

  explicit ZoneScene(float captureTime) {
    t.build([&](World& w) {
      auto& manager = w.createObject("GameManager");
      manager.setTag("GameManager");
      director = &manager.addComponent<GameManagerAndroid>();
      director->enabled = false;
      progress = &w.createObject("CaptureProgress");
      bar = &progress->addComponent<Image>();
      director->captureProgress = *progress;
      director->captureProgressBar = *bar;

      auto& planet = w.createObject("Planet");
      auto& text = w.createObject("WaveText");
      auto& sub = w.createObject("SubManager");
      sub.setTag("SubManager");
      placer = &sub.addComponent<SpawnTarget>();
      placer->centerText = text.addComponent<TextLabel>();
      placer->planet = planet.transform();
      placer->planetRadius = 50.0f;
      // The name differs from "Zone", so a newly placed target can't make captured() report the
      // first zone as still there.
      placer->target = {"NextZone", [](SceneObject&) {}};
      director->subManager = sub;

      zone = &w.createObject("Zone");
      zone->transform().setPosition({0.0f, 50.0f, 0.0f});
      auto& volume = zone->addComponent<SphereCollider>();
      volume.isTrigger = true;
      volume.radius = 3.0f;
      zone->addComponent<ZoneObjective>().captureTime = captureTime;

      craft = &w.createObject("Craft");
      craft->setTag("Player");
      // Kinematic, so the craft stays where the tests put it instead of falling or being pushed
      // out.
      craft->addComponent<RigidBody>().isKinematic = true;
      craft->addComponent<SphereCollider>().radius = 1.0f;
      // Needs the craft pointer set above. Starting outside keeps the first physics step from
      // beginning a capture.
      outside();
    });
    t.frame(kPhysicsFrame);
    placer->inProgress = true;  // the zone above is the one in progress
  }
  // The centres are 1 apart here and 30 apart outside, against radii that add up to 4, so the two
  // places are clearly in and out of touch.
  void inside() { craft->transform().setPosition({0.0f, 50.0f, 1.0f}); }
  void outside() { craft->transform().setPosition({0.0f, 50.0f, 30.0f}); }
  bool captured() { return !t->find("Zone"); }
};

TEST(ZoneObjective, CapturesAfterItsTimeInsideAndScoresTen) {
  ZoneScene s(1.0f);
  EXPECT_FALSE(s.progress->activeSelf());
  s.inside();
  s.t.frames(19, kPhysicsFrame);  // 0.95 s inside
  EXPECT_TRUE(s.progress->activeSelf());
  // The bar shows the share of the capture time done: 0.95 s of 1 s.
  EXPECT_NEAR(s.bar->fillAmount(), 0.95f, 1e-4f);
  EXPECT_FALSE(s.captured());

  // Only 0.05 s was left, so this frame overshoots by 0.05 s, and the bar must stop at 1 instead
  // of showing 1.05.
  s.t.frame(0.1f);  // crosses 0: finished in this frame, the bar shows full
  EXPECT_FLOAT_EQ(s.bar->fillAmount(), 1.0f);
  EXPECT_TRUE(s.captured());
  EXPECT_EQ(s.director->score, 10);
  EXPECT_EQ(s.t.log().count("spawning"), 1u);
  // The zone in progress blocked the director's request; the placer's next frame places one.
  EXPECT_FALSE(s.placer->inProgress);
  // Only about 1.1 s have passed, so the placer's five-second countdown is ended by hand to let it
  // place in the next frame.
  s.placer->started = true;
  s.t.frame();
  EXPECT_TRUE(s.placer->inProgress);
  EXPECT_EQ(s.placer->wave, 1);
}

TEST(ZoneObjective, LeavingKeepsHalfOnceHalfIsDone) {
  struct Case {
    int framesInside;  // of 0.25 s, capture time 2 s
    // Progress past half is cut back to half on leaving: six frames leave 0.5 s to go, but the
    // return needs 1.0 s again, so 4 frames and not 2.
    int framesToFinishAfterReturn;
  };
  // 1.0 s left (exactly half): kept. 1.25 s left: back to the full 2 s.
  for (Case c : {Case{4, 4}, Case{3, 8}, Case{6, 4}}) {
    SCOPED_TRACE(c.framesInside);
    ZoneScene s(2.0f);
    s.inside();
    s.t.frames(c.framesInside, 0.25f);
    s.outside();
    s.t.frames(3, 0.25f);
    EXPECT_FALSE(s.progress->activeSelf());
    s.inside();
    // Stopping one frame short and then adding the last one pins the finish to an exact frame, so
    // a wrong amount kept fails either way.
    s.t.frames(c.framesToFinishAfterReturn - 1, 0.25f);
    EXPECT_FALSE(s.captured());
    s.t.frame(0.25f);
    EXPECT_TRUE(s.captured());
  }
}

TEST(ZoneObjective, InAndOutInAlternateFramesNeverCaptures) {
  ZoneScene s(1.0f);
  // The visits add up to 100 × 0.3 = 30 s, but each one leaves 0.7 s of the 1 s to go. That is
  // less than half done, so every exit starts the time over.
  for (int i = 0; i < 200; ++i) {
    if (i % 2 == 0)
      s.inside();
    else
      s.outside();
    s.t.frame(0.3f);
  }
  EXPECT_FALSE(s.captured());
  EXPECT_EQ(s.director->score, 0);
}

TEST(objectiveIndicatorFunction, BobsOnWorldYInGameTime) {
  TestWorld t;
  SceneObject* marker = nullptr;
  t.build([&](World& w) {
    marker = &w.createObject("Marker");
    marker->transform().setPosition({4.0f, 52.0f, -3.0f});
    marker->addComponent<objectiveIndicatorFunction>().floatStrength = 2.0f;
  });
  // After 1.5 s the height should be about 52 + sin(1.5) × 2 = 53.995. The expected value uses the
  // clock's own time, as the marker follows game time.
  t.frames(6, 0.25f);
  double time = t->clock().time();
  glm::vec3 at = marker->transform().position();
  EXPECT_FLOAT_EQ(at.x, 4.0f);
  EXPECT_FLOAT_EQ(at.z, -3.0f);
  EXPECT_NEAR(at.y, 52.0f + std::sin(time) * 2.0f, 1e-4f);

  // With the time scale at 0 frames still run but game time stands still, so the marker must hold
  // its height.
  t->clock().timeScale = 0.0f;
  t.frames(5, 0.25f);
  EXPECT_FLOAT_EQ(marker->transform().position().y, at.y);
}

}  // namespace
