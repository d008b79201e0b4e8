#include "scenes/Templates.h"

#include "combat/Billboard.h"
#include "combat/EnemyMovement.h"
#include "combat/PlayerManager.h"
#include "combat/ShootingController.h"
#include "combat/Shot.h"
#include "flight/AmbientMotion.h"
#include "gravity/FauxGravity.h"
#include "menu/StoredSettings.h"
#include "modes/SpawnTarget.h"
#include "names/GameNames.h"
#include "scenes/Common.h"
#include "scenes/Hud.h"

namespace scenes {

namespace {

// ---- tuning

constexpr float kMissileRadius = 0.5f;
// The player's missiles meet a plane a little off their line: a plane roughly in the sights is hit.
constexpr float kPlayerMissileRadius = 1.5f;
constexpr Colour kPlayerMissileColour{0.9f, 0.95f, 1.0f, 1.0f};

// Mini-gun bullets leave one a frame and pass through each other (the gun marks them as its
// stream); they meet enemies and enemy missiles as any shot does.
constexpr float kBulletRadius = 0.05f;
constexpr float kBulletLife = 1.2f;

// Enemy planes fire every few seconds at a speed the craft can dodge at full boost. A missile
// starts clear of the plane's own collider.
constexpr float kEnemyColliderRadius = 2.0f;
constexpr float kEnemyFireRate = 4.0f;
// A plane swings round toward the craft no faster than this, so a moving craft can slip it.
constexpr float kEnemyTurnRate = 40.0f;
constexpr float kEnemyHoldFire = 5.0f;
constexpr float kEnemyMissileSpeed = 22.0f;
constexpr float kEnemyMissileLife = 1.2f;
constexpr float kEnemyLaunchDistance = kEnemyColliderRadius + kMissileRadius + 0.3f;
constexpr Colour kEnemyColour{0.9f, 0.25f, 0.2f, 1.0f};
constexpr Colour kEnemyMissileColour{1.0f, 0.35f, 0.25f, 1.0f};
// How far ahead an enemy sees the craft: its field-of-view sphere sits this far ahead, this wide.
constexpr float kEnemySightRange = 14.0f;

// Pick-ups float on the flight shell where the craft flies through them.
constexpr float kPickUpRadius = 2.0f;
constexpr float kPickUpSpin = 90.0f;  // degrees a second
constexpr float kBoostRefuel = 25.0f;
constexpr float kHealAmount = 10.0f;

// A zone as wide as the craft's tightest circle at idle speed, captured in a few seconds of it.
constexpr float kZoneRadius = 7.0f;
constexpr float kZoneCaptureTime = 4.0f;
constexpr Colour kZoneColour{0.4f, 1.0f, 0.5f, 1.0f};
constexpr float kTargetRadius = 3.5f;
constexpr Colour kTargetColour{1.0f, 0.8f, 0.2f, 1.0f};

constexpr float kBuildingScale = 1.6f;

SceneObject& pointLight(SceneObject& parent, const std::string& name, glm::vec3 at, Colour colour,
                        float range) {
  SceneObject& lamp = child(parent, name, at);
  auto& light = lamp.addComponent<Light>();
  light.colour = colour;
  light.range = range;
  light.intensity = 1.5f;
  return lamp;
}

// A pick-up floats on the flight shell under the plane that dropped it, so the craft can fly
// through it, and spins in place.
template <class Item>
Item& pickUp(SceneObject& root, const std::string& model) {
  root.addComponent<RigidBody>().isKinematic = true;
  root.addComponent<FauxGravityBody>().placeOnSurface = true;
  trigger(root, kPickUpRadius);
  mesh(child(root, "Model", glm::vec3(0.0f), glm::vec3(2.2f)), model, {}, 0.3f);
  auto& item = root.addComponent<Item>();
  item.rotSpeed = kPickUpSpin;
  return item;
}

// Stands on the ground facing the planet's centre; the mesh rises along -Z.
Template structure(const std::string& name, const std::string& model) {
  return {name, [model](SceneObject& root) {
            root.transform().localScale = glm::vec3(kBuildingScale);
            mesh(root, model);
          }};
}

// A missile tagged "Shot": flies at the velocity its shooter gives it for `life` seconds and
// bursts against any other shot. One that `skims` is held on the flight shell by the planet, so
// it follows the curve to whatever flies there instead of climbing away from it.
Template missile(const std::string& name, Colour colour, float life, bool skims, float radius) {
  return {name, [colour, life, skims, radius](SceneObject& root) {
            root.setTag(tags::Shot);
            root.addComponent<RigidBody>();
            if (skims) root.addComponent<FauxGravityBody>().placeOnSurface = true;
            trigger(root, radius);
            mesh(root, "missile", colour, 0.4f);
            auto& shot = root.addComponent<Shot>();
            shot.timeToDeath = life;
            shot.smallExplosionEffect = explosion("SmallExplosion", 1.2f, 1.0f);
            shot.boomShotAudio = soundObject("BoomShotAudio", "boom", 1.5f);
          }};
}

}  // namespace

// ---- effects

Template soundObject(const std::string& name, const std::string& clip, float seconds) {
  return {name, [clip, seconds](SceneObject& root) {
            auto& source = root.addComponent<AudioSource>();
            source.clip = clip;
            source.playOnCreate = true;
            root.addComponent<AudioSet>();
            root.addComponent<DestroyMe>().totalTime = seconds;
          }};
}

Template explosion(const std::string& name, float scale, float seconds) {
  return {name, [scale, seconds](SceneObject& root) {
            root.transform().localScale = glm::vec3(scale);
            mesh(root, "explosion", {1.0f, 0.7f, 0.3f, 1.0f}, 1.0f);
            root.addComponent<ExplosionKiller>().count = seconds;
          }};
}

Template firework() {
  return {"Firework", [](SceneObject& root) {
            // Bursts high over the gate (its -z points away from the planet), clear of the craft
            // flying through it.
            mesh(child(root, "Burst", {0.0f, 0.0f, -6.0f}, glm::vec3(2.0f)), "firework",
                 {1.0f, 0.9f, 0.5f, 1.0f}, 1.0f);
            root.addComponent<ExplosionKiller>().count = 2.0f;
          }};
}

// ---- projectiles

// The player's missiles skim the shell where the planes fly; the planes' own fly straight at the
// craft they are facing.
Template playerMissile() {
  Template shot =
      missile(kPlayerMissileName, kPlayerMissileColour, kPlayerMissileLife, true, kPlayerMissileRadius);
  // Counted for the result card's hit rate.
  return {shot.name, [shot](SceneObject& root) {
            shot.build(root);
            root.addComponent<RecordedMissile>();
          }};
}

Template enemyMissile() {
  return missile("EnemyMissile", kEnemyMissileColour, kEnemyMissileLife, false, kMissileRadius);
}

Template miniGunBullet() {
  return {Shot::kMiniGunColliderName, [](SceneObject& root) {
            root.setTag(tags::Shot);
            root.addComponent<RigidBody>();
            // Skims the shell as the missiles do.
            root.addComponent<FauxGravityBody>().placeOnSurface = true;
            trigger(root, kBulletRadius);
            auto& shot = root.addComponent<Shot>();
            shot.smallExplosionEffect = explosion("SmallExplosion", 0.8f, 0.8f);
            shot.boomShotAudio = soundObject("BoomShotAudio", "boom", 1.5f);
            // The bullet keeps no lifetime of its own.
            root.addComponent<ShotManager>().timeUntilDeath = kBulletLife;
            // The growth sets the tracer's local scale outright; a tiny pivot turns those numbers
            // into a thin streak along the flight.
            SceneObject& pivot = child(root, "TracerPivot", glm::vec3(0.0f), glm::vec3(0.01f));
            pivot.transform().localRotation = math::euler(90.0f, 0.0f, 0.0f);
            SceneObject& tracer = child(pivot, "MiniGunTracer");
            mesh(tracer, "bullet", {1.0f, 0.85f, 0.4f, 1.0f}, 1.0f);
            tracer.addComponent<MiniGunGrowth>();
          }};
}

// ---- planes and pick-ups

Template boostPickUp() {
  return {"boostItem",
          [](SceneObject& root) { pickUp<boostItem>(root, "boostItem").boostRefuel = kBoostRefuel; }};
}

Template healthPickUp() {
  return {"healthItem",
          [](SceneObject& root) { pickUp<healthItem>(root, "healthItem").healAmount = kHealAmount; }};
}

Template enemyPlane() {
  return {"Enemy", [](SceneObject& root) {
            root.setTag(tags::Enemy);
            // Sees the shot that brings the plane down before the plane's own behaviours do.
            root.addComponent<RecordedPlane>();
            // Moved by its own steps; holds its altitude itself.
            root.addComponent<RigidBody>().isKinematic = true;
            trigger(root, kEnemyColliderRadius);
            mesh(child(root, "Model", glm::vec3(0.0f), glm::vec3(1.3f)), "enemy", kEnemyColour);

            SceneObject& sight = child(root, "fieldOfViewObject", {0.0f, 0.0f, kEnemySightRange});
            trigger(sight, kEnemySightRange);
            sight.addComponent<FieldOfView>();
            SceneObject& launch = child(root, "launchLoc", {0.0f, 0.0f, kEnemyLaunchDistance});
            SceneObject& lamp =
                pointLight(root, "nightLight", {0.0f, 0.5f, 0.0f}, {1.0f, 0.3f, 0.2f, 1.0f}, 10.0f);
            lamp.setActive(false);

            auto& plane = root.addComponent<EnemyMovement>();
            plane.fireRate = kEnemyFireRate;
            plane.shootObject = enemyMissile();
            plane.launchLoc = Ref<SceneObject>(launch);
            plane.minLaunchForce = kEnemyMissileSpeed;
            plane.turnRate = kEnemyTurnRate;
            plane.holdFireSeconds = kEnemyHoldFire;
            plane.nightLight = Ref<SceneObject>(lamp);
            plane.explosionEffect = explosion("EnemyExplosion", 3.0f, 1.5f);
            plane.boostItem = boostPickUp();
            plane.healthItem = healthPickUp();
            plane.fieldOfViewObject = Ref<SceneObject>(sight);
            plane.missleSound = soundObject("EnemyMissileSound", "missile", 1.0f);
            plane.explosionSound = soundObject("EnemyExplosionSound", "explosion", 2.0f);
          }};
}

// ---- objectives

Template captureZone() {
  return {object_names::Zone, [](SceneObject& root) {
            // Placed on the flight shell facing the planet: the column runs along the radial line.
            trigger(root, kZoneRadius);
            SceneObject& column = child(root, "Model", glm::vec3(0.0f), {kZoneRadius, kZoneRadius, 3.0f});
            mesh(column, "zone", kZoneColour, 0.6f);
            // Inside it, or about to be, the column thins to a veil so the fight stays in view.
            auto& veil = column.addComponent<ViewLimit>();
            veil.fadeFrom = kZoneRadius * 2.5f;
            veil.fadeTo = kZoneRadius;
            veil.nearAlpha = 0.2f;
            root.addComponent<ZoneObjective>().captureTime = kZoneCaptureTime;
            // An arrow above the zone, pointing down at it, bobbing.
            SceneObject& indicator = child(root, "Indicator", {0.0f, 0.0f, -9.0f}, glm::vec3(3.0f));
            mesh(indicator, "indicator", {1.0f, 0.85f, 0.2f, 1.0f}, 0.6f);
            indicator.addComponent<objectiveIndicatorFunction>().floatStrength = 1.0f;
            // Small on screen however near the camera comes.
            auto& small = indicator.addComponent<ViewLimit>();
            small.mostOfView = 0.12f;
            small.height = 3.0f;
            // A sign that keeps facing the craft's side of the world.
            SceneObject& sign = child(root, "ZoneSign", {0.0f, 0.0f, -13.0f}, glm::vec3(2.0f));
            mesh(sign, "marker", kZoneColour, 0.8f);
            sign.addComponent<targetBillboard>();
            auto& smallSign = sign.addComponent<ViewLimit>();
            smallSign.mostOfView = 0.08f;
            smallSign.height = 2.0f;
          }};
}

Template raceTarget() {
  return {"Target", [](SceneObject& root) {
            root.setTag(tags::target);
            trigger(root, kTargetRadius);
            mesh(child(root, "Model", glm::vec3(0.0f), glm::vec3(kTargetRadius)), "target", kTargetColour,
                 0.5f);
            // A sign above the gate, always turned to the camera.
            SceneObject& sign = child(root, "TargetSign", {0.0f, 0.0f, -6.0f}, glm::vec3(1.5f));
            mesh(sign, "marker", kTargetColour, 0.8f);
            sign.addComponent<Billboard>();
          }};
}

// ---- structures

Template shortBuilding() { return structure("ShortBuilding", "buildingShort"); }
Template midBuilding() { return structure("MidBuilding", "buildingMid"); }
Template tallBuilding() { return structure("TallBuilding", "buildingTall"); }

Template disaster(int tier) {
  const char* names[] = {"LowDisaster", "MidDisaster", "HighDisaster"};
  const int index = tier < 1 ? 0 : tier > 3 ? 2 : tier - 1;
  const std::string model = "disaster" + std::to_string(index + 1);
  return {names[index], [model, index](SceneObject& root) {
            root.transform().localScale = glm::vec3(1.5f + 0.5f * static_cast<float>(index));
            mesh(root, model, {}, 0.3f);
            // A smoke column that rises out of the ground once (its y axis points away from the planet).
            SceneObject& plume = child(root, "Plume", {0.0f, 0.0f, -1.0f}, {0.6f, 1.0f, 0.6f});
            plume.transform().localRotation = math::euler(-90.0f, 0.0f, 0.0f);
            mesh(plume, "sphere", {0.3f, 0.3f, 0.32f, 1.0f});
            plume.addComponent<UpDetection>();
            if (index == 2) {
              // The worst ones keep an eye on the craft.
              SceneObject& eye = child(root, "Beacon", {0.0f, 0.0f, -4.0f}, glm::vec3(0.6f));
              mesh(eye, "marker", {1.0f, 0.3f, 0.1f, 1.0f}, 1.0f);
              eye.addComponent<LookAtPlayer>();
            }
          }};
}

}  // namespace scenes
