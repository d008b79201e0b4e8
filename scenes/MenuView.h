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
  void sceneFields(FieldTable& fields) override;
  Ref<Camera> lens;
  void onLateFrame() override;
};

// The display craft beside the title menu: a model riding in front of the view camera (its
// child), on the right of the screen at every screen shape, turning slowly, shown while the
// title is. The flying display craft circles the planet and is often out of sight; this one is
// always there beside the menu.
class TitleShowcase : public Behaviour {
 public:
  Ref<Camera> view;
  Ref<SceneObject> shownWith;          // the title picture
  Ref<SceneObject> model;              // a child of this object
  float depth = 9.0f;                  // in front of the camera
  glm::vec2 screenPlace{0.5f, -0.1f};  // where on the screen, -1 to 1 each way

  void sceneFields(FieldTable& fields) override;
  void onLateFrame() override;
};

// The station camera's view: a child of `station` at `offset` (station camera's axes) that becomes
// the scene's main camera; the station camera itself stops drawing.
Camera& viewBehind(Camera& station, glm::vec3 offset);

}  // namespace scenes
