#pragma once
// What the pause screen publishes to the rest of the game: whether play is paused or over. The
// pause screen (menu/PauseManager) is this behaviour; code below it in the folder graph, such as
// the craft's banking, holds a reference to this part only. On its own it is a pause that
// nothing ever sets (two-player free flight has no pause screen).

#include "engine/World.h"

class PauseState : public Behaviour {
 public:
  // Read by other behaviours to stop reacting to input.
  bool paused = false;
  // Set once a game has ended (by the combat directors or the player's health); never cleared
  // within a scene.
  bool gameOver = false;
};
