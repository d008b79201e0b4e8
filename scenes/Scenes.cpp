/*
 * Pairs each scene's index and name with a function that builds it into a World; nothing is built
 * until that function is called. The build kind changes only the combat and race entries, in their
 * names and in what their builders receive. sceneNames turns such a table into one line of text.
 */
#include "scenes/Scenes.h"

#include "names/GameNames.h"
#include "names/OptionKeys.h"
#include "scenes/MenuScenes.h"
#include "scenes/PlayScenes.h"
#include "scenes/TurnDevice.h"

namespace {

// Every scene is laid out at the player's controls size and covered while the screen stands
// upright.
std::function<void(World&)> covered(std::function<void(World&)> build) {
  return [build](World& world) {
    // Read from the settings on each build, so a changed size takes effect the next time a scene
    // is built.
    world.ui().setInterfaceScale(option_keys::interfaceScale(world.settings()));
    build(world);
    scenes::coverWhenUpright(world);
  };
}

}  // namespace

std::vector<SceneEntry> sceneList(BuildKind build) {
  const bool touch = build == BuildKind::Touch;
  std::vector<SceneEntry> scenes = {
      {scene_indices::Home, scene_names::Home, [](World& world) { buildHome(world); }},
      {scene_indices::Combat, touch ? scene_names::MainAndroid : scene_names::Main,
       [build](World& world) { buildCombat(world, build); }},
      {scene_indices::Race, touch ? scene_names::Race_Game_Android : scene_names::Race_Game,
       [build](World& world) { buildRace(world, build); }},
      // The menu's extras load these by index.
      {scene_indices::SplitScreen, scene_names::SplitScreen, [](World& world) { buildSplitScreen(world); }},
      {scene_indices::Garage, scene_names::Garage, [](World& world) { buildGarage(world); }},
      {scene_indices::Prototype, scene_names::Prototype, [](World& world) { buildPrototype(world); }},
  };
  // Wrapped in one pass, so an entry added to the table gets the scale and the cover too.
  for (SceneEntry& scene : scenes) scene.build = covered(scene.build);
  return scenes;
}

std::string sceneNames(const std::vector<SceneEntry>& scenes) {
  if (scenes.empty()) return "none";
  std::string names;
  for (const SceneEntry& entry : scenes) {
    if (!names.empty()) names += ", ";
    names += entry.name;
    // Index 3 gives "Name (3)"; a negative index leaves the bare name.
    if (entry.buildIndex >= 0) names += " (" + std::to_string(entry.buildIndex) + ")";
  }
  return names;
}
