#pragma once
// The view the main menu is seen through. The menu flies its camera between stations close over
// the planet; the view rides on that camera, set back and lowered along the camera's own axes, so
// every flight and station shows as the menu makes it, seen from far enough out for the planet
// and the display craft to be framed with the sky over them.

#include "engine/World.h"

namespace scenes {

// Keeps its own camera's field of view at the station camera's, so the launch zoom shows.
class LensFollower : public Behaviour {
 public:
  Ref<Camera> lens;
  void onLateFrame() override;
};

// The station camera's view: a child of `station` at `offset` (station camera's axes) that becomes
// the scene's main camera; the station camera itself stops drawing.
Camera& viewBehind(Camera& station, glm::vec3 offset);

}  // namespace scenes
