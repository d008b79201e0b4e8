#include "scenes/Scenes.h"

std::vector<SceneEntry> sceneList(BuildKind build) {
  std::vector<SceneEntry> scenes;
  switch (build) {
    case BuildKind::Touch:
      break;
    case BuildKind::Desktop:
      break;
  }
  return scenes;
}

std::string sceneNames(const std::vector<SceneEntry>& scenes) {
  if (scenes.empty()) return "none";
  std::string names;
  for (const SceneEntry& entry : scenes) {
    if (!names.empty()) names += ", ";
    names += entry.name;
    if (entry.buildIndex >= 0) names += " (" + std::to_string(entry.buildIndex) + ")";
  }
  return names;
}
