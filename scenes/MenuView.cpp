/*
 * Hangs a second camera on the menu's station camera and poses a display model in front of a
 * camera every late frame. viewBehind copies the station's lens settings once and switches that
 * camera off; LensFollower then keeps reading the field of view from the switched-off camera.
 */
#include "scenes/MenuView.h"

#include "engine/Fields.h"
#include "engine/PortableMath.h"
#include "names/GameNames.h"
#include "scenes/Common.h"

namespace scenes {

namespace {

// Far enough behind the stations for the whole planet and the space round it.
constexpr float kViewFarClip = 2000.0f;

}  // namespace

void LensFollower::sceneFields(FieldTable& fields) { fields.required("lens", lens); }

void LensFollower::onLateFrame() {
  if (auto own = object().getComponent<Camera>()) own->fieldOfView = lens->fieldOfView;
}

void TitleShowcase::sceneFields(FieldTable& fields) {
  fields.required("view", view).required("shownWith", shownWith).required("model", model);
}

void TitleShowcase::onLateFrame() {
  const bool shown = shownWith->activeInHierarchy();
  if (model->activeSelf() != shown) model->setActive(shown);
  if (!shown) return;
  const glm::vec2 canvas = world().ui().canvasSize();
  // A canvas with no height counts as square, which avoids dividing by zero.
  const float aspect = canvas.y > 0.0f ? canvas.x / canvas.y : 1.0f;
  // Half the view's height at this depth: a 60 degree view at depth 9 gives about 5.2, so a
  // screenPlace.y of -0.1 sits 0.52 below centre.
  const float halfHigh = static_cast<float>(portable::tan(glm::radians(view->fieldOfView) * 0.5)) * depth;
  transform().localPosition = {screenPlace.x * halfHigh * aspect, screenPlace.y * halfHigh, depth};
  // Turning slowly on the spot, banked a little, so its shape shows from every side.
  const double t = world().clock().unscaledTime();
  transform().localRotation =
      math::euler({17.0f, static_cast<float>(t * 28.0), static_cast<float>(14.0 * portable::sin(t * 0.8))});
}

Camera& viewBehind(Camera& station, glm::vec3 offset) {
  SceneObject& view = child(station.object(), "menuView", offset);
  view.setTag(tags::MainCamera);
  Camera& camera = view.addComponent<Camera>();
  camera.fieldOfView = station.fieldOfView;
  camera.farClip = kViewFarClip;
  camera.background = station.background;
  view.addComponent<LensFollower>().lens = Ref<Camera>(station);
  // Only the camera component goes off; its object must stay active to carry the view.
  station.enabled = false;
  return camera;
}

}  // namespace scenes
