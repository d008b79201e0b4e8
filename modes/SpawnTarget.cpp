/*
 * Keeps one objective standing at a time on a sphere around the world origin, and runs the capture
 * zone and the bobbing marker. inProgress links the parts: spawnTarget sets it when placing an
 * objective, and whatever completes the objective must clear it before another appears, as
 * ZoneObjective::Finished does. A zone counts its time down while the player is inside and shows
 * it on the game manager's bar.
 */
#include "modes/SpawnTarget.h"

#include <cmath>
#include <string>

#include "engine/Fields.h"
#include "engine/PortableMath.h"
#include "modes/GameManager.h"
#include "names/GameNames.h"

// ---- SpawnTarget

void SpawnTarget::onStart() {
  inProgress = false;
  started = false;
  startSequence(startGame());
}

Sequence SpawnTarget::startGame() {
  centerText->text = "Wave 1 in 5 Seconds";
  co_await waitSeconds(5);
  centerText->text = "";
  // Set only after the wait, since onFrame begins placing objectives as soon as it is true.
  started = true;
}

void SpawnTarget::onFrame() {
  if (started) spawnTarget();
}

void SpawnTarget::spawnTarget() {
  // onFrame calls this every frame, so without this test each frame would add another objective.
  if (inProgress) return;
  inProgress = true;

  // Measured from the world origin, wherever the planet object sits.
  glm::vec3 place = world().random().onUnitSphere() * planetRadius;
  Transform& parent = *planet;
  SceneObject& placed = world().instantiate(target, place, math::kIdentity, &parent);
  placed.transform().lookAt(parent.position(), math::kUp);

  // Counted up before newWave reads it, so the first objective is announced as wave 1.
  wave += 1;
  startSequence(newWave());
}

Sequence SpawnTarget::newWave() {
  centerText->text = "Wave " + std::to_string(wave);
  co_await waitSeconds(3);
  centerText->text = "";
}

// ---- ZoneObjective

void ZoneObjective::onStart() {
  inZone = false;
  gMan = world().findWithTag(tags::GameManager)->getComponent<GameManagerAndroid>();
  sMan = world().findWithTag(tags::SubManager)->getComponent<SpawnTarget>();
  currentTimeing = captureTime;
  // The timer runs down, so at or below this value at least half the capture is done.
  checkpoint = captureTime * 0.5f;
}

void ZoneObjective::onTriggerEnter(Collider& other) {
  if (other.object().compareTag(tags::Player)) inZone = true;
}

void ZoneObjective::onTriggerExit(Collider& other) {
  if (other.object().compareTag(tags::Player)) inZone = false;
}

// With a captureTime of 5, leaving at 2 seconds left puts the timer back to 2.5, while leaving at
// 3 puts it back to 5.
void ZoneObjective::onFrame() {
  if (inZone) {
    gMan->captureProgress->setActive(true);
    currentTimeing -= world().clock().deltaTime();
    if (currentTimeing <= 0.0f) Finished();
    // The bar fills as the timer falls: 2 of 5 seconds left gives 0.6.
    gMan->captureProgressBar->setFillAmount(1.0f - currentTimeing / captureTime);
  } else {
    // Leaving keeps exactly half the capture once half is done; earlier, all is lost.
    currentTimeing = currentTimeing <= checkpoint ? checkpoint : captureTime;
    gMan->captureProgress->setActive(false);
  }
}

void ZoneObjective::Finished() {
  gMan->ZoneCompleted();
  // Lets SpawnTarget place the next zone on a later pass through onFrame.
  sMan->inProgress = false;
  gMan->IncreaseScore(10);
  world().destroy(object());
}

// ---- objectiveIndicatorFunction

void objectiveIndicatorFunction::onStart() { originalY = transform().position().y; }

void objectiveIndicatorFunction::onFrame() {
  glm::vec3 position = transform().position();
  // Worked out from the starting height, not the current one, so the offsets don't add up and the
  // marker stays within floatStrength of it. The current x and z are kept.
  position.y = originalY + static_cast<float>(portable::sin(world().clock().time())) * floatStrength;
  transform().setPosition(position);
}

void SpawnTarget::sceneFields(FieldTable& fields) {
  fields.required("centerText", centerText).required("target", target).required("planet", planet);
}

void ZoneObjective::sceneFields(FieldTable& fields) {
  fields.value("captureTime", captureTime, kNotNegative);
}

void objectiveIndicatorFunction::sceneFields(FieldTable& fields) {
  // Has no lower bound, unlike captureTime: a negative strength just swaps up and down.
  fields.value("floatStrength", floatStrength);
}
