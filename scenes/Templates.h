#pragma once
// The object templates the behaviours copy into a scene: missiles and bullets, explosions and
// sound objects, enemy planes, pick-ups, capture zones, race targets, fireworks, buildings and
// disasters. Each reads its tuning from its table in data/templates.toml when it is copied.

#include <string>

#include "engine/World.h"

namespace scenes {

// The player's missile's name, by which the result card counts its hits.
inline constexpr const char* kPlayerMissileName = "Missile";

// ---- effects

// An audio source playing `clip` once at the stored effects volume, removed after a while.
// `tuning` holds its DestroyMe's totalTime.
Template soundObject(const std::string& name, const std::string& clip, const TuningSection& tuning);
// A burst removed after a while.
// `tuning` holds its scale and its ExplosionKiller's count.
Template explosion(const std::string& name, const TuningSection& tuning);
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
