#pragma once
// Keyboard flight controllers: the desktop craft, the two split-screen crafts, a reduced
// controller without flip, and the main menu's display craft.

#include "flight/PlayerControllerAndroid.h"

// F flips, left Shift boosts while held, W flies at moveSpeed; steering on raw "Horizontal".
class PlayerController : public CraftFlight {
 public:
  void onFrame() override;
};

// One of two split-screen crafts; the flip key repeats while held.
class SplitPlayerController : public CraftFlight {
 public:
  bool playerOne = false;

  void onFrame() override;

 private:
  const char* steeringAxis() const;
  Key flipKey() const;
  Key boostKey() const;
  Key speedKey() const;
};

// No flip, no field-of-view easing, and a turn law without the moveSpeed factor.
class PlayerControllerSimplify : public BoostedCraft {
 public:
  PlayerControllerSimplify() { rotationSpeed = 10.0f; }

  void onFrame() override;
};

// The menu's display craft: constant speed (0 unless the scene sets one), steering only.
class PlayerControllerMenu : public SteeredCraft {
 public:
  void onStart() override;
  void onFrame() override;
};
