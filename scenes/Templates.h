#pragma once
// The object templates the behaviours copy into a scene, with their tuning: missiles and bullets,
// explosions and sound objects, enemy planes, pick-ups, capture zones, race targets, fireworks,
// buildings and disasters.

#include <string>

#include "engine/World.h"

namespace scenes {

// ---- tuning shared with the scenes

// Player missiles: fast enough to leave the craft behind at any speed. They skim the flight shell,
// losing ground speed as their fixed velocity turns away from it, so they live long enough to
// reach a plane some 50 units ahead and no longer: later, the next missile would catch them up.
inline constexpr float kPlayerMissileSpeed = 40.0f;
inline constexpr float kPlayerMissileLife = 1.4f;
inline constexpr float kPlayerFireRate = 0.4f;
inline constexpr const char* kPlayerMissileName = "Missile";

// ---- effects

// An audio source playing `clip` once at the stored effects volume, removed after `seconds`.
Template soundObject(const std::string& name, const std::string& clip, float seconds);
// A burst removed after `seconds`.
Template explosion(const std::string& name, float scale, float seconds);
Template firework();

// ---- projectiles

// Missiles tagged "Shot": fly at the velocity their shooter gives them for a fixed lifetime and
// burst against any other shot.
Template playerMissile();
Template enemyMissile();
// The mini-gun's bullet "MiniGunCollider": no lifetime of its own (removed by a ShotManager), with
// a tracer stretched once by MiniGunGrowth.
Template miniGunBullet();

// ---- planes and pick-ups

Template boostPickUp();
Template healthPickUp();
// An enemy plane tagged "Enemy", with its field-of-view child, launch point and night light.
Template enemyPlane();

// ---- objectives

// A capture zone on the flight shell with a bobbing indicator above it.
Template captureZone();
// A race target tagged "target" on the flight shell.
Template raceTarget();

// ---- structures

Template shortBuilding();
Template midBuilding();
Template tallBuilding();
// Disasters of tier 1 (low), 2 (mid) or 3 (high).
Template disaster(int tier);

}  // namespace scenes
