#pragma once
// The race: fly through one target after another before the clock runs out. Each target scores a
// point and resets the clock; the boost gauge refills only after a countdown once boosting stops.

#include "engine/World.h"

class CraftFlight;
class PauseManager;
class PlayerController;
class PlayerControllerAndroid;
class SpawnTarget;

// What both race directors share: the clock and its label, the score, the game over and the
// refill machine. The touch and desktop members differ only where the hooks below say.
class RaceDirector : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  static constexpr float kRefuelWait = 5.0f;
  static constexpr float kRefuelRate = 5.0f;  // fuel per second of game time

  Ref<Image> boostAmountBar;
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

  void onFrame() override;
  void onLateFrame() override;

  void endOfGame();
  virtual void boost() = 0;
  void scored();

 protected:
  // The first start steps: the clock with its head start, the time scale, the music, the score.
  void startRace(float startBonus);
  // The boost button's toggle: an empty tank switches it off and starts a refill.
  void touchBoost(PlayerControllerAndroid& controller);

  // The controller whose fuel the gauge shows, and the one the refill machine reads and fills.
  virtual const CraftFlight& gaugeController() = 0;
  virtual CraftFlight& refillController() = 0;
  virtual const char* boostFullText() const = 0;
  // Called when a refill is waiting or flowing, before the countdown runs on.
  virtual void armRefill() {}
  // The clock after each target.
  virtual float targetAllowance() const = 0;
  // The craft body's banking, switched off at the end.
  virtual Behaviour& banking() = 0;
};

// Touch member.
class RaceGameManagerAndroid : public RaceDirector {
 public:
  static constexpr float kStartBonus = 10.0f;       // added to timeLimit for the first target
  static constexpr float kTargetAllowance = 12.0f;  // the clock after each target
  static constexpr float kFirstRefuelWait = 14.0f;

  Ref<PlayerControllerAndroid> playerController;

  void onStart() override;
  void boost() override;

 protected:
  const CraftFlight& gaugeController() override;
  CraftFlight& refillController() override;
  const char* boostFullText() const override;
  void armRefill() override;
  float targetAllowance() const override;
  Behaviour& banking() override;

 private:
  bool startedRefueling = false;
};

// Desktop member: keyboard controller and the Left Shift key, or the touch controller when it
// runs in the touch race scene.
class RaceGameManager : public RaceDirector {
 public:
  void sceneFields(FieldTable& fields) override;
  static constexpr float kStartBonus = 5.0f;

  Ref<PlayerController> playerController;

  void onStart() override;
  void boost() override;

 protected:
  const CraftFlight& gaugeController() override;
  CraftFlight& refillController() override;
  const char* boostFullText() const override;
  float targetAllowance() const override;
  Behaviour& banking() override;

 private:
  bool amAndroid = false;
};

// On the player's craft: a fly-through of a "target" sets off fireworks and scores.
class PlayerScore : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<RaceGameManagerAndroid> raceGameManager;
  Template fireworkEffect;
  Template fireworkSound;
  // The desktop race's director, used when the touch one is not wired.
  Ref<RaceGameManager> desktopRaceGameManager;

  void onTriggerEnter(Collider& other) override;
};
