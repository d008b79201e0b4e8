/*
 * Runs the timed race: each frame draws the gauge and clock and counts the clock down, and each
 * late frame works the boost control and then the refill. Flying through a tagged target reaches
 * scored(), which adds the point, sets the clock again and frees the spawner to place the next
 * target. The shared director does this work and asks virtual hooks for the controller, wording,
 * allowance and banking behaviour. startRace has to run before the first frame, because timeLeft
 * begins at 0 and would end the game at once.
 */
#include "modes/RaceGameManager.h"

#include <cmath>
#include <string>

#include "engine/Fields.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "flight/ShipTilt.h"
#include "menu/PauseManager.h"
#include "menu/StoredSettings.h"
#include "modes/SpawnTarget.h"
#include "names/GameNames.h"

namespace {

// Fuel is measured against this by both the gauge and the refill, so 25 fuel draws a quarter of
// the bar.
constexpr float kFullTank = 100.0f;

// The clock as the player reads it: the seconds shown are always rounded up.
std::string clockText(float timeLeft) {
  if (timeLeft <= 0.0f) return "OUT OF TIME";
  // 11.4 seconds left is cut to 11 and shown as 12.
  if (timeLeft < 60.0f) return std::to_string(static_cast<int>(std::trunc(timeLeft)) + 1) + " Seconds";
  const int minutes = static_cast<int>(std::trunc(timeLeft / 60.0f));
  // 75.5 seconds gives 1 minute and a remainder of 15.5, which plus 1 is cut to 16.
  const int seconds = static_cast<int>(std::trunc(std::fmod(timeLeft, 60.0f) + 1.0f));
  return std::to_string(minutes) + " Minutes " + std::to_string(seconds) + " Seconds";
}

std::string scoreLine(int score) { return "Score: " + std::to_string(score); }

}  // namespace

// ---- what both directors share

void RaceDirector::startRace(float startBonus) {
  timeLeft = timeLimit + startBonus;
  // endOfGame sets the scale to 0; a race begun at that scale would have a clock that never runs
  // down.
  world().clock().timeScale = 1.0f;
  world().findWithTag(tags::Music)->getComponent<AudioSource>()->volume =
      settings_keys::musicVolume.read(world().settings(), 0.0f);
  Score = 0;
  scoreText->text = scoreLine(0);
  refueling = false;
  ended = false;
}

void RaceDirector::onFrame() {
  boostAmountBar->setFillAmount(gaugeController().boostFuel / kFullTank);
  // The test comes before this frame's time is taken off, so a clock that drops below 0 ends the
  // game on the next frame. A target scored in between still saves the race.
  if (timeLeft <= 0.0f && !ended) endOfGame();
  Timer->text = clockText(timeLeft);
  timeLeft -= world().clock().deltaTime();
}

void RaceDirector::endOfGame() {
  // timeLeft stays at or below 0 after the end, so this flag is what stops onFrame from recording
  // and logging the score again every frame.
  ended = true;
  Timer->text = "OUT OF TIME";
  // The game-over text shows the best as it was before this game; the log line shows it after.
  SettingsStore& store = world().settings();
  centerText->text = "Game Over\nScore " + std::to_string(Score) + "\nHigh Score " +
                     std::to_string(settings_keys::raceHighScore.read(store)) + "\nRestart or Exit?";
  recordHighScore(store, settings_keys::raceHighScore, Score);
  world().log().write(std::to_string(settings_keys::raceHighScore.read(store)));
  pauseManager->End();
  world().clock().timeScale = 0.0f;
  banking().enabled = false;
}

void RaceDirector::scored() {
  // The allowance replaces the remaining time instead of adding to it: on touch, 7 seconds left
  // becomes 12, not 19.
  timeLeft = targetAllowance();
  Score += 1;
  scoreText->text = scoreLine(Score);
  // SpawnTarget places nothing while this is set, so clearing it brings the next target.
  spawnTargets->inProgress = false;
}

void RaceDirector::touchBoost(PlayerControllerAndroid& controller) {
  // An empty tank ends the boost here, so the next test fails and control falls through to the
  // refill.
  if (controller.boostFuel <= 0.0f) {
    refueling = true;
    controller.boosting = false;
  }
  if (controller.boosting) {
    refueling = false;
    // Set again on every boosting frame, so the full 5 seconds count from the moment boosting
    // stops.
    boostCountDown = kRefuelWait;
    return;
  }
  if (!boostFull) refueling = true;
}

// The refill machine: a countdown once boosting stops, then fuel flows in. The tank may pass 100
// in the last frame; the controller caps it on its own frame step.
void RaceDirector::onLateFrame() {
  CraftFlight& controller = refillController();
  const float fuel = controller.boostFuel;
  // Must be set before boost() is called below, which reads it to decide whether a refill is
  // wanted.
  boostFull = fuel >= kFullTank;
  if (!ended) {
    if (fuel >= kFullTank) {
      refueling = false;
      boostText->text = boostFullText();
    } else {
      boostText->text = "Stop Boosting to Refuel!";
    }
  }
  boost();
  if (!refueling) return;
  armRefill();

  const float dt = world().clock().deltaTime();
  // Runs on below 0 while fuel flows; the next boost sets it back to the full wait.
  boostCountDown -= dt;
  if (boostCountDown <= 0.0f && controller.boostFuel <= kFullTank) {
    // At 5 fuel per second an empty tank takes 20 seconds to fill, after the wait.
    controller.boostFuel += dt * kRefuelRate;
    boostText->text = "Boost Refueling!";
    return;
  }
  // A countdown of 3.5 becomes 4.5 and is shown as 4, so the last second reads 1 and not 0.
  boostText->text = "Boost Refueling: " + std::to_string(static_cast<int>(std::trunc(boostCountDown + 1.0f)));
}

// ---- touch member

void RaceGameManagerAndroid::onStart() {
  startRace(kStartBonus);
  playerController = player->getComponent<PlayerControllerAndroid>();
  startedRefueling = false;
}

void RaceGameManagerAndroid::boost() { touchBoost(*playerController); }

const CraftFlight& RaceGameManagerAndroid::gaugeController() { return *playerController; }

CraftFlight& RaceGameManagerAndroid::refillController() { return *playerController; }

const char* RaceGameManagerAndroid::boostFullText() const { return "Boost Full"; }

// The first refill of a game waits longer.
void RaceGameManagerAndroid::armRefill() {
  // onLateFrame calls this on every frame of a refill; the flag lets it set the countdown once per
  // game, since setting it each frame would keep the countdown from ever running out.
  if (startedRefueling) return;
  // Boosting during this 14 second wait puts the countdown back to 5, and the flag then keeps it
  // there.
  boostCountDown = kFirstRefuelWait;
  startedRefueling = true;
}

float RaceGameManagerAndroid::targetAllowance() const { return kTargetAllowance; }

Behaviour& RaceGameManagerAndroid::banking() { return *body->getComponent<ShipTiltAndroid>(); }

// ---- desktop member

void RaceGameManager::onStart() {
  startRace(kStartBonus);
  // This director has no armRefill of its own, so the first wait is set here and is the same 5
  // seconds as later ones.
  boostCountDown = kRefuelWait;
  // The hooks and boost() choose the controller by this flag. startRace can run before it is set
  // because it calls none of them.
  amAndroid = world().activeSceneName() == scene_names::Race_Game_Android;
}

void RaceGameManager::boost() {
  if (amAndroid) {
    touchBoost(*player->getComponent<PlayerControllerAndroid>());
    return;
  }
  // The keyboard boost lasts while Left Shift is held.
  if (world().input().getKey(Key::LeftShift)) {
    // Unlike the touch path, this does not look at the fuel: holding the key on an empty tank
    // still holds the refill back until release.
    refueling = false;
    boostCountDown = kRefuelWait;
  } else if (!boostFull) {
    refueling = true;
  }
}

const CraftFlight& RaceGameManager::gaugeController() {
  if (amAndroid) return *player->getComponent<PlayerControllerAndroid>();
  return *player->getComponent<PlayerController>();
}

// The desktop gauge looks the controller up on player, while the refill uses the wired one. The
// scene must wire playerController to that same component, or the gauge would show one tank while
// another fills.
CraftFlight& RaceGameManager::refillController() {
  if (amAndroid) return *player->getComponent<PlayerControllerAndroid>();
  return *playerController;
}

const char* RaceGameManager::boostFullText() const { return amAndroid ? "Boost Full" : "Boost Full: Shift"; }

// Leaves out the head start: with a timeLimit of 20 the first target gets 25 seconds and later
// ones 20.
float RaceGameManager::targetAllowance() const { return timeLimit; }

Behaviour& RaceGameManager::banking() {
  if (amAndroid) return *body->getComponent<ShipTiltAndroid>();
  return *body->getComponent<ShipTilt>();
}

// ---- fly-throughs

void PlayerScore::onTriggerEnter(Collider& other) {
  SceneObject& target = other.object();
  if (!target.compareTag(tags::target)) return;
  // One pose serves both effects, so sound and fireworks start where the target stood.
  const glm::vec3 position = target.transform().position();
  const glm::quat rotation = target.transform().rotation();
  world().instantiate(fireworkSound, position, rotation);
  world().instantiate(fireworkEffect, position, rotation);
  // The touch director wins if both are wired. The other is used without a test, so at least one
  // must be set.
  if (raceGameManager)
    raceGameManager->scored();
  else
    desktopRaceGameManager->scored();
  world().log().write("Score");
  world().destroy(target);
}

void RaceDirector::sceneFields(FieldTable& fields) {
  fields.value("timeLimit", timeLimit, kNotNegative)
      .required("boostAmountBar", boostAmountBar)
      .required("Timer", Timer)
      .required("pauseManager", pauseManager)
      .required("centerText", centerText)
      .required("spawnTargets", spawnTargets)
      .required("scoreText", scoreText)
      .required("boostText", boostText)
      .required("player", player)
      .required("body", body);
}

// The touch director needs no such override, as it finds its controller on player in onStart.
void RaceGameManager::sceneFields(FieldTable& fields) {
  RaceDirector::sceneFields(fields);
  fields.required("playerController", playerController);
}

void PlayerScore::sceneFields(FieldTable& fields) {
  fields.required("raceGameManager", raceGameManager, !desktopRaceGameManager)
      .optional("desktopRaceGameManager", desktopRaceGameManager)
      .required("fireworkEffect", fireworkEffect)
      .required("fireworkSound", fireworkSound);
}
