#pragma once
// Menus by keys or gamepad: a focus that the arrows (or the D-pad) move between the widgets on
// screen, Return or Space (or A) presses, and Left/Right change on a slider or a dropdown. It
// works while no craft is in flight (the title menu, its pages, the garage) and in a pause or
// game over; in flight the same keys steer and fire. The painter draws a ring round the focus.

#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/Ref.h"
#include "engine/Ui.h"

class World;
class SceneObject;

class MenuFocus {
 public:
  enum class Move { Up, Down, Left, Right };

  // Whether the keys and the pad work the menus now.
  static bool menusActive(World& world);
  // A move: the nearest widget that way (the first on screen when none has the focus).
  void move(World& world, Move move);
  // Presses the focused widget (a button's click, a dropdown's next option; a slider keeps its
  // value), or focuses the first when none is.
  void press(World& world);
  // The focused widget while it is still on screen.
  SceneObject* focused(World& world);
  void focusOn(SceneObject& widget) { focused_ = Ref<SceneObject>(widget); }
  // The widgets on screen that the focus can reach.
  static std::vector<SceneObject*> widgets(World& world);
  // The focus ring's rectangle in canvas units, while menus are active and something is focused.
  // Once the player has used the keys, a page that opens shows the ring on its first widget.
  std::optional<Rect> ring(World& world);

 private:
  // Where a page's focus starts: its widget marked FocusFirst, else the first in reading order.
  static SceneObject* start(const std::vector<SceneObject*>& widgets);

  Ref<SceneObject> focused_;
  bool used_ = false;  // the keys or the pad have moved or pressed since the menus came
};
