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

TEST(CameraShake, OverlappingShakesCanLeaveTheCameraDisplaced) {
  Rig r;
  r.shaker->shake = true;
  r.t.frame();
  glm::vec3 displaced = r.at();  // where the second shake will find the camera
  r.shaker->shake = true;
  r.t.frame();
  EXPECT_EQ(r.t->runningSequences(), 2u);
  r.t.frames(20);
  EXPECT_EQ(r.t->runningSequences(), 0u);
  EXPECT_EQ(r.at(), displaced);
  EXPECT_NE(r.at(), kRest);
  r.expectInSquare();
}

TEST(CameraShake, KeepsJumpingWhileTheClockStandsStill) {
  Rig r;
  r.shaker->shake = true;
  r.t->clock().timeScale = 0.0f;
  r.t.frame();
  glm::vec3 last = r.at();
  for (int i = 0; i < 60; ++i) {
    r.t.frame();
    EXPECT_NE(r.at(), last);
    r.expectInSquare();
    last = r.at();
  }
  EXPECT_EQ(r.t->runningSequences(), 1u);
  r.t->clock().timeScale = 1.0f;
  r.t.frames(12);
  EXPECT_EQ(r.at(), kRest);
}

}  // namespace
