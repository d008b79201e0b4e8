#pragma once
// Enemy planes: chase the craft at the altitude they were placed at, fire while the craft is in
// their field of view, and die to any shot. Also the field-of-view volume and a plain look-at.

#include "engine/World.h"

class GameManagerAndroid;
class CameraShake;
class FieldOfView;

class EnemyMovement : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float fireRate = 1.0f;
  Template shootObject;
  Ref<SceneObject> launchLoc;
  float minLaunchForce = 30.0f;
  float speed = 7.0f;
  float rotationSpeed = 50.0f;
  float moveSpeed = 10.0f;
  // Degrees a second the heading may swing toward the craft; 0 turns it there at once.
  float turnRate = 0.0f;
  // Seconds a newly arrived plane holds its fire; 0 lets it fire from its first frame.
  float holdFireSeconds = 5.0f;
  Ref<SceneObject> nightLight;
  Template explosionEffect;
  Template boostItem;
  Template healthItem;
  Ref<SceneObject> fieldOfViewObject;
  Template missleSound;
  Template explosionSound;

  void onStart() override;
  void onFrame() override;
  void onLateFrame() override;
  void onPhysicsStep() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

  void shoot();
  void spawnItem();

  // Read-outs for the scene's tools and checks.
  float secondsToNextMissile() const { return timeLeft; }
  float altitude() const { return keepDistance; }
  bool holdingFire() const { return !startNow; }

 private:
  // Copies a template at the plane's own pose.
  SceneObject& copyHere(const Template& source);
  // Faces the craft, swinging from last frame's heading by at most turnRate x dt.
  void turnToward(glm::vec3 point, float dt);

  Ref<SceneObject> target;
  float timeLeft = 0.0f;
  float currentLaunchForce = 0.0f;
  float keepDistance = 0.0f;
  float currentDistance = 0.0f;
  Ref<RigidBody> rb;
  Ref<GameManagerAndroid> manager;
  bool amAndroid = false;
  Ref<FieldOfView> fieldOfView;
  Ref<CameraShake> cameraShake;
  // The heading the last frame step chose (the physics step's spin in between is not the chase's).
  glm::vec3 heading_{0.0f};
  // A new plane holds its fire for its first seconds in the scene.
  float initalStartWait = 5.0f;
  float currentInitalStartWait = 5.0f;
  bool startNow = false;
};

class FieldOfView : public Behaviour {
 public:
  bool inSight = false;

  void onStart() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
};

class LookAtPlayer : public Behaviour {
 public:
  Ref<SceneObject> target;

  void onStart() override;
  void onFrame() override;
};
