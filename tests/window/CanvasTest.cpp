// Canvas-to-window mapping, pointer hits through it, label wrapping, and what the renderer
// gathers from the components.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "DemoWorld.h"
#include "app/render/CanvasPainter.h"
#include "app/render/SceneSnapshot.h"
#include "support/TestWorld.h"

TEST(CanvasMapping, CornersAndRoundTrips) {
  struct Case {
    float width, height;
    glm::vec2 canvas, screen;
  };
  // Canvas y runs up and screen y runs down. The canvas is never smaller than 1920x1080: the
  // tighter side sets the scale and the other side grows. For 1000x1000 the scale is 1000/1920, so
  // the canvas is 1920x1920 and its centre (960, 960) lands on (500, 500).
  const Case cases[] = {
      {1920, 1080, {0, 0}, {0, 1080}},        // bottom left of the canvas is the window's bottom left
      {1920, 1080, {1920, 1080}, {1920, 0}},  // top right
      {1280, 720, {960, 540}, {640, 360}},    // centre, scaled by height
      {1000, 1000, {960, 960}, {500, 500}},   // square window: the canvas grows to 1920 high
      {1440, 1080, {0, 1440}, {0, 0}},        // 4:3: 1920 wide, 1440 high
      {2560, 1080, {2560, 0}, {2560, 1080}},  // wide window: canvas wider than 1920
  };
  for (const Case& c : cases) {
    CanvasMapping m = CanvasMapping::forScreen(c.width, c.height);
    glm::vec2 s = m.toScreen(c.canvas);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    glm::vec2 back = m.toCanvas(s);
    EXPECT_NEAR(back.x, c.canvas.x, 1e-3f);
    EXPECT_NEAR(back.y, c.canvas.y, 1e-3f);
  }
  // Width stays at 1920 for 16:9 and anything narrower. Only a wider window stretches it:
  // 2520x1080 has scale 1 and so 2520 units.
  EXPECT_NEAR(CanvasMapping::forScreen(1280, 720).canvasWidth(), 1920.0f, 1e-3f);
  EXPECT_NEAR(CanvasMapping::forScreen(720, 720).canvasWidth(), 1920.0f, 1e-3f);
  EXPECT_NEAR(CanvasMapping::forScreen(2520, 1080).canvasWidth(), 2520.0f, 1e-3f);

  // The rectangle is x, y, width, height from the bottom left. Its top edge is 200 + 50 = 250 up,
  // which is 830 down from the window's top, and its bottom edge is at 880.
  Rect r{100, 200, 300, 50};
  glm::vec2 tl, br;
  CanvasMapping::forScreen(1920, 1080).rectToScreen(r, tl, br);
  EXPECT_EQ(tl, glm::vec2(100, 1080 - 250));
  EXPECT_EQ(br, glm::vec2(400, 1080 - 200));
}

// A click at a button's place in the window reaches the button, on any window shape.
TEST(CanvasMapping, WindowClicksHitTheWidgetDrawnThere) {
  // One window of 16:9, one where the canvas grows in height and one where it grows in width.
  for (glm::vec2 window : {glm::vec2(1280, 720), glm::vec2(800, 800), glm::vec2(2400, 900)}) {
    TestWorld t;
    int clicks = 0;
    SceneObject* button = nullptr;
    t.build([&](World& w) {
      SceneObject& canvas = t.canvas();
      // Anchored to the bottom right corner, so the button's canvas position moves with the canvas
      // width, which is what the wide window puts to the test.
      SceneObject& b = demo::widget(w, canvas, "Fire", {1.0f, 0.0f}, {-200.0f, 200.0f}, {160.0f, 160.0f});
      demo::image(b, {1, 0, 0, 1});
      b.addComponent<Button>().addOnClick([&] { ++clicks; });
      button = &b;
    });
    CanvasMapping mapping = CanvasMapping::forScreen(window.x, window.y);
    // The aspect has to be set before canvasRect() is read, since the place of a right-anchored
    // widget depends on it.
    t->ui().setScreenAspect(mapping.aspect());
    glm::vec2 tl, br;
    mapping.rectToScreen(button->getComponent<RectTransform>()->canvasRect(), tl, br);
    glm::vec2 inside = mapping.toCanvas((tl + br) * 0.5f);
    // Five pixels left of and above the top left corner, because screen y grows downward. The hit
    // there must be null: the full-screen canvas object itself does not catch pointers.
    glm::vec2 outside = mapping.toCanvas(tl - glm::vec2(5.0f));
    EXPECT_EQ(t->ui().hit(inside), button);
    EXPECT_EQ(t->ui().hit(outside), nullptr);
    // Press and release both arrive before the frame, and the click must still be counted once.
    t.pointerDown(0, inside);
    t.pointerUp(0, inside);
    t.frame();
    EXPECT_EQ(clicks, 1) << window.x << "x" << window.y;
  }
}

TEST(LabelText, BreaksAtNewlinesAndWrapsWords) {
  auto width = [](const std::string& s) { return static_cast<float>(s.size()); };  // one unit a letter
  struct Case {
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  // With one unit a letter the limits are letter counts. "Wave 1 in" takes 9 of 10 and adding " 5"
  // would make 11, so the line breaks there. A word longer than the limit stays whole, a tab
  // becomes four spaces, and a trailing newline or an empty text still yields an empty line.
  const Case cases[] = {
      {"Score: 12", 100, {"Score: 12"}},
      {"Wave 1 in 5 Seconds", 10, {"Wave 1 in", "5 Seconds"}},
      {"a\nb", 100, {"a", "b"}},
      {"a\n\nb", 100, {"a", "", "b"}},
      {"Game Over\n", 100, {"Game Over", ""}},
      {"unbreakableword", 4, {"unbreakableword"}},
      {"x\ty", 100, {"x    y"}},
      {"", 10, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, c.width, width), c.lines) << c.text;
}

TEST(SceneGathering, InstancesLightsAndTheNightSide) {
  TestWorld t("MainAndroid");
  // No extra enemies and no HUD, so the counts below follow from the fixed part of the demo world
  // alone.
  t.build([](World& w) { demo::build(w, {0, false}); });
  t.frame();
  SceneGatherer gatherer;
  SceneSnapshot snapshot;
  gatherer.gather(t.world(), 0.0, snapshot);
  // Batches are keyed by mesh name. The 24 buildings cycle through three meshes, which gives 8
  // tall ones.
  EXPECT_EQ(snapshot.batches["enemy"].size(), 4u);
  EXPECT_EQ(snapshot.batches["planet"].size(), 1u);
  EXPECT_EQ(snapshot.batches["buildingTall"].size(), 8u);
  // The planet's mesh object is scaled to the visible radius.
  EXPECT_NEAR(glm::length(glm::vec3(snapshot.batches["planet"][0].model[0])), 45.0f, 1e-3f);
  // The night side comes from the trigger sphere tagged darkSide, whose radius is 78.
  ASSERT_EQ(snapshot.night.size(), 1u);
  EXPECT_NEAR(snapshot.night[0].radius, 78.0f, 1e-3f);
  // Sunlight travels toward the night side, whatever the scene's sun says.
  EXPECT_NEAR(snapshot.sunDirection.z, -1.0f, 1e-4f);
  EXPECT_TRUE(snapshot.hasSun);
  // The two lights are the craft's NightLight and the Beacon. The directional sun is reported
  // through hasSun and is not counted here.
  EXPECT_EQ(snapshot.lights.size(), 2u);

  // Inactive and destroyed objects are not drawn; the night light goes with its object.
  t->find("NightLight")->setActive(false);
  t->destroy(*t->find("Enemy(0)"));
  // The same snapshot is filled again, so the lower counts also show that gather() replaces the
  // old contents instead of adding to them.
  gatherer.gather(t.world(), 0.1, snapshot);
  EXPECT_EQ(snapshot.batches["enemy"].size(), 3u);
  EXPECT_EQ(snapshot.lights.size(), 1u);
}

TEST(SceneGathering, EffectsAgeFromTheirFirstFrameAndLeavingThingsAreTracked) {
  TestWorld t("MainAndroid");
  t.build([](World& w) { demo::build(w, {0, false}); });
  SceneGatherer gatherer;
  SceneSnapshot snapshot;
  // One gatherer must serve both calls, as it remembers when it first saw the explosion. Seen at
  // 10.0 and gathered again at 10.5, its age in params.y is 0.5.
  gatherer.gather(t.world(), 10.0, snapshot);
  gatherer.gather(t.world(), 10.5, snapshot);
  ASSERT_EQ(snapshot.batches["explosion"].size(), 1u);
  EXPECT_NEAR(snapshot.batches["explosion"][0].params.y, 0.5f, 1e-4f);
  // The craft, the planes, the missile and the explosion: what trails, smoke and flashes follow.
  std::map<TrackedObject::Kind, int> kinds;
  for (const TrackedObject& object : snapshot.tracked) ++kinds[object.kind];
  EXPECT_EQ(kinds[TrackedObject::Kind::Craft], 1);
  EXPECT_EQ(kinds[TrackedObject::Kind::Enemy], 4);
  EXPECT_EQ(kinds[TrackedObject::Kind::Missile], 1);
  EXPECT_EQ(kinds[TrackedObject::Kind::Explosion], 1);
  const TrackedObject& missile = *std::find_if(snapshot.tracked.begin(), snapshot.tracked.end(), [](auto& o) {
    return o.kind == TrackedObject::Kind::Missile;
  });
  // The tracked id is the scene object's own id.
  EXPECT_EQ(missile.id, t->find("Shot")->id());
}

namespace {
// A renderer of the game's own, as a scene may add.
class TintedRenderer : public MeshRenderer {};
}  // namespace

// The gatherer learns once what each component class and mesh name is; what it draws must still
// follow each renderer as it is now.
TEST(SceneGathering, FollowsEachRendererMeshAndClass) {
  TestWorld t;
  t.build([](World& w) {
    w.createObject("Plain").addComponent<MeshRenderer>().mesh = "enemy";
    w.createObject("Derived").addComponent<TintedRenderer>().mesh = "enemy";
    w.createObject("Odd").addComponent<MeshRenderer>().mesh = "no such mesh";
  });
  SceneGatherer gatherer;
  SceneSnapshot snapshot;
  gatherer.gather(t.world(), 0.0, snapshot);
  EXPECT_EQ(snapshot.batches["enemy"].size(), 2u);
  ASSERT_EQ(snapshot.batches["cube"].size(), 1u);
  // An unknown name draws as the cube at half size.
  EXPECT_NEAR(glm::length(glm::vec3(snapshot.batches["cube"][0].model[0])), 0.5f, 1e-5f);
  EXPECT_EQ(snapshot.tracked.size(), 2u);  // the planes

  // A renderer given another mesh moves to that batch, and leaves nothing tracked behind it.
  t->find("Derived")->getComponent<MeshRenderer>()->mesh = "planet";
  t->find("Odd")->getComponent<MeshRenderer>()->mesh = "enemy";
  gatherer.gather(t.world(), 0.1, snapshot);
  EXPECT_EQ(snapshot.batches["enemy"].size(), 2u);
  EXPECT_EQ(snapshot.batches["planet"].size(), 1u);
  EXPECT_TRUE(snapshot.batches["cube"].empty());
  EXPECT_NEAR(glm::length(glm::vec3(snapshot.batches["enemy"][1].model[0])), 1.0f, 1e-5f);
  EXPECT_EQ(snapshot.tracked.size(), 2u);
}

TEST(CameraMaths, LeftHandedViewProjectionAndViewports) {
  TestWorld t;
  Camera* camera = nullptr;
  t.build([&](World& w) {
    SceneObject& eye = w.createObject("Eye");
    // With no rotation the camera looks along +Z, so the origin lies 10 units ahead of it.
    eye.transform().setPosition({0.0f, 0.0f, -10.0f});
    camera = &eye.addComponent<Camera>();
  });
  glm::mat4 vp = projectionMatrix(*camera, 16.0f / 9.0f) * viewMatrix(camera->object().transform());
  auto ndc = [&](glm::vec3 p) {
    glm::vec4 c = vp * glm::vec4(p, 1.0f);
    return glm::vec3(c) / c.w;
  };
  glm::vec3 ahead = ndc({0, 0, 0});
  EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
  EXPECT_GT(ahead.z, -1.0f);
  EXPECT_LT(ahead.z, 1.0f);
  EXPECT_GT(ndc({1, 0, 0}).x, 0.0f) << "+X is to the right";
  EXPECT_GT(ndc({0, 1, 0}).y, 0.0f) << "+Y is up";
  EXPECT_LT(ndc({0, 0, 0}).z, ndc({0, 0, 10}).z) << "farther is deeper";
  // This checks w before the divide. A point behind the camera has negative w, and dividing by it
  // would flip the signs and hide the fact.
  EXPECT_LT((vp * glm::vec4(0, 0, -20, 1)).w, 0.0f) << "behind the camera";

  // Half of 1281 is 640.5, so the right view starts on a fraction of a pixel. Its far edge must
  // still meet 1281, or a column would stay undrawn.
  PixelRect left = viewportPixels({0.0f, 0.0f, 0.5f, 1.0f}, 1280, 720);
  PixelRect right = viewportPixels({0.5f, 0.0f, 0.5f, 1.0f}, 1281, 720);
  EXPECT_EQ(left.x, 0);
  EXPECT_EQ(left.width, 640);
  EXPECT_EQ(right.x + right.width, 1281);
  // The viewport is cut to the window: from 0.5 up to 1 of 100 pixels leaves 50.
  EXPECT_EQ(viewportPixels({-1.0f, 0.5f, 5.0f, 5.0f}, 100, 100).height, 50);
}

TEST(CameraMaths, EnabledCamerasOnActiveObjectsInDepthOrder) {
  TestWorld t;
  t.build([](World& w) {
    w.createObject("Late").addComponent<Camera>().depth = 5;
    w.createObject("Early").addComponent<Camera>().depth = -1;
    w.createObject("Off").addComponent<Camera>().enabled = false;
    w.createObject("Hidden").addComponent<Camera>();
  });
  t->find("Hidden")->setActive(false);
  SceneGatherer gatherer;
  SceneSnapshot snapshot;
  gatherer.gather(t.world(), 0.0, snapshot);
  const std::vector<const Camera*>& cameras = snapshot.cameras;
  ASSERT_EQ(cameras.size(), 2u);
  EXPECT_EQ(cameras[0]->object().name(), "Early");
  EXPECT_EQ(cameras[1]->object().name(), "Late");
}
