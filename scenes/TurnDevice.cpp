/*
 * Builds a hidden cover and a guard on an object of its own; in its late frame the guard compares
 * the canvas's sides. It switches the cover to match, then stops play through the pause manager if
 * it was given one, otherwise through the clock's time scale.
 */
#include "scenes/TurnDevice.h"

#include "engine/Fields.h"
#include "menu/PauseManager.h"
#include "names/GameNames.h"
#include "scenes/Common.h"

namespace scenes {

namespace {

constexpr int kOverEverything = 100;
constexpr Colour kCoverColour{0.02f, 0.03f, 0.08f, 0.94f};

// A square canvas, such as 800 by 800, is not upright.
bool upright(World& world) {
  glm::vec2 size = world.ui().canvasSize();
  return size.y > size.x;
}

}  // namespace

void TurnDeviceScreen::sceneFields(FieldTable& fields) {
  fields.required("cover", cover).optional("pause", pause);
}

void TurnDeviceScreen::onLateFrame() {
  const bool wasCovering = covering_;
  covering_ = upright(world());
  if (cover->activeSelf() != covering_) cover->setActive(covering_);
  Clock& clock = world().clock();
  if (pause) {
    // Not while the screen is leaving the scene: its overlay is gone, and with it the way back.
    const bool playing = !pause->paused && !pause->gameOver && pause->CanvasObject->activeSelf();
    // Tested on each covered frame, not just at the turn, so play resumed under the cover is
    // paused again.
    if (covering_ && playing) pause->pauseButtonFunction();
    return;
  }
  // Saved only as the cover goes up: a frame later the scale is already 0, and restoring that
  // would leave the clock stopped.
  if (covering_ && !wasCovering) heldTimeScale_ = clock.timeScale;
  if (covering_) clock.timeScale = 0.0f;
  if (!covering_ && wasCovering) clock.timeScale = heldTimeScale_;
}

void coverWhenUpright(World& world) {
  SceneObject& screen = canvas(world, "TurnDeviceCanvas", kOverEverything);
  // Takes every press, so nothing under it is steered or fired blind.
  Image& shade =
      image(world, screen, "turnDeviceShade", anchor::middle, {0.0f, 0.0f}, {0.0f, 0.0f}, kCoverColour);
  shade.object().getComponent<RectTransform>()->stretch();
  shade.raycastTarget = true;
  const bool phone = world.canLoadScene(scene_names::MainAndroid);
  label(world, screen, "turnDeviceText", anchor::middle, {0.0f, 0.0f}, {1700.0f, 400.0f},
        phone ? "Turn your device sideways\nto play" : "Make the window wider\nto play", 110.0f,
        TextAlign::Centre, palette::gold);
  // Matches covering_, which starts false; the first late frame raises the cover if needed.
  screen.setActive(false);

  auto& guard = world.createObject("TurnDevice").addComponent<TurnDeviceScreen>();
  guard.cover = Ref<SceneObject>(screen);
  if (Ref<SceneObject> pauseHolder = world.find("PauseManager"))
    if (auto pause = pauseHolder->getComponent<PauseManager>()) guard.pause = pause;
}

}  // namespace scenes
