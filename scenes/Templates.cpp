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

namespace scenes {

namespace {

SceneObject& child(SceneObject& parent, const std::string& name, glm::vec3 localPosition = glm::vec3(0.0f),
                   glm::vec3 localScale = glm::vec3(1.0f)) {
  SceneObject& object = parent.world().createObject(name, &parent.transform());
  object.transform().localPosition = localPosition;
  object.transform().localScale = localScale;
  return object;
}

MeshRenderer& mesh(SceneObject& object, const std::string& name, Colour colour = {}, float emissive = 0.0f) {
  auto& renderer = object.addComponent<MeshRenderer>();
  renderer.mesh = name;
  renderer.colour = colour;
  renderer.emissive = emissive;
  return renderer;
}

SphereCollider& trigger(SceneObject& object, float radius) {
  auto& collider = object.addComponent<SphereCollider>();
  collider.radius = radius;
  collider.isTrigger = true;
  return collider;
}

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
// through it.
void pickUpBody(SceneObject& root, const std::string& model) {
  root.addComponent<RigidBody>().isKinematic = true;
  root.addComponent<FauxGravityBody>().placeOnSurface = true;
  trigger(root, 2.0f);
  mesh(child(root, "Model", glm::vec3(0.0f), glm::vec3(2.2f)), model, {}, 0.3f);
}

// Stands on the ground facing the planet's centre; the mesh rises along -Z.
Template structure(const std::string& name, const std::string& model, float scale) {
  return {name, [model, scale](SceneObject& root) {
            root.transform().localScale = glm::vec3(scale);
            mesh(root, model);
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
            root.transform().localScale = glm::vec3(3.0f);
            mesh(root, "firework", {1.0f, 0.9f, 0.5f, 1.0f}, 1.0f);
            root.addComponent<ExplosionKiller>().count = 2.0f;
          }};
}

// ---- projectiles

Template missile(const std::string& name, Colour colour, float life) {
  return {name, [colour, life](SceneObject& root) {
            root.setTag("Shot");
            root.addComponent<RigidBody>();
            trigger(root, 0.5f);
            mesh(root, "missile", colour, 0.4f);
            auto& shot = root.addComponent<Shot>();
            shot.timeToDeath = life;
            shot.smallExplosionEffect = explosion("SmallExplosion", 1.2f, 1.0f);
            shot.boomShotAudio = soundObject("BoomShotAudio", "boom", 1.5f);
          }};
}

Template playerMissile() { return missile("Missile", {0.9f, 0.95f, 1.0f, 1.0f}, kPlayerMissileLife); }

Template enemyMissile() { return missile("EnemyMissile", {1.0f, 0.35f, 0.25f, 1.0f}, kEnemyMissileLife); }

Template miniGunBullet() {
  return {Shot::kMiniGunColliderName, [](SceneObject& root) {
            root.setTag("Shot");
            root.addComponent<RigidBody>();
            // Small enough that two bullets of one stream never touch.
            trigger(root, 0.15f);
            auto& shot = root.addComponent<Shot>();
            shot.smallExplosionEffect = explosion("SmallExplosion", 0.8f, 0.8f);
            shot.boomShotAudio = soundObject("BoomShotAudio", "boom", 1.5f);
            // The bullet keeps no lifetime of its own.
            root.addComponent<ShotManager>().timeUntilDeath = 1.2f;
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
  return {"boostItem", [](SceneObject& root) {
            pickUpBody(root, "boostItem");
            auto& item = root.addComponent<boostItem>();
            item.rotSpeed = 90.0f;
            item.boostRefuel = 25.0f;
          }};
}

Template healthPickUp() {
  return {"healthItem", [](SceneObject& root) {
            pickUpBody(root, "healthItem");
            auto& item = root.addComponent<healthItem>();
            item.rotSpeed = 90.0f;
            item.healAmount = 10.0f;
          }};
}

Template enemyPlane() {
  return {"Enemy", [](SceneObject& root) {
            root.setTag("Enemy");
            // Moved by its own steps; holds its altitude itself.
            root.addComponent<RigidBody>().isKinematic = true;
            trigger(root, kEnemyColliderRadius);
            mesh(child(root, "Model", glm::vec3(0.0f), glm::vec3(1.3f)), "enemy", {0.9f, 0.25f, 0.2f, 1.0f});

            SceneObject& sight = child(root, "fieldOfViewObject", {0.0f, 0.0f, kEnemySightRange});
            trigger(sight, kEnemySightRange);
            sight.addComponent<FieldOfView>();
            // Ahead of the nose and clear of the plane's own collider.
            SceneObject& launch = child(root, "launchLoc", {0.0f, 0.0f, kEnemyColliderRadius + 0.8f});
            SceneObject& lamp =
                pointLight(root, "nightLight", {0.0f, 0.5f, 0.0f}, {1.0f, 0.3f, 0.2f, 1.0f}, 10.0f);
            lamp.setActive(false);

            auto& plane = root.addComponent<EnemyMovement>();
            plane.fireRate = kEnemyFireRate;
            plane.shootObject = enemyMissile();
            plane.launchLoc = Ref<SceneObject>(launch);
            plane.minLaunchForce = kEnemyMissileSpeed;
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
  return {"Zone", [](SceneObject& root) {
            // Placed on the flight shell facing the planet: the column runs along the radial line.
            trigger(root, kZoneRadius);
            mesh(child(root, "Model", glm::vec3(0.0f), {kZoneRadius, kZoneRadius, 3.0f}), "zone",
                 {0.4f, 1.0f, 0.5f, 1.0f}, 0.6f);
            root.addComponent<ZoneObjective>().captureTime = kZoneCaptureTime;
            // An arrow above the zone, pointing down at it, bobbing.
            SceneObject& indicator = child(root, "Indicator", {0.0f, 0.0f, -9.0f}, glm::vec3(3.0f));
            mesh(indicator, "indicator", {1.0f, 0.85f, 0.2f, 1.0f}, 0.6f);
            indicator.addComponent<objectiveIndicatorFunction>().floatStrength = 1.0f;
            // A sign that keeps facing the craft's side of the world.
            SceneObject& sign = child(root, "ZoneSign", {0.0f, 0.0f, -13.0f}, glm::vec3(2.0f));
            mesh(sign, "marker", {0.4f, 1.0f, 0.5f, 1.0f}, 0.8f);
            sign.addComponent<targetBillboard>();
          }};
}

Template raceTarget() {
  return {"Target", [](SceneObject& root) {
            root.setTag("target");
            trigger(root, kTargetRadius);
            mesh(child(root, "Model", glm::vec3(0.0f), glm::vec3(kTargetRadius)), "target",
                 {1.0f, 0.8f, 0.2f, 1.0f}, 0.5f);
            // A sign above the gate, always turned to the camera.
            SceneObject& sign = child(root, "TargetSign", {0.0f, 0.0f, -6.0f}, glm::vec3(1.5f));
            mesh(sign, "marker", {1.0f, 0.8f, 0.2f, 1.0f}, 0.8f);
            sign.addComponent<Billboard>();
          }};
}

// ---- structures

Template shortBuilding() { return structure("ShortBuilding", "buildingShort", 1.6f); }
Template midBuilding() { return structure("MidBuilding", "buildingMid", 1.6f); }
Template tallBuilding() { return structure("TallBuilding", "buildingTall", 1.6f); }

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
            mesh(plume, "sphere", {0.3f, 0.3f, 0.32f, 0.8f});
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
