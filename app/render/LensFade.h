#pragma once
// What a camera keeps out of the way of its view of the craft it follows: buildings standing
// between the eye and the craft turn see-through, planes right at the lens fade and then go
// (they would cut through the near plane), and an explosion over the craft dims after its first
// flash so the craft shows through it within a few frames. Applied to the snapshot for one
// camera at a time and undone after it.

#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/render/SceneSnapshot.h"

class Camera;

// The craft a camera follows: the nearest of its ancestors that flies (carries a rigid body).
std::optional<glm::vec3> cameraFocus(const Camera& camera);

class LensFade {
 public:
  static constexpr float kSeeThrough = 0.2f;      // a building's opacity right across the view
  static constexpr float kPlaneGone = 3.5f;       // planes closer than this to the eye are not drawn
  static constexpr float kPlaneSolid = 8.0f;      // and solid from here on
  static constexpr float kFlashHold = 0.03f;      // seconds an explosion over the craft stays bright
  static constexpr float kFlashOverCraft = 0.2f;  // and its brightness after that

  LensFade();

  // Takes this camera's see-through copies out of the snapshot's batches into faded(), and
  // dims what flashes over the focus.
  void apply(SceneSnapshot& snapshot, glm::vec3 eye, std::optional<glm::vec3> focus);
  // Puts the snapshot back as it was gathered.
  void restore(SceneSnapshot& snapshot);
  // Mesh name to see-through copies (their colour's alpha is their opacity).
  const std::map<std::string, std::vector<DrawInstance>>& faded() const { return faded_; }

  // A building's opacity: `base` to `top` its axis, `radius` its reach round it.
  static float buildingOpacity(glm::vec3 eye, glm::vec3 focus, glm::vec3 base, glm::vec3 top, float radius);
  static float planeOpacity(glm::vec3 eye, glm::vec3 plane);
  // How bright an explosion (or its flash) may be, seen from the eye, at this age.
  static float flashStrength(glm::vec3 eye, glm::vec3 focus, glm::vec3 centre, float radius, float age);

 private:
  std::map<std::string, float> buildingHeights_;  // mesh name to its height in its own units
  std::map<std::string, std::vector<DrawInstance>> saved_, faded_;
};
