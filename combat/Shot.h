#pragma once
// Projectiles and the small timers that remove short-lived objects.

#include "engine/World.h"

class CameraShake;

// A missile or bullet: flies at its launch velocity for a fixed lifetime, and explodes together
// with another projectile it meets.
class Shot : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  // A bullet object of this name has no lifetime of its own and keeps whatever velocity it has.
  static constexpr const char* kMiniGunColliderName = "MiniGunCollider";

  // Replaced at the start step by the one on the "MainCamera" object.
  Ref<CameraShake> cameraShake;
  Template smallExplosionEffect;
  float timeToDeath = 0.0f;
  Template boomShotAudio;
  // The gun a mini-gun bullet came from. A stream leaves one bullet a frame while bodies move
  // only in physics steps, so its bullets sit on each other between steps: bullets of one gun
  // fly together and never meet.
  Ref<SceneObject> firedFrom;

  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;

  float remainingTime() const { return currentTime; }

 private:
  bool isMiniGunCollider() const;
  bool sameStream(const Ref<Shot>& other) const;

  Ref<RigidBody> rb;
  float currentTime = 0.0f;
  glm::vec3 startVelocity{0.0f};
};

// Removes its object `count` seconds after its start (at the first frame step at or past it).
class ExplosionKiller : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float count = 0.0f;
  void onStart() override;
  void onFrame() override;

 private:
  float current = 0.0f;
};

// Removes its object `totalTime` seconds after its start (at the first frame step at or past it).
class DestroyMe : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float totalTime = 0.0f;
  void onStart() override;
  void onFrame() override;

 private:
  float currentTime = 0.0f;
};

// Counts `timeUntilDeath` down and removes its object once it is below zero.
class ShotManager : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float timeUntilDeath = 0.0f;
  void onFrame() override;
};
