// The collision warning as the player sees and hears it: a plane whose course touches the craft's
// is listed with one sound, stays listed while its course keeps coming back to the edge, and goes
// once it has kept clear for the hold.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "combat/CollisionWarning.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A still craft and a still plane (no flight, no movement: the nearest pass is where they are),
// one unit of reach each; the plane is put near (touching) or far each frame.
struct Encounter {
  TestWorld t{"MainAndroid"};
  Ref<SceneObject> plane;
  Ref<CollisionWarning> warning;
  int sounds = 0;

  Encounter() {
    t.build([this](World& w) {
      SceneObject& craft = w.createObject("Craft");
      craft.setTag("Player");
      craft.transform().setPosition({0.0f, 50.0f, 0.0f});
      craft.addComponent<SphereCollider>().radius = 1.0f;
      SceneObject& enemy = w.createObject("Plane");
      enemy.setTag("Enemy");
      enemy.addComponent<SphereCollider>().radius = 1.0f;
      plane = Ref<SceneObject>(enemy);
      CollisionWarning& watch = w.createObject("Watch").addComponent<CollisionWarning>();
      watch.warningSound = Template{"WarningSound", [this](SceneObject&) { ++sounds; }};
      warning = Ref<CollisionWarning>(watch);
    });
    away();
    t.frame();
  }
  void near() { plane->transform().setPosition({0.0f, 50.0f, 2.5f}); }
  void away() { plane->transform().setPosition({0.0f, 50.0f, 20.0f}); }
  bool listed() { return warning->threatens(*plane); }
};

TEST(CollisionWarning, ACourseAtTheEdgeIsOneSteadyWarningUntilItKeepsClear) {
  Encounter e;
  EXPECT_FALSE(e.listed());
  // On course every other frame for a second, as a weave at the edge of the test gives.
  for (int i = 0; i < 60; ++i) {
    (i % 2 == 0) ? e.near() : e.away();
    e.t.frame(kFrame);
    EXPECT_TRUE(e.listed()) << "frame " << i;
  }
  EXPECT_EQ(e.sounds, 1);

  // Clear for less than the hold: still listed; for longer: gone.
  e.away();
  e.t.frames(static_cast<int>(e.warning->holdSeconds / kFrame) - 2, kFrame);
  EXPECT_TRUE(e.listed());
  e.t.frames(4, kFrame);
  EXPECT_FALSE(e.listed());

  // Back on course after that is a new warning, with its own sound.
  e.near();
  e.t.frame(kFrame);
  EXPECT_TRUE(e.listed());
  EXPECT_EQ(e.sounds, 2);

  // A plane shot down leaves the list at once.
  e.t->destroy(*e.plane);
  e.t.frame(kFrame);
  e.t.frame(kFrame);
  EXPECT_TRUE(e.warning->threats().empty());
}

}  // namespace
