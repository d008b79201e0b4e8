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

// ---- tuning (data/templates.toml, a table a template)

TuningSection tuned(const SceneObject& root, std::string_view name) {
  return root.world().tuning().section("templates", name);
}

// A missile starts clear of the plane's own collider.
constexpr float kLaunchClearance = 0.3f;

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
void pickUp(SceneObject& root, const std::string& model) {
  const TuningSection tuning = tuned(root, model);
  root.addComponent<RigidBody>().isKinematic = true;
  root.addComponent<FauxGravityBody>().placeOnSurface = true;
  trigger(root, tuning.get<float>("radius", kNotNegative));
  mesh(child(root, "Model", glm::vec3(0.0f), glm::vec3(2.2f)), model, {}, 0.3f);
  tuning.apply(root.addComponent<Item>());
}

// Stands on the ground facing the planet's centre; the mesh rises along -Z.
Template structure(const std::string& name, const std::string& model) {
  return {name, [model](SceneObject& root) {
            root.transform().localScale =
                glm::vec3(tuned(root, "buildings").get<float>("scale", kNotNegative));
            mesh(root, model);
          }};
}

// A missile tagged "Shot": flies at the velocity its shooter gives it for `life` seconds and
// bursts against any other shot. One that `skims` is held on the flight shell by the planet, so
// it follows the curve to whatever flies there instead of climbing away from it.
Template missile(const std::string& name, bool skims) {
  return {name, [name, skims](SceneObject& root) {
            const TuningSection tuning = tuned(root, name);
            root.setTag(tags::Shot);
            root.addComponent<RigidBody>();
            if (skims) root.addComponent<FauxGravityBody>().placeOnSurface = true;
            trigger(root, tuning.get<float>("radius", kNotNegative));
            mesh(root, "missile", tuning.get<Colour>("colour"), 0.4f);
            auto& shot = tuning.apply(root.addComponent<Shot>());
            shot.smallExplosionEffect = explosion("SmallExplosion", tuning.section("smallExplosionEffect"));
            shot.boomShotAudio = soundObject("BoomShotAudio", "boom", tuning.section("boomShotAudio"));
          }};
}

}  // namespace

// ---- effects

Template soundObject(const std::string& name, const std::string& clip, const TuningSection& tuning) {
  return {name, [clip, tuning](SceneObject& root) {
            auto& source = root.addComponent<AudioSource>();
            source.clip = clip;
            source.playOnCreate = true;
            root.addComponent<AudioSet>();
            tuning.apply(root.addComponent<DestroyMe>());
          }};
}

Template explosion(const std::string& name, const TuningSection& tuning) {
  const float scale = tuning.get<float>("scale", kNotNegative);
  return {name, [scale, tuning](SceneObject& root) {
            root.transform().localScale = glm::vec3(scale);
            mesh(root, "explosion", {1.0f, 0.7f, 0.3f, 1.0f}, 1.0f);
            tuning.apply(root.addComponent<ExplosionKiller>());
          }};
}

Template firework() {
  return {"Firework", [](SceneObject& root) {
            // Bursts high over the gate (its -z points away from the planet), clear of the craft
            // flying through it.
            mesh(child(root, "Burst", {0.0f, 0.0f, -6.0f}, glm::vec3(2.0f)), "firework",
                 {1.0f, 0.9f, 0.5f, 1.0f}, 1.0f);
            tuned(root, "Firework").apply(root.addComponent<ExplosionKiller>());
          }};
}

// ---- projectiles

// The player's missiles skim the shell where the planes fly; the planes' own fly straight at the
// craft they are facing.
Template playerMissile() {
  Template shot = missile(kPlayerMissileName, true);
  // Counted for the result card's hit rate.
  return {shot.name, [shot](SceneObject& root) {
            shot.build(root);
            root.addComponent<RecordedMissile>();
          }};
}

Template enemyMissile() { return missile("EnemyMissile", false); }

Template miniGunBullet() {
  return {Shot::kMiniGunColliderName, [](SceneObject& root) {
            const TuningSection tuning = tuned(root, Shot::kMiniGunColliderName);
            root.setTag(tags::Shot);
            root.addComponent<RigidBody>();
            // Skims the shell as the missiles do.
            root.addComponent<FauxGravityBody>().placeOnSurface = true;
            trigger(root, tuning.get<float>("radius", kNotNegative));
            auto& shot = root.addComponent<Shot>();
            shot.smallExplosionEffect = explosion("SmallExplosion", tuning.section("smallExplosionEffect"));
            shot.boomShotAudio = soundObject("BoomShotAudio", "boom", tuning.section("boomShotAudio"));
            // The bullet keeps no lifetime of its own.
            tuning.apply(root.addComponent<ShotManager>());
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
  return {"boostItem", [](SceneObject& root) { pickUp<boostItem>(root, "boostItem"); }};
}

Template healthPickUp() {
  return {"healthItem", [](SceneObject& root) { pickUp<healthItem>(root, "healthItem"); }};
}

Template enemyPlane() {
  return {"Enemy", [](SceneObject& root) {
            const TuningSection tuning = tuned(root, "Enemy");
            const float colliderRadius = tuning.get<float>("colliderRadius", kNotNegative);
            const float sightRange = tuning.get<float>("sightRange", kNotNegative);
            root.setTag(tags::Enemy);
            // Sees the shot that brings the plane down before the plane's own behaviours do.
            root.addComponent<RecordedPlane>();
            // Moved by its own steps; holds its altitude itself.
            root.addComponent<RigidBody>().isKinematic = true;
            trigger(root, colliderRadius);
            mesh(child(root, "Model", glm::vec3(0.0f), glm::vec3(1.3f)), "enemy",
                 tuning.get<Colour>("colour"));

            SceneObject& sight = child(root, "fieldOfViewObject", {0.0f, 0.0f, sightRange});
            trigger(sight, sightRange);
            sight.addComponent<FieldOfView>();
            const float missileRadius = tuned(root, "EnemyMissile").get<float>("radius", kNotNegative);
            const float launchDistance = colliderRadius + missileRadius + kLaunchClearance;
            SceneObject& launch = child(root, "launchLoc", {0.0f, 0.0f, launchDistance});
            SceneObject& lamp =
                pointLight(root, "nightLight", {0.0f, 0.5f, 0.0f}, {1.0f, 0.3f, 0.2f, 1.0f}, 10.0f);
            lamp.setActive(false);

            auto& plane = tuning.apply(root.addComponent<EnemyMovement>());
            plane.shootObject = enemyMissile();
            plane.launchLoc = Ref<SceneObject>(launch);
            plane.nightLight = Ref<SceneObject>(lamp);
            plane.explosionEffect = explosion("EnemyExplosion", tuning.section("explosionEffect"));
            plane.boostItem = boostPickUp();
            plane.healthItem = healthPickUp();
            plane.fieldOfViewObject = Ref<SceneObject>(sight);
            plane.missleSound = soundObject("EnemyMissileSound", "missile", tuning.section("missleSound"));
            plane.explosionSound =
                soundObject("EnemyExplosionSound", "explosion", tuning.section("explosionSound"));
          }};
}

// ---- objectives

Template captureZone() {
  return {object_names::Zone, [](SceneObject& root) {
            const TuningSection tuning = tuned(root, object_names::Zone);
            const float radius = tuning.get<float>("radius", kNotNegative);
            const Colour colour = tuning.get<Colour>("colour");
            // Placed on the flight shell facing the planet: the column runs along the radial line.
            trigger(root, radius);
            SceneObject& column = child(root, "Model", glm::vec3(0.0f), {radius, radius, 3.0f});
            mesh(column, "zone", colour, 0.6f);
            // Inside it, or about to be, the column thins to a veil so the fight stays in view.
            auto& veil = column.addComponent<ViewLimit>();
            veil.fadeFrom = radius * 2.5f;
            veil.fadeTo = radius;
            veil.nearAlpha = 0.2f;
            tuning.apply(root.addComponent<ZoneObjective>());
            // An arrow above the zone, pointing down at it, bobbing.
            SceneObject& indicator = child(root, "Indicator", {0.0f, 0.0f, -9.0f}, glm::vec3(3.0f));
            mesh(indicator, "indicator", {1.0f, 0.85f, 0.2f, 1.0f}, 0.6f);
            tuning.section("Indicator").apply(indicator.addComponent<objectiveIndicatorFunction>());
            // Small on screen however near the camera comes.
            auto& small = indicator.addComponent<ViewLimit>();
            small.mostOfView = 0.12f;
            small.height = 3.0f;
            // A sign that keeps facing the craft's side of the world.
            SceneObject& sign = child(root, "ZoneSign", {0.0f, 0.0f, -13.0f}, glm::vec3(2.0f));
            mesh(sign, "marker", colour, 0.8f);
            sign.addComponent<targetBillboard>();
            auto& smallSign = sign.addComponent<ViewLimit>();
            smallSign.mostOfView = 0.08f;
            smallSign.height = 2.0f;
          }};
}

Template raceTarget() {
  return {"Target", [](SceneObject& root) {
            const TuningSection tuning = tuned(root, "Target");
            const float radius = tuning.get<float>("radius", kNotNegative);
            const Colour colour = tuning.get<Colour>("colour");
            root.setTag(tags::target);
            trigger(root, radius);
            mesh(child(root, "Model", glm::vec3(0.0f), glm::vec3(radius)), "target", colour, 0.5f);
            // A sign above the gate, always turned to the camera.
            SceneObject& sign = child(root, "TargetSign", {0.0f, 0.0f, -6.0f}, glm::vec3(1.5f));
            mesh(sign, "marker", colour, 0.8f);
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
