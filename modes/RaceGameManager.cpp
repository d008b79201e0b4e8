#include "modes/RaceGameManager.h"

#include <cmath>
#include <string>

#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "flight/ShipTilt.h"
#include "menu/PauseManager.h"
#include "menu/StoredSettings.h"
#include "modes/SpawnTarget.h"

namespace {

constexpr float kFullTank = 100.0f;
constexpr const char* kTouchRaceScene = "Race_Game_Android";

// The clock as the player reads it: the seconds shown are always rounded up.
std::string clockText(float timeLeft) {
  if (timeLeft <= 0.0f) return "OUT OF TIME";
  if (timeLeft < 60.0f) return std::to_string(static_cast<int>(std::trunc(timeLeft)) + 1) + " Seconds";
  const int minutes = static_cast<int>(std::trunc(timeLeft / 60.0f));
  const int seconds = static_cast<int>(std::trunc(std::fmod(timeLeft, 60.0f) + 1.0f));
  return std::to_string(minutes) + " Minutes " + std::to_string(seconds) + " Seconds";
}

std::string scoreLine(int score) { return "Score: " + std::to_string(score); }

void applyMusicVolume(World& world) {
  world.findWithTag("Music")->getComponent<AudioSource>()->volume =
      settings_keys::musicVolume.read(world.settings(), 0.0f);
}

// The game-over text shows the best as it was before this game; the log line shows it after.
void storeRaceResult(World& world, TextLabel& centerText, int score) {
  SettingsStore& store = world.settings();
  centerText.text = "Game Over\nScore " + std::to_string(score) + "\nHigh Score " +
                    std::to_string(settings_keys::raceHighScore.read(store)) + "\nRestart or Exit?";
  recordHighScore(store, settings_keys::raceHighScore, score);
  world.log().write(std::to_string(settings_keys::raceHighScore.read(store)));
}

// Touch boost: the boost button's toggle. An empty tank switches it off and starts a refill.
template <class Director>
void touchBoost(Director& director, PlayerControllerAndroid& controller) {
  if (controller.boostFuel <= 0.0f) {
    director.refueling = true;
    controller.boosting = false;
  }
  if (controller.boosting) {
    director.refueling = false;
    director.boostCountDown = Director::kRefuelWait;
    return;
  }
  if (!director.boostFull) director.refueling = true;
}

// Steps before the refill: the full and boosting messages and the boost rule. True when a refill
// is waiting or flowing.
template <class Director>
bool wantsRefill(Director& director, const CraftFlight& controller, TextLabel& boostText,
                 const char* fullText) {
  const float fuel = controller.boostFuel;
  director.boostFull = fuel >= kFullTank;
  if (!director.ended) {
    if (fuel >= kFullTank) {
      director.refueling = false;
      boostText.text = fullText;
    } else {
      boostText.text = "Stop Boosting to Refuel!";
    }
  }
  director.boost();
  return director.refueling;
}

// Counts the refill wait down, then pours fuel in. The tank may pass 100 in the last frame;
// the controller caps it on its own frame step.
template <class Director>
void runRefill(Director& director, CraftFlight& controller, TextLabel& boostText, float dt) {
  director.boostCountDown -= dt;
  if (director.boostCountDown <= 0.0f && controller.boostFuel <= kFullTank) {
    controller.boostFuel += dt * Director::kRefuelRate;
    boostText.text = "Boost Refueling!";
    return;
  }
  boostText.text =
      "Boost Refueling: " + std::to_string(static_cast<int>(std::trunc(director.boostCountDown + 1.0f)));
}

}  // namespace

// ---- touch member

void RaceGameManagerAndroid::onStart() {
  timeLeft = timeLimit + kStartBonus;
  world().clock().timeScale = 1.0f;
  applyMusicVolume(world());
  Score = 0;
  scoreText->text = scoreLine(0);
  refueling = false;
  ended = false;
  playerController = player->getComponent<PlayerControllerAndroid>();
  startedRefueling = false;
}

void RaceGameManagerAndroid::onFrame() {
  boostAmountBar->setFillAmount(playerController->boostFuel / kFullTank);
  if (timeLeft <= 0.0f && !ended) endOfGame();
  Timer->text = clockText(timeLeft);
  timeLeft -= world().clock().deltaTime();
}

void RaceGameManagerAndroid::endOfGame() {
  ended = true;
  Timer->text = "OUT OF TIME";
  storeRaceResult(world(), *centerText, Score);
  pauseManager->End();
  world().clock().timeScale = 0.0f;
  body->getComponent<ShipTiltAndroid>()->enabled = false;
}

void RaceGameManagerAndroid::scored() {
  timeLeft = kTargetAllowance;
  Score += 1;
  scoreText->text = scoreLine(Score);
  spawnTargets->inProgress = false;
}

void RaceGameManagerAndroid::boost() { touchBoost(*this, *playerController); }

void RaceGameManagerAndroid::onLateFrame() {
  if (!wantsRefill(*this, *playerController, *boostText, "Boost Full")) return;
  // The first refill of a game waits longer.
  if (!startedRefueling) {
    boostCountDown = kFirstRefuelWait;
    startedRefueling = true;
  }
  runRefill(*this, *playerController, *boostText, world().clock().deltaTime());
}

// ---- desktop member

void RaceGameManager::onStart() {
  timeLeft = timeLimit + kStartBonus;
  world().clock().timeScale = 1.0f;
  applyMusicVolume(world());
  Score = 0;
  scoreText->text = scoreLine(0);
  refueling = false;
  ended = false;
  boostCountDown = kRefuelWait;
  amAndroid = world().activeSceneName() == kTouchRaceScene;
}

void RaceGameManager::onFrame() {
  const CraftFlight& controller =
      amAndroid ? static_cast<CraftFlight&>(*player->getComponent<PlayerControllerAndroid>())
                : static_cast<CraftFlight&>(*player->getComponent<PlayerController>());
  boostAmountBar->setFillAmount(controller.boostFuel / kFullTank);
  if (timeLeft <= 0.0f && !ended) endOfGame();
  Timer->text = clockText(timeLeft);
  timeLeft -= world().clock().deltaTime();
}

void RaceGameManager::endOfGame() {
  ended = true;
  Timer->text = "OUT OF TIME";
  storeRaceResult(world(), *centerText, Score);
  pauseManager->End();
  world().clock().timeScale = 0.0f;
  if (amAndroid)
    body->getComponent<ShipTiltAndroid>()->enabled = false;
  else
    body->getComponent<ShipTilt>()->enabled = false;
}

void RaceGameManager::scored() {
  timeLeft = timeLimit;
  Score += 1;
  scoreText->text = scoreLine(Score);
  spawnTargets->inProgress = false;
}

void RaceGameManager::boost() {
  if (amAndroid) {
    touchBoost(*this, *player->getComponent<PlayerControllerAndroid>());
    return;
  }
  // The keyboard boost lasts while Left Shift is held.
  if (world().input().getKey(Key::LeftShift)) {
    refueling = false;
    boostCountDown = kRefuelWait;
  } else if (!boostFull) {
    refueling = true;
  }
}

void RaceGameManager::onLateFrame() {
  CraftFlight& controller = amAndroid
                                ? static_cast<CraftFlight&>(*player->getComponent<PlayerControllerAndroid>())
                                : static_cast<CraftFlight&>(*playerController);
  if (wantsRefill(*this, controller, *boostText, amAndroid ? "Boost Full" : "Boost Full: Shift"))
    runRefill(*this, controller, *boostText, world().clock().deltaTime());
}

// ---- fly-throughs

void PlayerScore::onTriggerEnter(Collider& other) {
  SceneObject& target = other.object();
  if (!target.compareTag("target")) return;
  const glm::vec3 position = target.transform().position();
  const glm::quat rotation = target.transform().rotation();
  world().instantiate(fireworkSound, position, rotation);
  world().instantiate(fireworkEffect, position, rotation);
  if (raceGameManager)
    raceGameManager->scored();
  else
    desktopRaceGameManager->scored();
  world().log().write("Score");
  world().destroy(target);
}
