/*
 * Runs a World without a window for tests. The constructor loads an empty scene, build puts the
 * test's builder under that scene's name and loads it again, and the stepping calls advance
 * frames. build and addScene share one scene list and hand it whole to the world after each
 * change.
 */
#include "TestWorld.h"

#include <cstdlib>
#include <filesystem>

#include "names/Actions.h"

namespace {
std::unique_ptr<SettingsStore> makeStore(const std::string& path) {
  if (path.empty()) return std::make_unique<SettingsStore>();
  return std::make_unique<SettingsStore>(path, [](const std::string&) {});
}
}  // namespace

// settings_ is declared before world_ in the class, so the store exists when the world is
// constructed with it and outlives it.
TestWorld::TestWorld(std::string sceneName, int buildIndex, std::string settingsPath)
    : settings_(makeStore(settingsPath)),
      world_(*settings_),
      sceneName_(std::move(sceneName)),
      buildIndex_(buildIndex) {
  world_.log().setCapture(true);
  world_.input().controls() = gameControls();
  world_.loadSceneNow(sceneName_, buildIndex_, [](World&) {});
}

void TestWorld::build(const std::function<void(World&)>& builder) {
  // Keep the registered scenes, with this one under its own name and index.
  bool known = false;
  // A second build replaces the builder of the existing entry, so the name is not listed twice.
  for (auto& entry : scenes_)
    if (entry.name == sceneName_) {
      entry.build = builder;
      known = true;
    }
  if (!known) scenes_.push_back({buildIndex_, sceneName_, builder});
  world_.setScenes(scenes_);
  world_.loadSceneNow(sceneName_);
}

void TestWorld::addScene(int buildIndex, std::string name, std::function<void(World&)> builder) {
  scenes_.push_back({buildIndex, std::move(name), std::move(builder)});
  world_.setScenes(scenes_);
}

void TestWorld::frames(int count, float dt) {
  for (int i = 0; i < count; ++i) world_.frame(dt);
}

void TestWorld::runFor(double seconds, float dt) {
  // The 1e-9 absorbs rounding in the summed time, so a total a hair short of the target does not
  // cost an extra frame.
  double start = world_.clock().unscaledTime();
  while (world_.clock().unscaledTime() - start + 1e-9 < seconds) world_.frame(dt);
}

void TestWorld::tap(Key key, float dt) {
  press(key);
  frame(dt);
  release(key);
}

void TestWorld::click(SceneObject& widget) {
  world_.ui().click(widget);
  frame();
}

SceneObject& TestWorld::canvas(const std::string& name) {
  SceneObject& object = world_.createObject(name);
  object.addComponent<Canvas>();
  object.addComponent<RectTransform>().stretch();
  return object;
}

Template taggedTrigger(const std::string& tag, float radius) {
  // Captures by value, because the builder can run after this call's arguments are gone.
  return {tag, [tag, radius](SceneObject& root) {
            root.setTag(tag);
            auto& collider = root.addComponent<SphereCollider>();
            collider.isTrigger = true;
            collider.radius = radius;
          }};
}

TempDir::TempDir() {
  // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "skyshell-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  dir_ = made ? made : pattern;
}

TempDir::~TempDir() {
  // With an error_code, a failed removal does not throw out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(dir_, error);
}
