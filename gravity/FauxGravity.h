#pragma once
// Planet gravity: the planet pulls its bodies toward its centre (or sets them on its shell) and
// turns each body's up axis away from the centre, so down is always toward the planet.

#include "engine/World.h"

// What both planets share: the pull, the shell radius and the law that rights a body.
class PlanetAttractor : public Behaviour {
 public:
  // Signed pull along the outward direction; negative pulls toward the centre.
  float gravity = -10.0f;

  void onCreate() override;

 protected:
  // From the planet to the body, recomputed at every use; zero at the planet's centre.
  glm::vec3 outwardOf(const RigidBody& body) const;
  // The shell point along the body's outward direction, measured from the world origin.
  glm::vec3 surfacePointOf(const RigidBody& body) const;
  // Swings the body's up axis toward the outward direction, keeping its heading.
  void RotateBody(RigidBody& body);

  Ref<SphereCollider> col;
};

class FauxGravityAttractor : public PlanetAttractor {
 public:
  // The planet bodies bind to: the attractor created last.
  static Ref<FauxGravityAttractor> instance;

  // Adds an outward force of 10 to both operations (cancels the default pull).
  bool push = false;

  void onCreate() override;

  void Attract(RigidBody& body);
  void PlaceOnSurface(RigidBody& body);

 private:
  void pushOutward(RigidBody& body, glm::vec3 outward);
};

// The same rule without the push option and without log lines.
class FauxGravityAttractorTest : public PlanetAttractor {
 public:
  static Ref<FauxGravityAttractorTest> instance;

  void onCreate() override;

  void Attract(RigidBody& body);
  void PlaceOnSurface(RigidBody& body);
};

// A body held by the planet of type `Attractor`, bound once at its start step.
template <class Attractor>
class HeldBody : public Behaviour {
 public:
  // True: set onto the planet's shell every physics step; false: pulled by force.
  bool placeOnSurface = false;

  void onStart() override {
    rb = getComponent<RigidBody>();
    attractor = Attractor::instance;
  }
  // A body that found no planet at its start step is left alone (the empty reference stops here).
  void onPhysicsStep() override {
    if (placeOnSurface)
      attractor->PlaceOnSurface(*rb);
    else
      attractor->Attract(*rb);
  }

 private:
  Ref<Attractor> attractor;
  Ref<RigidBody> rb;
};

class FauxGravityBody : public HeldBody<FauxGravityAttractor> {};
class FauxGravityBodyTest : public HeldBody<FauxGravityAttractorTest> {};
