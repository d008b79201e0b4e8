/*
 * Runs a combat game from greeting to result. Opening the scene starts the clock and the welcome
 * sequence, which spawns the first zone and raises the start flags; each completed zone then
 * spawns the next. Score and the ended flag are reached through keeper(), so that two directors in
 * one scene share one set. Ending the game raises the pause manager's `gameOver`, which it answers
 * on its next frame with the end layout.
 */
#include "modes/GameManager.h"

#include <string>

#include "engine/Fields.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "menu/PauseManager.h"
#include "menu/StoredSettings.h"
#include "modes/SpawnTarget.h"
#include "names/GameNames.h"

// ---- shared by both members

GameManager& GameManager::keeper() {
  if (scoreKeeper) return *scoreKeeper;
  return *this;
}

void GameManager::openScene(float defaultMusicVolume) {
  SettingsStore& store = world().settings();
  captureProgress->setActive(false);
  world().findWithTag(tags::Music)->getComponent<AudioSource>()->volume =
      settings_keys::musicVolume.read(store, defaultMusicVolume);
  // PauseManager's zoom loads a scene at time scale 0, so play would stay frozen without this.
  world().clock().timeScale = 1.0f;
  amAndroid = world().activeSceneName() == scene_names::MainAndroid;
  startSequence(welcome());
  music->setActive(settings_keys::MusicStatus.read(store) == 0);
}

void GameManager::showScore(TextLabel& label) { label.text = "Score: " + std::to_string(keeper().score); }

// The zone and both start flags come after 5 seconds, and the text is cleared 3 seconds later.
Sequence GameManager::welcome() {
  captureProgress->setActive(false);
  centerText->text = "Defend The Planet\n Destroy The Enemy Planes!";
  co_await waitSeconds(5);

  SpawnZone();
  start = true;
  keeper().start = true;
  centerText->text = "Enemies Inbound!";
  co_await waitSeconds(3);

  centerText->text = "";
}

void GameManager::IncreaseScore(int amount) {
  if (keeper().ended) return;
  keeper().score += amount;
}

// The object in `subManager` must carry a SpawnTarget, as the result is used unchecked.
void GameManager::SpawnZone() { subManager->getComponent<SpawnTarget>()->spawnTarget(); }

void GameManager::RemoveEnemies() {
  for (const Ref<SceneObject>& enemy : world().findAllWithTag(tags::Enemy)) world().destroy(enemy);
}

// The score is copied and `ended` raised before the enemies are destroyed, so points added from
// then on are ignored. The best is recorded before it is read back, so the result includes this
// game: with 300 stored, a final 450 shows 450 as the high score, and a final 200 still shows 300.
void GameManager::GameOver() {
  SettingsStore& store = world().settings();
  const int finalScore = keeper().score;
  keeper().ended = true;

  RemoveEnemies();
  CenterText->setActive(true);
  recordHighScore(store, settings_keys::combatHighScore, finalScore);
  world().log().write(std::to_string(settings_keys::combatHighScore.read(store)));
  world().clock().timeScale = 0.0f;
  pauseManager->gameOver = true;
  centerText->text = "Game Over\nScore " + std::to_string(finalScore) + "\nHigh Score " +
                     std::to_string(settings_keys::combatHighScore.read(store)) + "\nRestart";
}

// ---- the desktop member

void GameManager::onStart() { openScene(0.0f); }

void GameManager::onFrame() {
  showScore(*DayCounter);
  // No cached controller: the gauge follows whichever controller the craft carries now.
  float fuel = amAndroid ? player->getComponent<PlayerControllerAndroid>()->boostFuel
                         : player->getComponent<PlayerController>()->boostFuel;
  // Fuel counts to 100 and the gauge takes a fraction, so 40 fills 0.4 of it.
  boostAmountBar->setFillAmount(fuel / 100.0f);
}

void GameManager::ZoneCompleted() { SpawnZone(); }

// ---- the touch member

void GameManagerAndroid::onStart() {
  // Looked up once, so the gauge keeps reading this controller for the whole scene.
  _playerControllerAndroid = player->getComponent<PlayerControllerAndroid>();
  openScene(1.0f);
}

void GameManagerAndroid::onFrame() {
  showScore(*scoreText);
  boostAmountBar->setFillAmount(_playerControllerAndroid->boostFuel / 100.0f);
}

void GameManagerAndroid::ZoneCompleted() {
  SpawnZone();
  world().log().write("spawning");
}

void GameManager::sceneFields(FieldTable& fields) {
  directorFields(fields);
  fields.required("DayCounter", DayCounter);  // the desktop member's score label
}

// `scoreKeeper` alone is optional, since an empty one makes the director its own keeper.
void GameManager::directorFields(FieldTable& fields) const {
  fields.required("boostAmountBar", boostAmountBar)
      .required("player", player)
      .required("captureProgress", captureProgress)
      .required("captureProgressBar", captureProgressBar)
      .required("centerText", centerText)
      .required("CenterText", CenterText)
      .required("pauseManager", pauseManager)
      .required("subManager", subManager)
      .required("music", music)
      .optional("scoreKeeper", scoreKeeper);
}

// Calls the shared list and not the desktop member's sceneFields, which would also require
// `DayCounter`.
void GameManagerAndroid::sceneFields(FieldTable& fields) {
  directorFields(fields);
  fields.required("scoreText", scoreText);
}
