#include "scenes/ReplayListButton.h"

#include "engine/Fields.h"

namespace scenes {

void ReplayListButton::sceneFields(FieldTable& fields) { fields.required("button", button); }

void ReplayListButton::onStart() {
  const bool offered = world().device().replayListOffered();
  button->setActive(offered);
  auto board = object().getComponent<RectTransform>();
  if (!offered || !board) return;
  // Grown downward only: what is anchored to the board's middle moves up by as much as the middle
  // moves down, so the rows stay where they were.
  board->sizeDelta.y += rowHeight;
  board->anchoredPosition.y -= rowHeight / 2.0f;
  for (std::size_t i = 0; i < transform().childCount(); ++i) {
    SceneObject& child = transform().child(i).object();
    auto rect = child.getComponent<RectTransform>();
    if (&child != button.get() && rect && rect->anchorMin.y == 0.5f && rect->anchorMax.y == 0.5f)
      rect->anchoredPosition.y += rowHeight / 2.0f;
  }
}

}  // namespace scenes
