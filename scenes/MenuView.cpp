#include "scenes/MenuView.h"

#include "names/GameNames.h"
#include "scenes/Common.h"

namespace scenes {

namespace {

// Far enough behind the stations for the whole planet and the space round it.
constexpr float kViewFarClip = 2000.0f;

}  // namespace

void LensFollower::onLateFrame() {
  if (auto own = object().getComponent<Camera>()) own->fieldOfView = lens->fieldOfView;
}

Camera& viewBehind(Camera& station, glm::vec3 offset) {
  SceneObject& view = child(station.object(), "menuView", offset);
  view.setTag(tags::MainCamera);
  Camera& camera = view.addComponent<Camera>();
  camera.fieldOfView = station.fieldOfView;
  camera.farClip = kViewFarClip;
  camera.background = station.background;
  view.addComponent<LensFollower>().lens = Ref<Camera>(station);
  station.enabled = false;
  return camera;
}

}  // namespace scenes
