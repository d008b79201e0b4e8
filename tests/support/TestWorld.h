#pragma once
// Headless fixture: a world with a small scene built by the test, stepped frame by frame.
//
//   TestWorld t("MainAndroid");                 // scene name decides touch or desktop variants
//   t.build([&](World& w) {                      // creation steps run after the whole build
//     auto& planet = w.createObject("Planet");
//     planet.addComponent<SphereCollider>().radius = 50;
//     ...
//   });
//   t.frame();                                   // one frame of 1/60 s (starts run before it)
//   t.frames(60, 1.0f / 60.0f);                  // or several
//   t.runFor(5.0);                               // frames of 1/60 s until 5 s of real time passed
//   EXPECT_TRUE(t.log().contains("False"));

#include <functional>
#include <string>

#include "engine/World.h"

class TestWorld {
 public:
  // A memory-only settings store unless a path is given.
  explicit TestWorld(std::string sceneName = "Test", int buildIndex = 1, std::string settingsPath = "");

  World& world() { return world_; }
  World* operator->() { return &world_; }
  SettingsStore& settings() { return *settings_; }
  Log& log() { return world_.log(); }

  // Builds the scene at once: objects made inside get their creation steps after the lambda.
  void build(const std::function<void(World&)>& builder);
  // Registers further scenes (index, name, builder) so loadScene works in the test.
  void addScene(int buildIndex, std::string name, std::function<void(World&)> builder);

  void frame(float dt = 1.0f / 60.0f) { world_.frame(dt); }
  void frames(int count, float dt = 1.0f / 60.0f);
  // Frames of dt until this much real (unscaled) time has passed.
  void runFor(double seconds, float dt = 1.0f / 60.0f);

  // Keys: press (held from the next frame), release, or tap (down for one frame, then up).
  // Keys by a US layout: the game reads and the player types the same key.
  void press(Key key) {
    world_.input().setKey(key, true);
    world_.input().setTyped(key, true);
  }
  void release(Key key) {
    world_.input().setKey(key, false);
    world_.input().setTyped(key, false);
  }
  void tap(Key key, float dt = 1.0f / 60.0f);
  void axis(const std::string& name, float value) { world_.input().setAnalogAxis(name, value); }

  // Pointers in canvas coordinates (origin bottom left, 1920x1080).
  void pointerDown(int id, glm::vec2 p) { world_.ui().pointerDown(id, p); }
  void pointerMove(int id, glm::vec2 p) { world_.ui().pointerMove(id, p); }
  void pointerUp(int id, glm::vec2 p) { world_.ui().pointerUp(id, p); }
  // Press and release on a widget, handled in the next frame (this call runs that frame).
  void click(SceneObject& widget);

  // Creates an object with a full-screen canvas for widgets.
  SceneObject& canvas(const std::string& name = "Canvas");

 private:
  std::unique_ptr<SettingsStore> settings_;
  World world_;
  std::string sceneName_;
  int buildIndex_;
  std::vector<SceneEntry> scenes_;
};

// A template of one object with this tag (also its name) and a trigger sphere: a stand-in shot,
// pick-up or plane for the behaviours that only look at what touched them.
Template taggedTrigger(const std::string& tag, float radius = 0.5f);

// A temporary file path, removed with its siblings at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};
