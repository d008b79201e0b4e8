/*
 * Builds a JSON picture of the world by walking its objects once, and writes it to a file that
 * replaces any earlier one.
 */
#include "app/core/Dump.h"

#include <fstream>

nlohmann::json dumpWorld(const World& world) {
  nlohmann::json objects = nlohmann::json::array();
  nlohmann::json texts = nlohmann::json::array();
  for (const SceneObject* object : world.objects()) {
    glm::vec3 p = object->transform().position();
    bool active = object->activeInHierarchy();
    objects.push_back({{"name", object->name()},
                       {"tag", object->tag()},
                       {"active", active},
                       {"position", {p.x, p.y, p.z}}});
    // Inactive objects are still listed above, but their labels are not shown, so they add no
    // texts.
    if (!active) continue;
    for (const Ref<TextLabel>& label : object->getComponents<TextLabel>())
      if (label->enabled) texts.push_back({{"object", object->name()}, {"text", label->text}});
  }
  return {{"scene", world.activeSceneName()},
          {"buildIndex", world.activeSceneIndex()},
          {"frame", world.clock().frameCount()},
          {"time", world.clock().time()},
          {"timeScale", world.clock().timeScale},
          {"objects", std::move(objects)},
          {"texts", std::move(texts)}};
}

bool writeDump(const World& world, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file << dumpWorld(world).dump(2) << '\n';
  // Pushes buffered data out now, so that a write failure such as a full disk shows in the
  // stream's state before it is returned.
  file.flush();
  return static_cast<bool>(file);
}
