#include <gtest/gtest.h>

#include "combat/CameraShake.h"
#include "support/TestWorld.h"

namespace {

const glm::vec3 kRest{1.0f, 2.0f, -6.0f};

// The main camera under its rig, at rest at local kRest.
struct Rig {
  Rig() {
    t.build([this](World& w) {
      SceneObject& rig = w.createObject("CameraRig");
      rig.transform().setPosition({10, 20, 30});
      SceneObject& camera = w.createObject("Main Camera", &rig.transform());
      camera.setTag("MainCamera");
      camera.transform().localPosition = kRest;
      shaker = Ref<CameraShake>(camera.addComponent<CameraShake>());
    });
    t.frame();
  }
  glm::vec3 at() const { return shaker->transform().localPosition; }
  void expectInSquare() const {
    EXPECT_LE(std::abs(at().x), 0.4f);
    EXPECT_LE(std::abs(at().y), 0.4f);
    EXPECT_EQ(at().z, kRest.z);
  }

  TestWorld t;
  Ref<CameraShake> shaker;
};

TEST(CameraShake, OneRequestJittersForAMomentThenRestores) {
  Rig r;
  r.shaker->shake = true;
  r.t.frame();
  EXPECT_FALSE(r.shaker->shake);
  EXPECT_EQ(r.t->runningSequences(), 1u);
  glm::vec3 last = r.at();
  for (int i = 0; i < 7; ++i) {
    r.expectInSquare();
    r.t.frame();
    EXPECT_NE(r.at(), last);
    last = r.at();
  }
  r.t.frames(4);  // 0.15 s is about nine frames
  EXPECT_EQ(r.at(), kRest);
  EXPECT_EQ(r.t->runningSequences(), 0u);
}

// However they overlap, the camera comes back to rest exactly where the first shake found it.
TEST(CameraShake, OverlappingShakesAlwaysComeBackToRest) {
  Rig r;
  for (int gap : {0, 3, 6}) {
    SCOPED_TRACE(gap);
    r.shaker->shake = true;
    r.t.frame();
    r.t.frames(gap);
    r.shaker->shake = true;
    r.t.frame();
    EXPECT_EQ(r.t->runningSequences(), 2u);
    r.t.frames(20);
    EXPECT_EQ(r.t->runningSequences(), 0u);
    EXPECT_EQ(r.at(), kRest);
  }
}

// Paused or over, the clock stands still: a running shake ends at rest and a new request is
// dropped, so the camera does not move at all.
TEST(CameraShake, AStoppedClockEndsTheShakeAtRestAndStartsNone) {
  Rig r;
  r.shaker->shake = true;
  r.t.frame();
  r.t.frame();
  ASSERT_NE(r.at(), kRest);
  r.t->clock().timeScale = 0.0f;
  r.t.frame();
  EXPECT_EQ(r.at(), kRest);
  EXPECT_EQ(r.t->runningSequences(), 0u);

  r.shaker->shake = true;
  for (int i = 0; i < 60; ++i) {
    r.t.frame();
    EXPECT_EQ(r.at(), kRest);
  }
  EXPECT_FALSE(r.shaker->shake);
  EXPECT_EQ(r.t->runningSequences(), 0u);

  r.t->clock().timeScale = 1.0f;
  r.shaker->shake = true;
  r.t.frame();
  EXPECT_NE(r.at(), kRest) << "shakes again once the clock runs";
}

}  // namespace

// A player who chose a reduced shake gets a quarter of the jitter, for as long.
TEST(CameraShake, AReducedShakeStaysInASmallerSquare) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced" : "full");
    Rig r;
    r.t.settings().setInt("reducedShake", reduced ? 1 : 0);
    float widest = 0.0f;
    int frames = 0;
    r.shaker->shake = true;
    for (r.t.frame(); r.shaker->shaking(); r.t.frame(), ++frames)
      widest = std::max({widest, std::abs(r.at().x), std::abs(r.at().y)});
    const float square =
        reduced ? CameraShake::kMagnitude * CameraShake::kReducedShare : CameraShake::kMagnitude;
    EXPECT_LE(widest, square);
    EXPECT_GT(widest, square * 0.5f) << "it still shakes";
    EXPECT_EQ(frames, 9) << "as long either way";
    EXPECT_EQ(r.at(), kRest);
  }
}
