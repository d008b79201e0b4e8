/*
 * Loads each scene by its index and labels its unfilled fields with build and scene.
 */
#include "scenes/WiringCheck.h"

#include "engine/Fields.h"
#include "engine/World.h"
#include "scenes/Scenes.h"

std::vector<std::string> unwiredReferences(BuildKind build) {
  std::vector<std::string> unwired;
  for (const SceneEntry& entry : sceneList(build)) {
    SettingsStore memory;
    World world(memory);
    // The whole list is registered because builders may ask canLoadScene about other scenes.
    world.setScenes(sceneList(build));
    world.loadSceneNow(entry.buildIndex);
    for (const std::string& field : unfilledFields(world))
      unwired.push_back(std::string(buildName(build)) + " " + entry.name + ": " + field);
  }
  return unwired;
}
