#include "scenes/PauseShade.h"

#include "engine/Fields.h"
#include "menu/PauseManager.h"

namespace scenes {

namespace {

void seen(SceneObject& widget, bool shown) {
  if (auto picture = widget.getComponent<Image>()) picture->enabled = shown;
  if (auto words = widget.getComponent<TextLabel>()) words->enabled = shown;
  for (Transform* child : widget.transform().children()) seen(child->object(), shown);
}

}  // namespace

// Widgets draw in the order of their canvas's children, and the play screen adds widgets after
// the pause screen is built: once the scene is whole, the shade and what sits on it go last.
void PauseShade::onCreate() {
  auto lift = [](SceneObject& widget) {
    Transform* parent = widget.transform().parent();
    widget.transform().setParent(nullptr, false);
    widget.transform().setParent(parent, false);
  };
  lift(*shade);
  for (Ref<SceneObject>& widget : overShade) lift(*widget);
}

void PauseShade::sceneFields(FieldTable& fields) {
  fields.required("pause", pause)
      .required("shade", shade)
      .optional("overShade", overShade)
      .optional("awayWhileShown", awayWhileShown)
      .optional("unseenWhileShown", unseenWhileShown);
}

void PauseShade::onLateFrame() {
  const bool showing = pause->paused || pause->gameOver;
  if (shade->activeSelf() == showing) return;
  shade->setActive(showing);
  for (Ref<SceneObject>& panel : awayWhileShown)
    if (panel) panel->setActive(!showing);
  for (Ref<SceneObject>& widget : unseenWhileShown)
    if (widget) seen(*widget, !showing);
  for (TwoPlaces& two : twoPlaces) {
    const Placing& at = showing ? two.shown : two.playing;
    two.widget->place(at.anchor, at.position, at.size);
  }
}

}  // namespace scenes
