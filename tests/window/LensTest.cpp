// What the camera keeps out of the way of its craft: buildings in the line of sight turn
// see-through, planes at the lens go, and an explosion over the craft hides it for only a
// few frames.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "TestWindow.h"
#include "app/render/LensFade.h"
#include "support/TestWorld.h"

namespace {

// A building standing on the ground at `base`, rising `height` along `up` (its -Z).
DrawInstance building(glm::vec3 base, glm::vec3 up) {
  DrawInstance instance;
  instance.model = glm::inverse(glm::lookAtLH(base, base - up, glm::vec3(0.3f, 0.0f, 1.0f)));
  return instance;
}

DrawInstance at(glm::vec3 position) {
  DrawInstance instance;
  instance.model = glm::translate(glm::mat4(1.0f), position);
  return instance;
}

}  // namespace

TEST(LensFade, BuildingsInTheSightLineAndPlanesAtTheLens) {
  // The eye 9 behind and 3 above the craft, flying along +Z over flat ground at y = 0.
  const glm::vec3 eye{0.0f, 5.0f, -9.0f}, craft{0.0f, 2.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  struct Case {
    const char* what;
    glm::vec3 base;
    bool seeThrough;
  };
  const Case cases[] = {
      {"between the eye and the craft", {0.0f, 0.0f, -4.0f}, true},
      {"just under the sight line", {0.4f, 0.0f, -6.0f}, true},
      {"well beside it", {6.0f, 0.0f, -4.0f}, false},
      {"behind the craft", {0.0f, 0.0f, 4.0f}, false},
      {"behind the eye", {0.0f, 0.0f, -14.0f}, false},
  };
  SceneSnapshot snapshot;
  for (const Case& c : cases) snapshot.batches["buildingTall"].push_back(building(c.base, up));
  snapshot.batches["enemy"] = {at(eye + glm::vec3(0.0f, 0.0f, 2.0f)), at(eye + glm::vec3(0.0f, 1.0f, 5.0f)),
                               at(eye + glm::vec3(0.0f, 0.0f, 20.0f))};
  const SceneSnapshot gathered = snapshot;

  LensFade lens;
  lens.apply(snapshot, eye, craft);
  auto countIn = [](const std::vector<DrawInstance>& list, glm::vec3 base) {
    return std::count_if(list.begin(), list.end(), [&](const DrawInstance& d) {
      return glm::distance(glm::vec3(d.model[3]), base) < 1e-3f;
    });
  };
  const auto& faded = lens.faded();
  for (const Case& c : cases) {
    bool solid = countIn(snapshot.batches["buildingTall"], c.base) == 1;
    bool seen = faded.count("buildingTall") && countIn(faded.at("buildingTall"), c.base) == 1;
    EXPECT_EQ(seen, c.seeThrough) << c.what;
    EXPECT_NE(solid, seen) << c.what << ": drawn once";
  }
  for (const DrawInstance& d : faded.at("buildingTall")) EXPECT_LT(d.colour.a, 0.6f);
  // The plane at 2 units is not drawn, the one at 5 is half there, the far one solid.
  ASSERT_EQ(snapshot.batches["enemy"].size(), 1u);
  ASSERT_EQ(faded.at("enemy").size(), 1u);
  EXPECT_GT(faded.at("enemy")[0].colour.a, 0.1f);
  EXPECT_LT(faded.at("enemy")[0].colour.a, 0.9f);

  // The next camera sees the snapshot as it was gathered.
  lens.restore(snapshot);
  EXPECT_EQ(snapshot.batches["buildingTall"].size(), gathered.batches.at("buildingTall").size());
  EXPECT_EQ(snapshot.batches["enemy"].size(), 3u);
  // Without a craft to follow no building fades.
  lens.apply(snapshot, eye, std::nullopt);
  EXPECT_FALSE(lens.faded().count("buildingTall"));
  lens.restore(snapshot);
}

TEST(WindowRender, AnExplosionOverTheCraftHidesItForAFewFramesOnly) {
  std::string reason;
  std::unique_ptr<TestWindow> window = TestWindow::open(reason);
  if (!window) GTEST_SKIP() << "no window for the render check: " << reason;

  // A blue craft over the day side with its camera 9 behind, and a plane's explosion on it.
  TestWorld t("MainAndroid");
  const glm::vec3 craftAt{0.0f, 50.0f, 0.0f};
  t.build([&](World& w) {
    SceneObject& planet = w.createObject("PlanetGeometry");
    planet.transform().localScale = glm::vec3(45.0f);
    planet.addComponent<MeshRenderer>().mesh = "planet";
    SceneObject& craft = w.createObject("Player");
    craft.setTag("Player");
    craft.transform().setPosition(craftAt);
    craft.addComponent<RigidBody>().isKinematic = true;
    auto& body = w.createObject("Model", &craft.transform()).addComponent<MeshRenderer>();
    body.mesh = "craft";
    body.colour = {0.1f, 0.3f, 1.0f, 1.0f};
    SceneObject& eye = w.createObject("Main Camera", &craft.transform());
    eye.setTag("MainCamera");
    eye.transform().localPosition = {0.0f, 2.0f, -9.0f};
    eye.transform().lookAt(craftAt);
    eye.addComponent<Camera>().fieldOfView = 60.0f;
  });
  // The craft's pixels, found before the blast: blue ones round the middle of the picture.
  std::vector<std::size_t> craftPixels;
  int hidden = 0, frames = 0;
  for (int frame = 0; frame < 45; ++frame, ++frames) {
    if (frame == 2) {
      SceneObject& blast = t->createObject("EnemyExplosion");
      blast.transform().setPosition(craftAt);
      blast.transform().localScale = glm::vec3(3.0f);
      auto& mesh = blast.addComponent<MeshRenderer>();
      mesh.mesh = "explosion";
      mesh.colour = {1.0f, 0.7f, 0.3f, 1.0f};
      mesh.emissive = 1.0f;
    }
    window->beforeFrame(t.world());
    t.frame();
    window->afterFrame(t.world(), 1.0f / 60.0f);
    window->render(t.world());
    Screenshot shot = window->readPixels();
    window->present();
    if (frame == 1) {
      for (int y = shot.height / 2 - 40; y <= shot.height / 2 + 40; ++y)
        for (int x = shot.width / 2 - 80; x <= shot.width / 2 + 80; ++x) {
          std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
          if (shot.rgba[i + 2] > shot.rgba[i] + 60) craftPixels.push_back(i);
        }
      ASSERT_GT(craftPixels.size(), 50u) << "the craft is not in the middle of the picture";
    }
    // Most of the craft white: the flash covers it.
    std::size_t white = 0;
    for (std::size_t i : craftPixels)
      white += std::min({shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]}) > 215;
    hidden += white * 2 > craftPixels.size();
  }
  EXPECT_GT(frames, 30);
  EXPECT_LE(hidden, 4) << "frames in which the flash hid the craft";
}
