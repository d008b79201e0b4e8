/*
 * Places markers and cameras in a small world, runs a frame so that the billboard components turn
 * their objects, and compares the resulting axes with the expected direction. Three kinds are
 * covered: one follows the main camera, one follows a camera assigned to it, and one looks only
 * along world Z toward the player's craft.
 */
#include <gtest/gtest.h>

#include "combat/Billboard.h"
#include "support/TestWorld.h"

namespace {

SceneObject& camera(World& w, const char* name, glm::vec3 at, bool main) {
  auto& object = w.createObject(name);
  if (main) object.setTag("MainCamera");
  object.addComponent<Camera>();
  object.transform().setPosition(at);
  return object;
}

glm::vec3 towards(const SceneObject& from, const SceneObject& to) {
  return glm::normalize(to.transform().position() - from.transform().position());
}

TEST(Billboard, FacesWhicheverCameraIsMainWithUpTowardWorldDown) {
  TestWorld t;
  SceneObject *first = nullptr, *second = nullptr, *marker = nullptr;
  t.build([&](World& w) {
    // Both cameras carry the MainCamera tag. The first one is used until its component is
    // disabled, and then the second takes over.
    first = &camera(w, "First", {10.0f, 0.0f, 0.0f}, true);
    second = &camera(w, "Second", {0.0f, 0.0f, -10.0f}, true);
    marker = &w.createObject("Marker");
    marker->addComponent<Billboard>();
  });
  t.frame();
  // For unit vectors a dot product above 0.9999 means less than one degree apart.
  EXPECT_GT(glm::dot(marker->transform().forward(), towards(*marker, *first)), 0.9999f);
  EXPECT_LT(marker->transform().up().y, -0.99f);

  first->getComponent<Camera>()->enabled = false;
  t.frame();
  EXPECT_GT(glm::dot(marker->transform().forward(), towards(*marker, *second)), 0.9999f);
}

TEST(SplitBillboard, EachMarkerFacesItsOwnCamera) {
  TestWorld t("SplitScreen");
  SceneObject *left = nullptr, *right = nullptr, *one = nullptr, *two = nullptr;
  t.build([&](World& w) {
    left = &camera(w, "Left", {-20.0f, 5.0f, 3.0f}, false);
    right = &camera(w, "Right", {20.0f, -5.0f, 3.0f}, false);
    one = &w.createObject("MarkerOne");
    // Neither camera is tagged as main, so the marker can get its direction only from this
    // reference.
    one->addComponent<SplitBillboard>().targetCamera = *left;
    two = &w.createObject("MarkerTwo");
    two->transform().setPosition({0.0f, 0.0f, 8.0f});
    two->addComponent<SplitBillboard>().targetCamera = *right;
  });
  t.frame();
  EXPECT_GT(glm::dot(one->transform().forward(), towards(*one, *left)), 0.9999f);
  EXPECT_GT(glm::dot(two->transform().forward(), towards(*two, *right)), 0.9999f);
}

TEST(targetBillboard, FacesAlongWorldZTowardTheCraftIgnoringXAndY) {
  TestWorld t;
  SceneObject *craft = nullptr, *marker = nullptr;
  t.build([&](World& w) {
    craft = &w.createObject("Craft");
    craft->setTag("Player");
    craft->transform().setPosition({0.0f, 0.0f, 30.0f});
    marker = &w.createObject("Marker");
    marker->transform().setPosition({5.0f, 2.0f, 10.0f});
    marker->addComponent<targetBillboard>();
  });
  struct Step {
    glm::vec3 craft;
    float facing;  // z of the forward axis
  };
  // The marker stands at z = 10, so only the craft's side of that plane counts: z = 11 gives +1
  // even from 250 units up, and z = 9 gives -1.
  const Step steps[] = {
      {{0.0f, 0.0f, 30.0f}, 1.0f},
      {{-400.0f, 0.0f, 30.0f}, 1.0f},
      {{0.0f, 250.0f, 11.0f}, 1.0f},
      {{0.0f, 0.0f, -3.0f}, -1.0f},
      {{90.0f, -70.0f, 9.0f}, -1.0f},
      {{1.0f, 1.0f, 10.0f}, -1.0f},  // same z: no direction, the last facing stays
  };
  // All steps share one world, and their order matters: the last expects -1 only because the step
  // before left the marker facing that way.
  for (const Step& step : steps) {
    craft->transform().setPosition(step.craft);
    t.frame();
    glm::vec3 forward = marker->transform().forward();
    EXPECT_NEAR(forward.z, step.facing, 1e-5f) << step.craft.x << " " << step.craft.y << " " << step.craft.z;
    EXPECT_NEAR(marker->transform().up().y, 1.0f, 1e-5f);
  }
}

}  // namespace
