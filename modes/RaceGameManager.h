#pragma once
// The race: fly through one target after another before the clock runs out. Each target scores a
// point and resets the clock; the boost gauge refills only after a countdown once boosting stops.

#include "engine/World.h"

class PauseManager;
class PlayerController;
class PlayerControllerAndroid;
class SpawnTarget;

// Touch member.
class RaceGameManagerAndroid : public Behaviour {
 public:
  static constexpr float kStartBonus = 10.0f;       // added to timeLimit for the first target
  static constexpr float kTargetAllowance = 12.0f;  // the clock after each target
  static constexpr float kFirstRefuelWait = 14.0f;
  static constexpr float kRefuelWait = 5.0f;
  static constexpr float kRefuelRate = 5.0f;  // fuel per second of game time

  Ref<Image> boostAmountBar;
  Ref<PlayerControllerAndroid> playerController;
  float timeLimit = 0.0f;
  float timeLeft = 0.0f;
  Ref<TextLabel> Timer;
  Ref<PauseManager> pauseManager;
  Ref<TextLabel> centerText;
  Ref<SpawnTarget> spawnTargets;
  int Score = 0;
  Ref<TextLabel> scoreText;
  bool refueling = false;
  bool boostFull = false;
  float boostCountDown = 0.0f;
  Ref<TextLabel> boostText;
  bool ended = false;
  Ref<SceneObject> player;
  Ref<SceneObject> body;

  void onStart() override;
  void onFrame() override;
  void onLateFrame() override;

  void endOfGame();
  void boost();
  void scored();

 private:
  bool startedRefueling = false;
};

// Desktop member: keyboard controller and the Left Shift key, or the touch controller when it
// runs in the touch race scene.
class RaceGameManager : public Behaviour {
 public:
  static constexpr float kStartBonus = 5.0f;
  static constexpr float kRefuelWait = 5.0f;
  static constexpr float kRefuelRate = 5.0f;

  Ref<Image> boostAmountBar;
  Ref<PlayerController> playerController;
  float timeLimit = 0.0f;
  float timeLeft = 0.0f;
  Ref<TextLabel> Timer;
  Ref<PauseManager> pauseManager;
  Ref<TextLabel> centerText;
  Ref<SpawnTarget> spawnTargets;
  int Score = 0;
  Ref<TextLabel> scoreText;
  bool refueling = false;
  bool boostFull = false;
  float boostCountDown = 0.0f;
  Ref<TextLabel> boostText;
  bool ended = false;
  Ref<SceneObject> player;
  Ref<SceneObject> body;

  void onStart() override;
  void onFrame() override;
  void onLateFrame() override;

  void endOfGame();
  void boost();
  void scored();

 private:
  bool amAndroid = false;
};

// On the player's craft: a fly-through of a "target" sets off fireworks and scores.
class PlayerScore : public Behaviour {
 public:
  Ref<RaceGameManagerAndroid> raceGameManager;
  Template fireworkEffect;
  Template fireworkSound;
  // The desktop race's director, used when the touch one is not wired.
  Ref<RaceGameManager> desktopRaceGameManager;

  void onTriggerEnter(Collider& other) override;
};
