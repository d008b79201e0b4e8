#include "combat/PlayerManager.h"

#include <charconv>
#include <cmath>
#include <string>

#include "combat/CameraShake.h"
#include "engine/Fields.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "gravity/FauxGravity.h"
#include "menu/PauseManager.h"
#include "modes/GameManager.h"
#include "names/GameNames.h"

namespace {
// Shortest decimal form that reads back as the same float: 20, -5, 17.5.
std::string shortest(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool touchScene(const World& world) { return isTouchScene(world.activeSceneName()); }

// A pick-up spins about its own x axis, then its own y axis. Every pick-up turns by the same
// angle in a frame, so the two turns are made once for that angle.
void spinPickUp(glm::quat& rotation, float degrees) {
  struct Turns {
    float degrees = 0.0f;
    glm::quat aboutX = math::kIdentity, aboutY = math::kIdentity;
  };
  thread_local Turns turns;
  if (!(turns.degrees == degrees) || std::signbit(turns.degrees) != std::signbit(degrees))
    turns = {degrees, math::angleAxis(degrees, math::kRight), math::angleAxis(degrees, math::kUp)};
  rotation = glm::normalize(rotation * turns.aboutX);
  rotation = glm::normalize(rotation * turns.aboutY);
}

// A pick-up held on the planet's shell is spun by the planet, which parks it while it lies still;
// one the planet does not hold spins itself each frame.
bool spinOnShell(Behaviour& item, float degreesPerSecond) {
  Ref<FauxGravityBody> held = item.getComponent<FauxGravityBody>();
  return held && held->spinOnShell(spinPickUp, degreesPerSecond, item);
}

// A touch (collected or not) wakes a parked pick-up.
void wake(Behaviour& item) {
  if (Ref<FauxGravityBody> held = item.getComponent<FauxGravityBody>()) held->wake();
}
}  // namespace

// ---- PlayerManager

void PlayerManager::onStart() {
  cameraShake = world().findWithTag(tags::MainCamera)->getComponent<CameraShake>();
}

void PlayerManager::onTriggerEnter(Collider& other) {
  SceneObject& hit = other.object();
  Transform& craft = transform();
  if (hit.compareTag(tags::Shot)) {
    LoseHealth(5.0f);
    world().instantiate(smallPlayerExplosion, craft.position(), craft.rotation());
    cameraShake->shake = true;
    world().destroy(hit);
    if (playerHealth <= 0.0f) {
      world().destroy(planeBody);
      gameManager->GameOver();
    }
  } else if (hit.compareTag(tags::Enemy)) {
    // A ram ends the game whatever the health; the director clears the enemies.
    world().log().write("Game Over");
    world().destroy(planeBody);
    world().instantiate(largePlayerExplosion, craft.position(), craft.rotation());
    gameManager->GameOver();
  }
  playerHealthBar->setFillAmount(playerHealth / kFullHealth);
}

void PlayerManager::LoseHealth(float amount) {
  playerHealth -= amount;
  playerHealthBar->setFillAmount(playerHealth / kFullHealth);
  world().log().write("Player health: " + shortest(playerHealth));
  if (playerHealth <= 0.0f) pauseManager->gameOver = true;
}

void PlayerManager::onFrame() {
  // Once dead, no shake may start and the game-over screen stays up.
  if (playerHealth <= 0.0f) {
    cameraShake->shake = false;
    pauseManager->gameOver = true;
  }
}

// ---- pick-ups

void boostItem::onStart() {
  Ref<SceneObject> craft = world().findWithTag(tags::Player);
  if (touchScene(world())) {
    playerControllerAndroid = craft->getComponent<PlayerControllerAndroid>();
    amAndroid = true;
  } else {
    playerController = craft->getComponent<PlayerController>();
    amAndroid = false;
  }
  if (spinOnShell(*this, rotSpeed)) stopFrames();
}

void boostItem::onFrame() { spinPickUp(transform().localRotation, rotSpeed * world().clock().deltaTime()); }

void boostItem::onTriggerEnter(Collider& other) {
  if (!other.object().compareTag(tags::Player)) return;
  wake(*this);
  float& boostFuel = amAndroid ? playerControllerAndroid->boostFuel : playerController->boostFuel;
  // A full tank leaves the pick-up for later.
  if (boostFuel == 100.0f) return;
  if (boostFuel < 90.0f)
    boostFuel += boostRefuel;
  else
    boostFuel = 100.0f;
  world().destroy(object());
}

void healthItem::onStart() {
  playerManager = world().findWithTag(tags::Player)->getComponent<PlayerManager>();
  if (spinOnShell(*this, rotSpeed)) stopFrames();
}

void healthItem::onFrame() { spinPickUp(transform().localRotation, rotSpeed * world().clock().deltaTime()); }

void healthItem::onTriggerEnter(Collider& other) {
  if (!other.object().compareTag(tags::Player)) return;
  wake(*this);
  float& health = playerManager->playerHealth;
  // Full health leaves the pick-up for later.
  if (health >= PlayerManager::kFullHealth) return;
  if (health >= 15.0f)
    health = PlayerManager::kFullHealth;
  else
    health += healAmount;
  world().destroy(object());
}

void PlayerManager::sceneFields(FieldTable& fields) {
  fields.value("playerHealth", playerHealth, kNotNegative)
      .required("gameManager", gameManager)
      .required("pauseManager", pauseManager)
      .required("playerHealthBar", playerHealthBar)
      .required("smallPlayerExplosion", smallPlayerExplosion)
      .required("largePlayerExplosion", largePlayerExplosion)
      .required("planeBody", planeBody);
}

void boostItem::sceneFields(FieldTable& fields) {
  fields.value("rotSpeed", rotSpeed).value("boostRefuel", boostRefuel, kNotNegative);
}

void healthItem::sceneFields(FieldTable& fields) {
  fields.value("rotSpeed", rotSpeed).value("healAmount", healAmount, kNotNegative);
}
