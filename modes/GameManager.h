#pragma once
// The combat director: greets the player, opens the game for the enemy sessions and the first
// capture zone, keeps the score and the boost gauge on screen, and ends the game.
//
// GameManager is the desktop member; GameManagerAndroid is the touch member and is a GameManager,
// so the craft's health (which holds a GameManager) ends the game through either. The enemies,
// spawners and zones always look up the touch member on the object tagged "GameManager"; a
// desktop scene therefore carries a disabled GameManagerAndroid next to its GameManager and wires
// it as `scoreKeeper`, so the score they add is the score GameOver stores and shows.

#include "engine/World.h"

class PauseManager;
class PlayerControllerAndroid;
class GameManagerAndroid;

class GameManager : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<Image> boostAmountBar;
  Ref<SceneObject> player;
  Ref<SceneObject> captureProgress;
  Ref<Image> captureProgressBar;
  Ref<TextLabel> DayCounter;
  Ref<TextLabel> centerText;
  Ref<SceneObject> CenterText;
  Ref<PauseManager> pauseManager;
  int score = 0;
  Ref<SceneObject> subManager;
  bool start = false;
  Ref<SceneObject> music;
  // The member whose `score` and `start` the enemies, spawners and zones use, when it is not
  // this one (desktop scenes). Empty: this director keeps them itself.
  Ref<GameManagerAndroid> scoreKeeper;

  void onStart() override;
  void onFrame() override;

  void GameOver();
  void IncreaseScore(int amount);
  void SpawnZone();
  virtual void ZoneCompleted();
  void RemoveEnemies();

  // The director that holds this game's score and start flag.
  GameManager& keeper();

 protected:
  // The fields both members read.
  void directorFields(FieldTable& fields) const;
  // The start step of both members after the touch member has cached its controller; only the
  // music volume's default differs.
  void openScene(float defaultMusicVolume);
  Sequence welcome();
  void showScore(TextLabel& label);

 private:
  // The craft flies by touch: the desktop member's gauge then reads the touch controller.
  bool amAndroid = false;
  // Set on the keeper by GameOver: a zone or hit finishing later in the same frame no longer
  // counts, so the score on screen stays the one stored and shown in the result.
  bool ended = false;
};

class GameManagerAndroid : public GameManager {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<TextLabel> scoreText;

  void onStart() override;
  void onFrame() override;
  void ZoneCompleted() override;

 private:
  Ref<PlayerControllerAndroid> _playerControllerAndroid;
};
