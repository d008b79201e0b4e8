#pragma once
// Planet gravity: the planet pulls its bodies toward its centre (or sets them on its shell) and
// turns each body's up axis away from the centre, so down is always toward the planet.

#include "engine/World.h"

class FauxGravityAttractor : public Behaviour {
 public:
  // The planet bodies bind to: the attractor created last.
  static Ref<FauxGravityAttractor> instance;

  // Adds an outward force of 10 to both operations (cancels the default pull).
  bool push = false;
  // Signed pull along the outward direction; negative pulls toward the centre.
  float gravity = -10.0f;

  void onCreate() override;

  void Attract(RigidBody& body);
  void PlaceOnSurface(RigidBody& body);

 private:
  glm::vec3 outwardOf(const RigidBody& body) const;
  void RotateBody(RigidBody& body);

  Ref<SphereCollider> col;
};

class FauxGravityBody : public Behaviour {
 public:
  // True: set onto the planet's shell every physics step; false: pulled by force.
  bool placeOnSurface = false;

  void onStart() override;
  void onPhysicsStep() override;

 private:
  Ref<FauxGravityAttractor> attractor;
  Ref<RigidBody> rb;
};

// The same rule without the push option and without log lines.
class FauxGravityAttractorTest : public Behaviour {
 public:
  static Ref<FauxGravityAttractorTest> instance;

  float gravity = -10.0f;

  void onCreate() override;

  void Attract(RigidBody& body);
  void PlaceOnSurface(RigidBody& body);

 private:
  glm::vec3 outwardOf(const RigidBody& body) const;
  void RotateBody(RigidBody& body);

  Ref<SphereCollider> col;
};

class FauxGravityBodyTest : public Behaviour {
 public:
  bool placeOnSurface = false;

  void onStart() override;
  void onPhysicsStep() override;

 private:
  Ref<FauxGravityAttractorTest> attractor;
  Ref<RigidBody> rb;
};
